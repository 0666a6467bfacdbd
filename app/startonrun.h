#pragma once

class MOriented;
struct UpdateState;

// "StartOnRun=N": the game starts with player 0's rider at the start of run N and a
// view that follows it from behind at a fixed offset. It stands in until the cameras
// and the run cycle exist, which replace it.
namespace StartOnRun {

constexpr float BEHIND = 5.0f;  // metres behind the rider
constexpr float ABOVE = 2.0f;   // metres above it
constexpr float LOOK_ABOVE = 0.5f;
constexpr float GROUND_CLEARANCE = 0.75f; // above the highest snow within 1 m
// The rider waits at the start this long, its board on the snow, before it goes.
constexpr int HOLD_TICKS = 3000;

// After the default mountain loaded: puts the rider at the run's start, holds it
// there for HOLD_TICKS, and makes the follow view the viewer. Nothing happens without
// the setting, a rider or that run.
void Begin();
// Lets the rider go once its time at the start is up, and moves the follow view
// behind it (after the objects' update).
void Update(const UpdateState& state);
// The follow view, null while it is not in use.
MOriented* GetView();

} // namespace StartOnRun
