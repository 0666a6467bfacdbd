#include "render/render.h"

#include <SDL.h>
#include <SDL_opengl.h>

namespace Render {
namespace {

int WindowWidth = 1024;
int WindowHeight = 768;
int WindowBPP = 16;
bool Fullscreen = false;
bool IsOpen = false;
bool Is3DOpen = false;
SDL_Window* Window = nullptr;
SDL_GLContext Context = nullptr;

} // namespace

void Open() { IsOpen = true; }
void Close() { IsOpen = false; }

void Open3D()
{
	if (Is3DOpen) return;
	if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
		throw RenderError(SDL_GetError());
	}
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
	Uint32 flags = SDL_WINDOW_OPENGL | (Fullscreen ? SDL_WINDOW_FULLSCREEN : 0);
	Window = SDL_CreateWindow("Velmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WindowWidth, WindowHeight, flags);
	if (!Window) throw RenderError(SDL_GetError());
	Context = SDL_GL_CreateContext(Window);
	if (!Context) {
		SDL_DestroyWindow(Window);
		Window = nullptr;
		throw RenderError(SDL_GetError());
	}
	glViewport(0, 0, WindowWidth, WindowHeight);
	glEnable(GL_DEPTH_TEST);
	Is3DOpen = true;
}

void Close3D()
{
	if (Context) SDL_GL_DeleteContext(Context);
	if (Window) SDL_DestroyWindow(Window);
	Context = nullptr;
	Window = nullptr;
	Is3DOpen = false;
}

void SetWindowWidth(int w) { WindowWidth = w; }
void SetWindowHeight(int h) { WindowHeight = h; }
void SetWindowDepth(int bpp) { WindowBPP = bpp; }
void SetWindowFullscreen(bool fullscreen) { Fullscreen = fullscreen; }
int GetWindowWidth() { return WindowWidth; }
int GetWindowHeight() { return WindowHeight; }
int GetWindowDepth() { return WindowBPP; }
bool GetWindowFullscreen() { return Fullscreen; }

void BeginFrame()
{
	glMatrixMode(GL_MODELVIEW);
	glLoadIdentity();
}

void ClearFrame() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }
void ClearZBuffer() { glClear(GL_DEPTH_BUFFER_BIT); }
void EndFrame() { glFlush(); }
void ShowFrame()
{
	if (Window) SDL_GL_SwapWindow(Window);
}

} // namespace Render
