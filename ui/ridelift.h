#pragma once

class MOriented;

// The ride on a chair lift (mode RIDELIFT). A local player whose rider comes within
// reach of a lift's base while playing is put down at the lift's top and rides up in
// a chair: pitch sets the speed (none from -0.2 back, 10 units a second at rest, 60
// pushed fully forward), tilt turns the view; the lift's name shows at the top right.
// Reaching the top or escape returns that player alone to PLAYING.
struct InitRideLift {
	// Registers the ride screen for RIDELIFT and connects the lifts' boarding to the
	// local players' riders and modes (game-loop init).
	static void Init();
};

namespace RideLift {

// The view from the player's chair while the player rides; null otherwise.
const MOriented* GetRideView(int player);
// Index of the lift the player last boarded, -1 before the first.
int GetBoardedLift(int player);

} // namespace RideLift
