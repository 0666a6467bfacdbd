// The loading screen on the real window (Mesa under Xvfb): the GUI movie drawn while
// the "testing" mountain of the data build loads.
#include "game/builtmountains.h"

#include "app/guimovies.h"
#include "app/mountainloadhost.h"
#include "core/config.h"
#include "core/console.h"
#include "game/gameloadscreen.h"
#include "render/render.h"
#include "support/tempdir.h"
#include "zododiv/gg_file.h"

#include <gtest/gtest.h>

#include <SDL_opengl.h>

#include <vector>

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;

// The default screen, watched: frames drawn and what the last one left on the window.
class WatchedScreen : public Game::LoadingScreen {
public:
	void Begin(const char* mountain, const char* caption) override
	{
		MountainLoadHost::Get().Screen().Begin(mountain, caption);
	}
	void SetMessage(const char* text) override { MountainLoadHost::Get().Screen().SetMessage(text); }
	void DrawFrame(int deltaTicks) override
	{
		MountainLoadHost::Get().Screen().DrawFrame(deltaTicks);
		Frames++;
		GLint depth = 0;
		glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
		if (depth != 1) UnbalancedFrames++;
	}
	void End() override
	{
		LitPixels = CountLitPixels();
		MountainLoadHost::Get().Screen().End();
	}

	int Frames = 0;
	int UnbalancedFrames = 0;
	int LitPixels = 0;

private:
	static int CountLitPixels()
	{
		glFinish();
		glReadBuffer(GL_FRONT);
		std::vector<uint8_t> pixels(size_t(WIDTH) * HEIGHT * 3);
		glPixelStorei(GL_PACK_ALIGNMENT, 1);
		glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
		glReadBuffer(GL_BACK);
		int lit = 0;
		for (size_t i = 0; i < pixels.size(); i += 3) lit += (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0;
		return lit;
	}
};

} // namespace

TEST(LoadingScreenGL, TheMovieIsDrawnWhileTheMountainLoads)
{
	if (!BuiltMountains::Exists("testing")) GTEST_SKIP() << "the data build made no mountain \"testing\"";
	::setenv("GALLIUM_DRIVER", "softpipe", 0);
	::setenv("DRAW_USE_LLVM", "0", 0);
	char savedPath[1024] = {};
	GG_File::getCurrentPath(savedPath, sizeof savedPath);
	TempDir root;
	BuiltMountains::DataTree tree(root.Path());
	ScopedChdir inData(tree.DataDir());
	Config::Open();
	Config::SetDefaults();
	Console::Open();
	Config::SetInt("OGLCheckErrorLevel", 2); // a GL error throws
	Render::SetWindowFullscreen(false);
	Render::SetWindowWidth(WIDTH);
	Render::SetWindowHeight(HEIGHT);
	Render::Open3D();
	GameLoop::OpenGUI(WIDTH, HEIGHT);
	BuiltMountains::OpenModules(nullptr);
	WatchedScreen screen;
	Game::SetLoadingScreen(&screen);

	Game::LoadMountain("testing");

	EXPECT_STREQ(Game::GetCurrentMountain(), "testing");
	// A forced frame at the start and at each of the six steps at least.
	EXPECT_GE(screen.Frames, 7);
	EXPECT_EQ(screen.UnbalancedFrames, 0);
	EXPECT_GT(screen.LitPixels, 100);

	Game::SetLoadingScreen(nullptr);
	BuiltMountains::CloseModules();
	GameLoop::CloseGUI();
	Render::Close3D();
	Console::Close();
	Config::Close();
	GG_File::setCurrentPath(savedPath);
}
