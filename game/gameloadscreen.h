#pragma once

// What the player sees while a mountain loads. By default the GUI movie
// "loading_message.ggm" (actor 501 the caption, actor 500 the step) on the whole
// window while a GUI is open, else one progress line per step on standard output.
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

LoadingScreen& DefaultLoadingScreen();
// Not owned; null restores the default.
void SetLoadingScreen(LoadingScreen* screen);
LoadingScreen& GetLoadingScreen();

} // namespace Game
