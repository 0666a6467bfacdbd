#pragma once

#include "core/updatestate.h"
#include "math/viewpose.h"

struct ViewState;
class MOriented;

// The game modules as the game loop sees them, in the fixed orders it calls them.
// A module joins the game by adding its calls here.
namespace Modules {

// Opened after the window and before the sampler thread starts taking samples.
void OpenDevices();  // console, window, sound, music, input
void CloseDevices(); // in reverse
void OpenGame();     // UI, models, game, overlays, text, terrain, surface, particles, weather, recording
void CloseGame();    // in reverse
void LoadDefaultMountain();

// One simulation step of every module (the console has run already).
void Update(const UpdateState& state);

// Renderers of one view, in frame order.
void UpdateTerrainDetail(ViewState& view);
float GetFadeDistance();
void GetFadeColor(float rgba[4]);
void RenderBackdrop(ViewState& view);
void RenderScene(ViewState& view); // terrain and objects of the current depth pass
void RenderBoarderShadow(ViewState& view);
void RenderEffects(ViewState& view, bool firstView); // particles and snowfall
void RenderUI(ViewState& view, int playerIndex); // UI layer, music caption
void RenderDiagnostics(ViewState& view); // frame statistics, the view's overlay, console, captures

// The pose a view is drawn from: the viewer's local x axis (the direction), local y
// axis (up) and location; without a viewer the default view. A broken viewer pose
// takes the default view's parts in its place for the frame.
ViewPose GetViewPose(const MOriented* viewer);
// The view before any camera exists: above the middle of the mountain (the world
// origin), looking east along the world x axis and a little down.
ViewPose GetDefaultViewPose();

} // namespace Modules
