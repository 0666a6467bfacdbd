#pragma once

struct UpdateState;

// Until the cameras take the lift rider as their subject: while player 0 rides a lift
// the game loop's viewer is the view from its chair, and afterwards the start's
// follow view again (StartOnRun, null without one).
namespace LiftView {

// After the objects' update, so the view is where the chair is now.
void Update(const UpdateState& state);

} // namespace LiftView
