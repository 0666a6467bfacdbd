#pragma once

// A small window with the sky's art made in the test, and views set up as the game
// loop sets them, for the weather and particle tests on a real GL context.
#include "core/config.h"
#include "core/console.h"
#include "core/utility.h"
#include "image/bitmap.h"
#include "image/psdread.h"
#include "math/view.h"
#include "math/viewsetup.h"
#include "render/glmatrix.h"
#include "render/render.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <SDL_opengl.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

class SkyGLTest : public testing::Test {
public:
	struct Rgb {
		int r, g, b;
	};

protected:
	static constexpr int WIDTH = 160;
	static constexpr int HEIGHT = 120;
	static constexpr float VIEW_ANGLE = 97;

	void SetUp() override
	{
		Config::Open();
		Config::SetDefaults();
		Console::Open();
		Utility::SetDefaultPath("");
		Render::SetWindowFullscreen(false);
		Render::SetWindowWidth(WIDTH);
		Render::SetWindowHeight(HEIGHT);
		Render::Open3D();
	}

	void TearDown() override
	{
		Render::Close3D();
		Console::Close();
		Config::Close();
	}

	void WriteImage(const char* name, const bitmap32& image, bool alpha)
	{
		const std::vector<uint8_t> bytes = PSDRead::Encode(image, alpha);
		Dir.Write(name, std::string(bytes.begin(), bytes.end()));
	}

	// Horizon red to zenith blue, no green: pixel i is (255 - 17 i, 0, 17 i).
	static uint32_t GradientPixel(int i) { return MakePixel(uint32_t(255 - 17 * i), 0, uint32_t(17 * i), 255); }

	void WriteArt()
	{
		bitmap32 gradient(15, 1);
		for (int i = 0; i < 15; i++) gradient.data[i] = GradientPixel(i);
		WriteImage("skydome.psd", gradient, false);
		bitmap32 cloud(16, 16);
		cloud.Fill(MakePixel(255, 255, 255, 128));
		WriteImage("cloud0.psd", cloud, true);
		// A round white flake.
		bitmap32 flake(8, 8);
		for (int y = 0; y < 8; y++)
			for (int x = 0; x < 8; x++) {
				const float dx = x - 3.5f, dy = y - 3.5f;
				flake.data[y * 8 + x] = MakePixel(255, 255, 255, dx * dx + dy * dy < 12 ? 255 : 0);
			}
		WriteImage("snowflake.psd", flake, true);
		bitmap32 spray(4, 4);
		spray.Fill(MakePixel(255, 255, 255, 255));
		WriteImage("snow-particle.psd", spray, true);
	}

	// One pass of a view as the game loop draws it: cleared frame, projection for the
	// depth range, the viewer's matrix, and the fog when "Fog" is on.
	ViewState BeginView(const vec3& dir, const vec3& up, const vec3& location, float minZ, float maxZ,
		const float* fogColour = nullptr, float fogDistance = 0)
	{
		ViewState view;
		ViewSetup::BuildView(&view, dir, up, location, VIEW_ANGLE, WIDTH, HEIGHT, WIDTH, HEIGHT);
		ViewSetup::SetDepthRange(&view, minZ, maxZ);
		glClearColor(0, 0, 0, 1);
		Render::BeginFrame();
		Render::ClearFrame();
		glViewport(0, 0, WIDTH, HEIGHT);
		float m[16];
		ViewSetup::ProjectionMatrix(std::tan(VIEW_ANGLE * 0.008726647f), float(HEIGHT) / WIDTH, minZ, maxZ, m);
		glMatrixMode(GL_PROJECTION);
		glLoadMatrixf(m);
		glMatrixMode(GL_MODELVIEW);
		glLoadIdentity();
		GLMatrix::OGLViewMatrix(dir, up, location);
		glDisable(GL_FOG);
		if (fogColour) {
			glFogi(GL_FOG_MODE, GL_LINEAR);
			glFogf(GL_FOG_START, 0);
			glFogf(GL_FOG_END, fogDistance);
			glFogfv(GL_FOG_COLOR, fogColour);
			glHint(GL_FOG_HINT, GL_NICEST);
		}
		return view;
	}

	// Switches a view to the near pass, as the loop does before the effects.
	static void LoadNearPass(ViewState* view)
	{
		ViewSetup::SetDepthRange(view, ViewSetup::Z_MIN, ViewSetup::SPLIT_DISTANCE);
		float m[16];
		ViewSetup::ProjectionMatrix(std::tan(VIEW_ANGLE * 0.008726647f), float(HEIGHT) / WIDTH, view->MinZ,
			view->MaxZ, m);
		glMatrixMode(GL_PROJECTION);
		glLoadMatrixf(m);
		glMatrixMode(GL_MODELVIEW);
	}

	// The frame read back, (0, 0) the top left pixel.
	struct Frame {
		std::vector<uint32_t> pixels;
		Rgb At(int x, int y) const
		{
			const uint32_t p = pixels[size_t((HEIGHT - 1 - y) * WIDTH + x)];
			return {int(PixelChannel(p, 0)), int(PixelChannel(p, 1)), int(PixelChannel(p, 2))};
		}
		// Pixels of rows firstRow .. lastRow - 1 that pass the test.
		int CountWhere(bool (*test)(const Rgb&), int firstRow = 0, int lastRow = HEIGHT) const
		{
			int n = 0;
			for (int y = firstRow; y < lastRow; y++)
				for (int x = 0; x < WIDTH; x++) n += test(At(x, y));
			return n;
		}
	};
	static Frame ReadFrame()
	{
		glFinish();
		const uint32_t* p = Render::GetScreenPixels();
		return Frame{std::vector<uint32_t>(p, p + WIDTH * HEIGHT)};
	}

	// Writes the frame as name.ppm when VELMORA_SCREENSHOT_DIR is set, to look at.
	static void KeepScreenshot(const char* name)
	{
		const char* dir = std::getenv("VELMORA_SCREENSHOT_DIR");
		if (!dir || !*dir) return;
		const std::string path = std::string(dir) + "/" + name + ".ppm";
		EXPECT_TRUE(Render::WriteScreenshotFilePPM(path.c_str())) << path;
	}

	TempDir Dir;
	ScopedChdir Here{Dir.Path()};
};
