#pragma once

// One SDL window with a GL context for a test suite of the GUI library's drawing.
// Runs on Mesa's softpipe unless a driver is chosen: llvmpipe's shader JIT registers
// unwind tables from inside the unwinder's lock, which can deadlock the sanitizer.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdlib>

class GLTestWindow {
public:
	// Call from SetUpTestSuite (its ASSERTs end the suite's set-up on failure).
	void Open(const char* title, int width, int height)
	{
		::setenv("GALLIUM_DRIVER", "softpipe", 0);
		::setenv("DRAW_USE_LLVM", "0", 0);
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
		SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
		SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
		SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
		SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
		Window = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL);
		ASSERT_NE(Window, nullptr) << SDL_GetError();
		Context = SDL_GL_CreateContext(Window);
		ASSERT_NE(Context, nullptr) << SDL_GetError();
	}

	// No SDL_Quit: it unloads the GL driver, and the leak checker could then no longer
	// tell the driver's own leftovers (suppressed by library name) from ours.
	void Close()
	{
		if (Context) SDL_GL_DeleteContext(Context);
		if (Window) SDL_DestroyWindow(Window);
		Context = nullptr;
		Window = nullptr;
	}

	SDL_Window* GetWindow() const { return Window; }

	// Flat drawing over the whole window: identity matrices, no depth test, no culling.
	static void ResetState(int width, int height)
	{
		glViewport(0, 0, width, height);
		glMatrixMode(GL_PROJECTION);
		glLoadIdentity();
		glMatrixMode(GL_MODELVIEW);
		glLoadIdentity();
		glDisable(GL_DEPTH_TEST);
		glDisable(GL_CULL_FACE);
	}

private:
	SDL_Window* Window = nullptr;
	SDL_GLContext Context = nullptr;
};
