// The console drawn on the real window: a half-black band as tall as the visible
// lines with white text in it, the scene still showing below it.

#include "core/console.h"
#include "app/input.h"
#include "core/updatestate.h"
#include "support/guiwindow.h"

#include <gtest/gtest.h>

#include <SDL_opengl.h>

#include <string>
#include <vector>

namespace {

class ConsoleDrawGL : public GUIWindowTest {
protected:
	ConsoleDrawGL()
	{
		Input::Open();
		Console::Open();
	}
	~ConsoleDrawGL() override
	{
		Console::Close();
		Input::Close();
	}

	static void Type(const std::string& text)
	{
		for (char c : text) Input::NotifyAlphaKeyClick(static_cast<unsigned char>(c));
		UpdateState state;
		Input::GetStepEvents(&state.Events);
		Console::Update(state);
		Input::EndFrameNotify();
	}

	// Mean brightness (0..255) of the rows [y0, y1), counted from the top.
	static double MeanBrightness(int y0, int y1)
	{
		const std::vector<uint8_t> rows = ReadBack(GL_BACK);
		double sum = 0;
		for (int y = y0; y < y1; y++) {
			for (int x = 0; x < WIDTH; x++) sum += At(rows, x, y)[0] + At(rows, x, y)[1] + At(rows, x, y)[2];
		}
		return sum / ((y1 - y0) * WIDTH * 3.0);
	}

	static int BrightPixels(int y0, int y1)
	{
		const std::vector<uint8_t> rows = ReadBack(GL_BACK);
		int count = 0;
		for (int y = y0; y < y1; y++) {
			for (int x = 0; x < WIDTH; x++) {
				const uint8_t* p = At(rows, x, y);
				count += p[0] > 200 && p[1] > 200 && p[2] > 200;
			}
		}
		return count;
	}

	static void ClearGrey()
	{
		glViewport(0, 0, WIDTH, HEIGHT);
		glClearColor(0.5f, 0.5f, 0.5f, 1);
		glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
	}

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
