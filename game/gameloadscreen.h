#pragma once

// What the player sees while a mountain loads, and what a load needs of the program
// around it. The game's start-up installs a host whose screen is the GUI movie
// "loading_message.ggm" (actor 501 the caption, actor 500 the step) on the whole
// window while a GUI is open, else one progress line per step on standard output;
// without a host a load pauses nothing, is never cut short and prints the lines.
namespace Game {

class LoadingScreen {
public:
	virtual ~LoadingScreen() = default;
	// The load starts; caption is the localised "loading..." text.
	virtual void Begin(const char* mountain, const char* caption) = 0;
	// The localised name of the step now running.
	virtual void SetMessage(const char* text) = 0;
	// One frame, deltaTicks (at most 200 ms) after the previous one.
	virtual void DrawFrame(int deltaTicks) = 0;
	// The load has ended, well or not.
	virtual void End() = 0;
};

class LoadHost {
public:
	virtual ~LoadHost() = default;
	// Around the whole load: the input sampler must not fill its ring meanwhile.
	virtual void PauseInputs() = 0;
	virtual void UnpauseInputs() = 0;
	// At every loading tick: throws to end the load when a quit was asked for (the
	// load then clears what it read).
	virtual void CheckQuit() = 0;
	// The screen of every load, unless SetLoadingScreen overrides it.
	virtual LoadingScreen& Screen() = 0;
};

// One progress line per step on standard output.
LoadingScreen& LinesLoadingScreen();

// Not owned; null restores the plain host.
void SetLoadHost(LoadHost* host);
LoadHost& GetLoadHost();

// Not owned; null restores the host's screen.
void SetLoadingScreen(LoadingScreen* screen);
LoadingScreen& GetLoadingScreen();

} // namespace Game
