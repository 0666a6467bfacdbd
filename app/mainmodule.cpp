/*
 * Brings the base services up and down and holds the quit and pause flags. Open enters the data
 * directory, loads the configuration and hands over the window settings before the renderer opens;
 * Close leaves the directory and shuts the services in reverse order. A quit request stays a mere
 * flag until CheckQuit turns it into a QuitRequested exception.
 */
#include "app/mainmodule.h"

#include "app/eventpump.h"
#include "app/input.h"
#include "core/config.h"
#include "core/error.h"
#include "core/utility.h"
#include "render/render.h"

#include <SDL.h>

#include <atomic>
#include <ctime>
#include <unistd.h>

namespace Main {
namespace {

std::atomic<bool> Quit{false};
bool Paused = false;
bool InDataDirectory = false;
const char* const VersionString = VELMORA_VERSION;
MouseSpeedSampler MouseSampler;

} // namespace

void Open(const char* commandLine)
{
	Utility::SeedRandom(static_cast<uint32_t>(std::time(nullptr)));
	if (chdir("data") != 0) throw Error("Couldn't change to subdirectory 'data'.\n");
	// Set only once chdir has succeeded, so a Close after a failed Open does not climb out of the
	// starting directory.
	InDataDirectory = true;
	// From here on every relative path is relative to the data directory; the
	// resource directory (config.txt, startup.lua, music/, Recordings/) is "..".
	Config::Open();
	Config::ApplyStartupSources(commandLine);
	Utility::Open();

	// The window settings of the start-up path.
	if (Config::Get("WindowWidth")) Render::SetWindowWidth(Config::GetInt("WindowWidth"));
	if (Config::Get("WindowHeight")) Render::SetWindowHeight(Config::GetInt("WindowHeight"));
	if (Config::Get("WindowDepth")) Render::SetWindowDepth(Config::GetInt("WindowDepth"));
	if (Config::Get("Fullscreen")) Render::SetWindowFullscreen(Config::GetBool("Fullscreen"));
	Render::Open();
}

void Close()
{
	if (InDataDirectory && chdir("..") == 0) InDataDirectory = false;
	Render::Close();
	Utility::Close();
	Config::Close();
}

bool GetQuit() { return Quit.load(); }

void CheckQuit()
{
	if (Quit.load()) throw QuitRequested();
}
void SetQuit(bool quit) { Quit.store(quit); }
bool GetPaused() { return Paused; }
void SetPaused(bool paused) { Paused = paused; }
const char* GetVersionString() { return VersionString; }

void CenterMouse()
{
	SDL_Window* window = SDL_GL_GetCurrentWindow();
	int x = Render::GetWindowWidth() / 2, y = Render::GetWindowHeight() / 2;
	// Without a current GL window the pointer stays where it is, yet the sampler still takes the
	// centre as its position.
	if (window) SDL_WarpMouseInWindow(window, x, y);
	// The warp must not register as pointer speed.
	MouseSampler.SetPosition(static_cast<float>(x), static_cast<float>(y));
}

void SampleMouseSpeed(int nowTicks)
{
	MouseSampler.Sample(nowTicks);
}

} // namespace Main
