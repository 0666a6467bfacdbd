#pragma once

// The game as the rider sees it: a UI mode, a score, a timer and a camera mode, and
// the mode switches the rider asked for.
#include "boarder/boarderhooks.h"

#include <utility>
#include <vector>

struct FakeGame {
	static inline int Mode = Boarder::MODE_PLAYING;
	static inline int Score = 0;
	static inline int Timer = 0;
	static inline int CameraMode = 0;
	static inline std::vector<std::pair<int, int>> ModeSwitches;

	static void Install()
	{
		Mode = Boarder::MODE_PLAYING;
		Score = Timer = CameraMode = 0;
		ModeSwitches.clear();
		Boarder::GameHooks hooks;
		hooks.GetUIMode = [] { return Mode; };
		hooks.SetUIMode = [](int mode, int ticks) {
			Mode = mode;
			ModeSwitches.push_back({mode, ticks});
		};
		hooks.GetTotalScore = [] { return Score; };
		hooks.SetScore = [](int score) { Score = score; };
		hooks.GetTimer = [] { return Timer; };
		hooks.SetTimer = [](int ticks) { Timer = ticks; };
		hooks.GetPlayerCameraMode = [] { return CameraMode; };
		hooks.SetPlayerCameraMode = [](int mode) { CameraMode = mode; };
		Boarder::SetGameHooks(hooks);
	}
};
