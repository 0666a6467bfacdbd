#pragma once

#include <cstdint>
#include <string>

// The game loop's captures, taken once per displayed frame after its last view and
// before it is shown, when the back buffer holds the finished frame: a screenshot
// asked for during the updates, and a movie frame while "RecordMoviePath" names a
// file and "RecordMoviePause" is not true (F5 toggles it; it starts true). Problems
// are reported on the console; none stops the game.
namespace GameLoop {

// Asks for a screenshot of the next frame drawn.
void RequestScreenshot();
// The captures of one frame; true when a movie frame was added. Clearing or changing
// "RecordMoviePath" finishes the movie being captured; a capture that fails is
// finished with what it has and "RecordMoviePath" cleared.
bool CaptureFrame();
// Finishes the movie being captured, if any (the loop does this when it closes).
void CloseMovieCapture();

// The window side of the captures, replaceable in tests.
struct CaptureTarget {
	const uint32_t* (*ReadPixels)(); // RGBA, bottom row first, Width() x Height()
	int (*Width)();
	int (*Height)();
	bool (*WriteScreenshot)(std::string* message);
};
// Null restores the window's.
void SetCaptureTarget(const CaptureTarget* target);

} // namespace GameLoop
