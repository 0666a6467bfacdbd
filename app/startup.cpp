/*
 * Runs the program from its arguments to an exit status. main2 answers a help request first, then
 * installs signal handlers, starts SDL, registers the modules, sets defaults and opens Main before
 * the game loop. The main loop takes events one at a time and runs a game pass only when none
 * wait. Errors caught on the way become a status, and Shutdown then closes the game loop before
 * Main, except after memory runs out.
 */
#include "app/startup.h"

#include "app/eventpump.h"
#include "app/gameloop.h"
#include "app/mainmodule.h"
#include "app/registration.h"
#include "core/config.h"
#include "core/error.h"
#include "core/platform.h"
#include "core/timer.h"
#include "render/render.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

// Kept apart from the quit flag, so a termination request still ends the loop if the quit flag has
// been set back to false meanwhile.
std::atomic<bool> TerminationRequested{false};

void OnTerminationSignal(int)
{
	// Both are lock-free atomics, safe to store from a signal handler; long loads
	// look at the quit flag between steps.
	TerminationRequested.store(true);
	Main::SetQuit(true);
}

// Installed before SDL starts, so SDL keeps ours: the loop polls the flag and shuts
// down in order, and a signal during a long load is seen at the next pass.
void InstallSignalHandlers()
{
	struct sigaction action = {};
	action.sa_handler = &OnTerminationSignal;
	sigemptyset(&action.sa_mask);
	sigaction(SIGTERM, &action, nullptr);
	sigaction(SIGINT, &action, nullptr);
}

void PrintBanner()
{
	std::printf("Velmora %s\n", Main::GetVersionString());
	std::printf("A snowboarding game. Free software; see README.md for credits.\n\n");
}

std::string JoinArguments(int argc, char** argv)
{
	// Skips the program name: "velmora Sound=0 Fullscreen" gives "Sound=0 Fullscreen " with its
	// trailing space, and no arguments give an empty string.
	std::string text;
	for (int i = 1; i < argc; i++) {
		text += argv[i];
		text += ' ';
	}
	return text;
}

bool WantsHelp(int argc, char** argv)
{
	for (int i = 1; i < argc; i++) {
		if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) return true;
	}
	return false;
}

void RunMainLoop()
{
	while (!Main::GetQuit()) {
		if (TerminationRequested.load()) {
			Main::SetQuit(true);
			break;
		}
		SDL_Event event;
		if (SDL_PollEvent(&event)) {
			ProcessEvent(&event);
			// Back to the top after each event, so a quit it caused is seen before the next event
			// or game pass.
			continue;
		}
		if (Main::GetPaused() || !GameLoop::GetIsOpen()) {
			// Bounded, so a termination signal is noticed.
			if (SDL_WaitEventTimeout(&event, 100)) ProcessEvent(&event);
			continue;
		}
		Main::SampleMouseSpeed(Timer::GetTicks());
		GameLoop::Update();
	}
}

void Shutdown()
{
	// An Error is caught here so that main2 still reaches SDL_Quit and returns the status it
	// already has.
	try {
		GameLoop::Close(); // also after a start-up that failed half-way
		Main::Close();
	} catch (const Error& e) {
		std::fprintf(stderr, "While closing:\n%s\n", e.GetMessage());
	}
}

} // namespace

const char* UsageText()
{
	return "Usage: velmora [Setting[=value] ...]\n"
		   "\n"
		   "Runs in the current directory, which holds data/ (made by the build) and the\n"
		   "player's own files: config.txt, startup.lua, music/ and Recordings/.\n"
		   "Each argument sets one configuration value; a bare name sets it to 1.\n"
		   "Settings given here override config.txt and startup.lua.\n"
		   "\n"
		   "Start-up settings:\n"
		   "  DefaultMountain=NAME   mountain loaded at start (a directory under data/)\n"
		   "  WindowWidth=1024       window width in pixels\n"
		   "  WindowHeight=768       window height in pixels\n"
		   "  WindowDepth=16         colour depth in bits per pixel\n"
		   "  Fullscreen=0|1         full screen instead of a window\n"
		   "\n"
		   "Other useful settings:\n"
		   "  Sound=0  Music=0       silence effects / music\n"
		   "  ViewAngle=97           horizontal field of view in degrees\n"
		   "  Language=en            interface language\n"
		   "  ShowFrameRate=1        frame-rate display\n"
		   "  StartMode=HELP         the first screen: a UI mode's name, such as HELP\n"
		   "  StartOnRun=N           start on run N of the mountain, the view behind the rider\n"
		   "\n"
		   "Keys: arrows steer, Ctrl jumps, Shift/Space/Alt trick buttons, Enter selects,\n"
		   "Escape goes back, ` (backquote) opens the console.\n";
}

int main2(int argc, char** argv)
{
	if (WantsHelp(argc, argv)) {
		std::fputs(UsageText(), stdout);
		return 0;
	}
	InstallSignalHandlers();
	PrintBanner();
	std::printf("Path = %s\n", argc > 0 ? argv[0] : "");

	const std::string playerData = Platform::PlayerDataDirectory();
	if (!Platform::MakeDirectories(playerData)) {
		std::fprintf(stderr, "Couldn't create the player-data directory %s\n", playerData.c_str());
	}

	if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) {
		std::printf("Couldn't initialize SDL: %s\n", SDL_GetError());
	}
	SDL_StartTextInput();

	RegisterModuleInitFunctions();
	// The start-up settings' defaults; configuration and the command line override them.
	Config::Open();
	Config::Set("DefaultMountain", Main::DEFAULT_MOUNTAIN);
	Config::SetInt("OGLDriverIndex", 0);
	Render::SetWindowFullscreen(false);
	Render::SetWindowWidth(1024);
	Render::SetWindowHeight(768);

	int status = 0;
	// The QuitRequested handler has to stand above the one for Error, its base class, or a quit
	// during start-up would end with status 1.
	try {
		// The joined text is a temporary that lives only until Main::Open returns, so the callee
		// must not keep the pointer.
		Main::Open(JoinArguments(argc, argv).c_str());
		GameLoop::Open();
		RunMainLoop();
	} catch (const std::bad_alloc&) {
		std::fputs("Out Of Memory.\n", stderr);
		// Leaves at once, without Shutdown, SDL_Quit or destructors, which might need memory
		// again.
		std::_Exit(1);
	} catch (const Main::QuitRequested&) {
		// A signal or the window closing during start-up: an orderly end.
	} catch (const Render::RenderError& e) {
		std::fprintf(stderr, "Caught RenderError: %s\n", e.GetMessage());
		status = 2;
	} catch (const Error& e) {
		// Adds a newline only where the message lacks one. The test of the first character keeps
		// strlen - 1 from wrapping round on an empty message, which prints just a newline.
		std::fprintf(stderr, "%s%s", e.GetMessage(), e.GetMessage()[0] && e.GetMessage()[std::strlen(e.GetMessage()) - 1] == '\n' ? "" : "\n");
		status = 1;
	}
	Shutdown();
	SDL_Quit();
	return status;
}
