#pragma once

class MOriented;

// "StartOnRun=N": the game starts with player 0's rider at the start of run N and a
// view that follows it from behind at a fixed offset. It stands in until the cameras
// and the run cycle exist, which replace it.
namespace StartOnRun {

constexpr float BEHIND = 5.0f;  // metres behind the rider
constexpr float ABOVE = 2.0f;   // metres above it
constexpr float LOOK_ABOVE = 0.5f;

// After the default mountain loaded: puts the rider at the run's start and makes the
// follow view the viewer. Nothing happens without the setting, a rider or that run.
void Begin();
// Moves the follow view behind the rider (after the objects' update).
void Update();
// The follow view, null while it is not in use.
MOriented* GetView();

} // namespace StartOnRun
