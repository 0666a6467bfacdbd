#pragma once

// The riders join the game: the first start location of a mountain creates one rider
// per local player (none with "PerfTest" or "Camera" set), which the start puts at
// itself; the rider sees the game's UI mode, score and timer, and gives its bonuses
// to the game.
struct InitRiders {
	// Installs the rider factory, the rider's game hooks, its bonus messages (a
	// console line and the points at once, until the HUD shows them) and the clear
	// hook (game-loop init).
	static void Init();
};
