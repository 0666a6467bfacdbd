/*
 * Owns the window, its GL context and the cached render state. The state setters write only the
 * desired record; CommitRenderState lets the cache bring GL up to date through the backend, and
 * the shadow record holds what was committed. Open reads the display settings, and Open3D makes
 * the window, the context and the texture modes. Code here that changes GL past the cache puts
 * back what the shadow record says.
 */
#include "render/render.h"

#include "core/config.h"
#include "math/geometry.h"
#include "render/ogl.h"
#include "render/renderinternal.h"
#include "render/texture.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <string>

namespace Render {
namespace {

int WindowWidth = 1024;
int WindowHeight = 768;
int WindowBPP = 16;
bool Fullscreen = false;
bool IsOpenFlag = false;
bool Is3DOpenFlag = false;
SDL_Window* Window = nullptr;
SDL_GLContext Context = nullptr;
float BlitUVOffset = 0.0f;
unsigned Generation = 0;

RenderStateCache Cache;
MipScratch Scratch;

// Makes the GL calls for a commit. Each one does nothing without a context, so committing before
// Open3D or after Close3D is harmless to GL.
class GLStateBackend : public RenderStateBackend {
public:
	void SetAlphaTest(bool on) override { Switch(GL_ALPHA_TEST, on); }
	void SetDepthTest(bool on) override { Switch(GL_DEPTH_TEST, on); }
	void SetLightmapBlend(bool on) override
	{
		if (!Context) return;
		// Set only when switching on, as the blend function has no effect while GL_BLEND is off.
		if (on) glBlendFunc(GL_ONE, GL_ONE);
		Switch(GL_BLEND, on);
	}
	void BindTexture(Texture* texture) override
	{
		if (!Context) return;
		// Null, or a texture of another class, gives null here, which unbinds and turns texturing
		// off.
		const OGLTexture* ogl = dynamic_cast<const OGLTexture*>(texture);
		glBindTexture(GL_TEXTURE_2D, ogl ? ogl->GetName() : 0);
		Switch(GL_TEXTURE_2D, ogl != nullptr);
	}

private:
	static void Switch(GLenum capability, bool on)
	{
		if (!Context) return;
		if (on) {
			glEnable(capability);
		} else {
			glDisable(capability);
		}
	}
};

GLStateBackend Backend;

void DestroyWindow()
{
	// The context goes before the window it was made for. Both pointers are nulled below, so a
	// second call deletes nothing and the checks on Context hold.
	if (Context) SDL_GL_DeleteContext(Context);
	if (Window) SDL_DestroyWindow(Window);
	Context = nullptr;
	Window = nullptr;
	OGL::ResetExtensions();
}

void ColorFromARGB(unsigned color)
{
	// Each cast keeps the low byte: 0x80FF0000 gives red 255, green 0, blue 0, alpha 128.
	glColor4ub(GLubyte(color >> 16), GLubyte(color >> 8), GLubyte(color), GLubyte(color >> 24));
}

// The GL state the render-state records start from, and the fixed settings.
void SetInitialGLState()
{
	glDrawBuffer(GL_BACK);
	OGL::SwapIntervalEXT(0);
	OGL::BindExtensions();
	// The records say "no texture", which means GL_TEXTURE_2D disabled.
	glDisable(GL_TEXTURE_2D);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	// Equal depth passes, so a further pass over the same geometry, such as an additive one, is
	// not rejected.
	glDepthFunc(GL_LEQUAL);
	glAlphaFunc(GL_GEQUAL, 0.5f);
	glPixelStorei(GL_PACK_ALIGNMENT, 4);
	glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
	glDisable(GL_ALPHA_TEST);
	glDisable(GL_BLEND);
	glEnable(GL_DEPTH_TEST);
	glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
	glViewport(0, 0, WindowWidth, WindowHeight);
	Cache.Reset();
}

void OpenOGL()
{
	const char* overrideName = Config::Get("OGLLibOverride");
	const std::string library = overrideName ? overrideName : "OpenGL";
	if (!OGL::Bind(library.c_str())) {
		throw RenderError(Error::Format("Couldn't bind OpenGL library '%s'", library.c_str()).GetMessage());
	}
	if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
		std::printf("SDL: %s\n", SDL_GetError());
		throw Error("SDL_GetVideoInfo() failed.");
	}
	// SDL reads these when the window and context are created, so they must be set before that.
	SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
	SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 5);
	SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	const Uint32 flags = SDL_WINDOW_OPENGL | (Fullscreen ? SDL_WINDOW_FULLSCREEN : 0);
	Window = SDL_CreateWindow("Velmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WindowWidth, WindowHeight,
		flags);
	if (Window) Context = SDL_GL_CreateContext(Window);
	// A failed window leaves Context null too, so this test covers both failures. The SDL message
	// is printed before DestroyWindow makes further SDL calls that could replace it.
	if (!Context) {
		std::printf("SDL: %s\n", SDL_GetError());
		DestroyWindow();
		throw RenderError("SDL_SetVideoMode() failed.");
	}
	try {
		// Full screen may give another size than asked; viewport and read-back follow it.
		int width = 0, height = 0;
		SDL_GL_GetDrawableSize(Window, &width, &height);
		if (width > 0 && height > 0) {
			WindowWidth = width;
			WindowHeight = height;
		}
		Generation++;
		SetInitialGLState();
		CheckOGLError("OpenOGL()");
	} catch (...) {
		// Leaves neither window nor context behind, so Open3D can be tried again.
		DestroyWindow();
		throw;
	}
}

} // namespace

RenderStateCache& StateCache() { return Cache; }
RenderStateBackend& GLBackend() { return Backend; }
MipScratch& TextureScratch() { return Scratch; }
// The counter survives Close3D, so a new context gets a number no earlier one had, and 0 means
// there is none.
unsigned ContextGeneration() { return Context ? Generation : 0; }

// For use after a texture was bound directly: binds what the shadow record names, so that the
// cache's next comparison holds. Whether GL_TEXTURE_2D is enabled is left alone.
void RestoreTextureBinding()
{
	if (!Context) return;
	const OGLTexture* bound = dynamic_cast<const OGLTexture*>(Cache.shadow.texture);
	glBindTexture(GL_TEXTURE_2D, bound ? bound->GetName() : 0);
}

void Open()
{
	if (IsOpenFlag) return;
	// Without the setting, a choice made through SetWindowFullscreen stands.
	if (Config::Get("Fullscreen")) Fullscreen = Config::GetBool("Fullscreen");
	SetCurrentDisplayChoice(Config::GetInt("OGLDriverIndex"), Config::GetInt("OGLModeIndex"));
	IsOpenFlag = true;
}

void Close() { IsOpenFlag = false; }

void Open3D()
{
	if (Is3DOpenFlag) return;
	const bool softwareOptions = Config::GetBool("SoftwareRenderingOptions");
	OpenOGL();
	// Set only after OpenOGL returns, so a throw leaves 3D closed.
	Is3DOpenFlag = true;
	TextureModes modes = GetTextureModes();
	if (softwareOptions) {
		modes.magFilter = GL_NEAREST;
		modes.minFilterMIPMap = GL_NEAREST_MIPMAP_NEAREST;
		modes.textureEnvMode = GL_REPLACE;
	}
	// Needs the context opened above. Plain GL_CLAMP can mix the border colour into the edges
	// under linear filtering, so it is only the fallback.
	modes.clampMode = OGL::GetEdgeClampEnabled() ? GL_CLAMP_TO_EDGE : GL_CLAMP;
	SetTextureModes(modes);
}

void Close3D()
{
	DestroyWindow();
	// The records may still name a texture bound in the context just destroyed.
	Cache.Reset();
	Is3DOpenFlag = false;
}

bool IsOpen() { return IsOpenFlag; }
bool Is3DOpen() { return Is3DOpenFlag; }

// The window setters only store their value; OpenOGL reads size and full screen when it creates
// the window.
void SetWindowWidth(int w) { WindowWidth = w; }
void SetWindowHeight(int h) { WindowHeight = h; }
void SetWindowDepth(int bpp) { WindowBPP = bpp; }
void SetWindowFullscreen(bool fullscreen) { Fullscreen = fullscreen; }
int GetWindowWidth() { return WindowWidth; }
int GetWindowHeight() { return WindowHeight; }
int GetWindowDepth() { return WindowBPP; }
bool GetWindowFullscreen() { return Fullscreen; }
bool GetFullscreen() { return Fullscreen; }

void BeginFrame()
{
	glMatrixMode(GL_MODELVIEW);
	glLoadIdentity();
	// Read each frame, so a changed setting shows from the next one.
	glPolygonMode(GL_FRONT_AND_BACK, Config::GetBool("Wireframe") ? GL_LINE : GL_FILL);
}

void ClearFrame()
{
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
	CheckOGLError("ClearFrame()");
}

void ClearZBuffer() { glClear(GL_DEPTH_BUFFER_BIT); }

void EndFrame()
{
	glFlush();
	CheckOGLError("EndFrame()");
}

void ShowFrame()
{
	if (Window) SDL_GL_SwapWindow(Window);
	CheckOGLError("ShowFrame()");
	// Read once per frame for all blits of the next; it is 0 until the first ShowFrame.
	BlitUVOffset = Config::GetFloat("BlitUVOffset");
}

void EnableAlphaTest() { Cache.desired.alphaTest = true; }
void DisableAlphaTest() { Cache.desired.alphaTest = false; }
void EnableZBuffer() { Cache.desired.depthTest = true; }
void DisableZBuffer() { Cache.desired.depthTest = false; }
void EnableLightmapBlend() { Cache.desired.lightmapBlend = true; }
void DisableLightmapBlend() { Cache.desired.lightmapBlend = false; }
void SetTexture(Texture* t) { Cache.desired.texture = t; }
void CommitRenderState() { Cache.Commit(Backend); }
const RenderState& GetDesiredState() { return Cache.desired; }
const RenderState& GetShadowState() { return Cache.shadow; }

void MultMatrix(const matrix& m)
{
	// GL takes the matrix column by column: the axes are the first three columns and the origin
	// the fourth, so (x, y, z) goes to X * x + Y * y + Z * z + Origin.
	const GLfloat columns[16] = {
		m.X.x, m.X.y, m.X.z, 0,
		m.Y.x, m.Y.y, m.Y.z, 0,
		m.Z.x, m.Z.y, m.Z.z, 0,
		m.Origin.x, m.Origin.y, m.Origin.z, 1,
	};
	glMultMatrixf(columns);
}

BlitQuad MakeBlitQuad(int x, int y, int w, int h, int textureWidth, int textureHeight, int u, int v, float scale,
	float uvOffset)
{
	const float W = float(textureWidth), H = float(textureHeight);
	// Size on screen divided by scale gives texels. With u 0, w 64, scale 2, a texture 128 wide
	// and no offset, 32 texels are covered and s runs from 0 to 0.25. Scale and texture size must
	// not be zero.
	const float s0 = (float(u) + uvOffset) / W, s1 = (float(u) + float(w) / scale + uvOffset) / W;
	const float t0 = (float(v) + uvOffset) / H, t1 = (float(v) + float(h) / scale + uvOffset) / H;
	return BlitQuad{{
		{float(x), float(y + h), s0, t1},
		{float(x + w), float(y + h), s1, t1},
		{float(x + w), float(y), s1, t0},
		{float(x), float(y), s0, t0},
	}};
}

// Uses the matrices and blending in force, and leaves its texture and colour set.
void BlitImage(int x, int y, int w, int h, Texture* t, int u, int v, unsigned color, float scale)
{
	if (!t) return;
	SetTexture(t);
	CommitRenderState();
	const BlitQuad quad = MakeBlitQuad(x, y, w, h, t->GetWidth(), t->GetHeight(), u, v, scale, BlitUVOffset);
	ColorFromARGB(color);
	glBegin(GL_QUADS);
	for (const BlitVertex& corner : quad.corners) {
		glTexCoord2f(corner.s, corner.t);
		glVertex2f(corner.x, corner.y);
	}
	glEnd();
}

void FullscreenOverlay(unsigned color)
{
	// These requests stay in the desired record afterwards, so the next drawing code must ask for
	// the texture and tests it needs.
	SetTexture(nullptr);
	DisableAlphaTest();
	DisableZBuffer();
	CommitRenderState();
	// After the commit, which may itself switch GL_BLEND.
	glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	glEnable(GL_BLEND);
	glMatrixMode(GL_MODELVIEW);
	glPushMatrix();
	glLoadIdentity();
	glMatrixMode(GL_PROJECTION);
	glPushMatrix();
	glLoadIdentity();
	// The translation acts on vertices first: (640, 480) becomes (320, 240) and then (1, -1), the
	// lower right corner, whatever the window's size.
	glScalef(1.0f / 320, -1.0f / 240, 1);
	glTranslatef(-320, -240, 0);
	ColorFromARGB(color);
	glBegin(GL_QUADS);
	glVertex2i(0, 480);
	glVertex2i(640, 480);
	glVertex2i(640, 0);
	glVertex2i(0, 0);
	glEnd();
	// Pops the projection while it is still the current matrix; the modelview is popped next and
	// stays current for the caller.
	glPopMatrix();
	glMatrixMode(GL_MODELVIEW);
	glPopMatrix();
	// Blending back as the shadow record has it: additive when the lightmap blend is on.
	if (Cache.shadow.lightmapBlend) {
		glBlendFunc(GL_ONE, GL_ONE);
	} else {
		glDisable(GL_BLEND);
	}
}

float GetBlitUVOffset() { return BlitUVOffset; }

} // namespace Render
