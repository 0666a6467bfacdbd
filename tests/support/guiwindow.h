#pragma once

// A real window with the GUI instance, the overlay and the text module open, working
// in the built data directory (where the GUI files are under "gui/"), for tests of
// what the game draws on screen.
// Runs on Mesa's softpipe unless a driver is chosen: llvmpipe can deadlock the
// sanitizer's unwinder.

#include "app/guimovies.h"
#include "core/config.h"
#include "render/imageoverlay.h"
#include "render/overlay.h"
#include "render/render.h"
#include "render/text.h"
#include "support/tempdir.h"
#include "zododiv/gg_file.h"

#include <gtest/gtest.h>

#include <SDL_opengl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

template <int Width, int Height> class GUIWindowOfSize : public testing::Test {
protected:
	static constexpr int WIDTH = Width;
	static constexpr int HEIGHT = Height;

	GUIWindowOfSize() : InData(DataDirectory())
	{
		::setenv("GALLIUM_DRIVER", "softpipe", 0);
		::setenv("DRAW_USE_LLVM", "0", 0);
		GG_File::getCurrentPath(SavedPath, sizeof SavedPath);
		Config::Open();
		Config::SetDefaults();
		Config::SetInt("OGLCheckErrorLevel", 2); // a GL error throws
		Render::SetWindowFullscreen(false);
		Render::SetWindowWidth(WIDTH);
		Render::SetWindowHeight(HEIGHT);
		Render::Open3D();
		GameLoop::OpenGUI(WIDTH, HEIGHT);
		Overlay::Open();
		ImageOverlay::Open();
		Text::Open();
	}
	~GUIWindowOfSize() override
	{
		Overlay::Close();
		GameLoop::CloseGUI();
		Render::Close3D();
		Config::Close();
		GG_File::setCurrentPath(SavedPath);
	}

	static std::string DataDirectory()
	{
		const char* binary = std::getenv("VELMORA_BINARY_DIR");
		return std::string(binary ? binary : ".") + "/run/data";
	}

	// RGB rows from the top.
	static std::vector<uint8_t> ReadBack(GLenum buffer)
	{
		glFinish();
		glReadBuffer(buffer);
		std::vector<uint8_t> bottomUp(static_cast<size_t>(WIDTH) * HEIGHT * 3), rows(bottomUp.size());
		glPixelStorei(GL_PACK_ALIGNMENT, 1);
		glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
		glReadBuffer(GL_BACK);
		for (int y = 0; y < HEIGHT; ++y) {
			std::copy_n(&bottomUp[static_cast<size_t>(HEIGHT - 1 - y) * WIDTH * 3], WIDTH * 3,
				&rows[static_cast<size_t>(y) * WIDTH * 3]);
		}
		return rows;
	}
	static const uint8_t* At(const std::vector<uint8_t>& rows, int x, int y)
	{
		return &rows[(static_cast<size_t>(y) * WIDTH + x) * 3];
	}

private:
	ScopedChdir InData;
	char SavedPath[GG_File::MAX_PATH_LENGTH + 1];
};

using GUIWindowTest = GUIWindowOfSize<640, 480>;
