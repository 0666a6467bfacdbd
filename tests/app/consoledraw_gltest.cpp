// The console drawn on the real window: a half-black band as tall as the visible
// lines with white text in it, the scene still showing below it.

#include "app/config.h"
#include "app/console.h"
#include "app/gameloop.h"
#include "app/guimovies.h"
#include "app/input.h"
#include "render/render.h"
#include "support/tempdir.h"
#include "zododiv/gg_file.h"

#include <gtest/gtest.h>

#include <SDL_opengl.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;

std::string DataDirectory()
{
	const char* binary = std::getenv("VELMORA_BINARY_DIR");
	return std::string(binary ? binary : ".") + "/run/data";
}

class ConsoleDrawGL : public testing::Test {
protected:
	ConsoleDrawGL() : InData(DataDirectory())
	{
		::setenv("GALLIUM_DRIVER", "softpipe", 0);
		::setenv("DRAW_USE_LLVM", "0", 0);
		GG_File::getCurrentPath(SavedPath, sizeof SavedPath);
		Config::Open();
		Config::SetDefaults();
		Render::SetWindowFullscreen(false);
		Render::SetWindowWidth(WIDTH);
		Render::SetWindowHeight(HEIGHT);
		Render::Open3D();
		GameLoop::OpenGUI(WIDTH, HEIGHT);
		Input::Open();
		Console::Open();
	}
	~ConsoleDrawGL() override
	{
		Console::Close();
		Input::Close();
		GameLoop::CloseGUI();
		Render::Close3D();
		Config::Close();
		GG_File::setCurrentPath(SavedPath);
	}

	static void Type(const std::string& text)
	{
		const UpdateState state;
		for (char c : text) Input::NotifyAlphaKeyClick(static_cast<unsigned char>(c));
		Console::Update(state);
		Input::EndFrameNotify();
	}

	// Mean brightness (0..255) of the rows [y0, y1) in top-down window rows.
	static double MeanBrightness(int y0, int y1)
	{
		std::vector<uint8_t> rgb(static_cast<size_t>(WIDTH) * HEIGHT * 3);
		glPixelStorei(GL_PACK_ALIGNMENT, 1);
		glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
		double sum = 0;
		for (int y = y0; y < y1; y++) {
			const uint8_t* row = &rgb[static_cast<size_t>(HEIGHT - 1 - y) * WIDTH * 3];
			for (int x = 0; x < WIDTH * 3; x++) sum += row[x];
		}
		return sum / ((y1 - y0) * WIDTH * 3.0);
	}

	static int BrightPixels(int y0, int y1)
	{
		std::vector<uint8_t> rgb(static_cast<size_t>(WIDTH) * HEIGHT * 3);
		glPixelStorei(GL_PACK_ALIGNMENT, 1);
		glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
		int count = 0;
		for (int y = y0; y < y1; y++) {
			const uint8_t* row = &rgb[static_cast<size_t>(HEIGHT - 1 - y) * WIDTH * 3];
			for (int x = 0; x < WIDTH; x++) count += row[3 * x] > 200 && row[3 * x + 1] > 200 && row[3 * x + 2] > 200;
		}
		return count;
	}

	static void ClearGrey()
	{
		glViewport(0, 0, WIDTH, HEIGHT);
		glClearColor(0.5f, 0.5f, 0.5f, 1);
		glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
	}

	ScopedChdir InData;
	char SavedPath[GG_File::MAX_PATH_LENGTH + 1];
};

} // namespace

TEST_F(ConsoleDrawGL, ClosedConsoleDrawsNothing)
{
	ClearGrey();
	Console::Render();
	EXPECT_NEAR(MeanBrightness(0, HEIGHT), 127.5, 1.5);
}

TEST_F(ConsoleDrawGL, OpenConsoleDarkensItsBandAndShowsWhiteText)
{
	Type("`");
	ASSERT_TRUE(Console::IsActive());
	Type("print(12345)");
	Type("\r");
	Type("abc");
	ClearGrey();
	Console::Render();

	// Ten lines of 14 units plus 6 on a 480-unit screen of 480 rows.
	const int band = 10 * 14 + 6;
	EXPECT_LT(MeanBrightness(0, band - 2), 100);         // half black with some text
	EXPECT_NEAR(MeanBrightness(band + 2, HEIGHT), 127.5, 1.5); // the scene below untouched
	EXPECT_GT(BrightPixels(0, band), 100);               // white glyphs in the band
	EXPECT_EQ(BrightPixels(band + 2, HEIGHT), 0);
}
