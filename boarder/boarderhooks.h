#pragma once

// What the rider needs of the game above it: the current local player's UI mode, the
// score and run timer a checkpoint saves and a rewind restores, and the player's
// camera mode, which a button switches. The game installs
// these when it opens; a null entry is a step skipped (no UI: never playing).
namespace Boarder {

// The UI modes the rider looks at.
constexpr int MODE_COUNTDOWN = 10;
constexpr int MODE_RESUME = 11;
constexpr int MODE_PLAYING = 12;
constexpr int MODE_SHOW_CRASH = 13;
constexpr int MODE_CRASH_QUERY = 14;
constexpr int MODE_SHOW_FINISH = 16;
constexpr int MODE_CAMERA = 29;

struct GameHooks {
	int (*GetUIMode)() = nullptr;
	void (*SetUIMode)(int mode, int ticks) = nullptr;
	int (*GetTotalScore)() = nullptr;
	void (*SetScore)(int score) = nullptr;
	int (*GetTimer)() = nullptr;
	void (*SetTimer)(int ticks) = nullptr;
	// The current player's rider camera: 0 behind the rider, 1 its own view.
	int (*GetPlayerCameraMode)() = nullptr;
	void (*SetPlayerCameraMode)(int mode) = nullptr;
};

void SetGameHooks(const GameHooks& hooks);
const GameHooks& GetGameHooks();

// The current player's UI mode, -1 without a UI.
int GetUIMode();
void SetUIMode(int mode, int ticks);

} // namespace Boarder
