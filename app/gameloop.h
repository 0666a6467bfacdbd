#pragma once

#include "core/updatestate.h"

class MOriented;
struct ViewState;
class ZodoDIV;

// The game loop owns time: it opens every game module, runs the input sampler
// thread that fills the ring of update states, hands each buffered state to the
// modules' Update, then renders one view per local player.
namespace GameLoop {

constexpr int MAX_UPDATES_PER_CALL = 30;
constexpr int FRAME_TIME_SAMPLES = 200;
constexpr int MAX_INIT_FUNCTIONS = 100;

void Open();
void Close();
void Update();

// Registers a module's init function; each module calls this from its init class
// during start-up registration (see app/registration.cpp), not from a static
// initialiser in its own file.
void AddInitFunction(void (*function)());

bool GetIsOpen();
void SetViewer(MOriented* viewer);
MOriented* GetViewer();
float GetSpeedScale();
void SetSpeedScale(float scale);
int GetFrameNumber();
int GetCurrentTicks();
void PauseInputs();
void UnpauseInputs();
bool SampleInputsAndAddToBuffer();
ZodoDIV* GetGUI();

struct FrameTime {
	int Ticks = 0;
	int FrameMs = 0;
};
// The last FRAME_TIME_SAMPLES frames, oldest first.
void GetFrameTimes(FrameTime* out);

struct Viewport {
	int X = 0, Y = 0, W = 0, H = 0;
};
// Split-screen viewports in GL window coordinates (origin bottom left) for 1 to 4
// views; returns the number written (0 for any other count).
int SetWindowCoordinates(int count, int windowWidth, int windowHeight, Viewport* out);

// The parts of one pass of Update that tests replace: the module updates of one
// step, the drawing of one player's view, the captures, the buffer swap and the
// sampling of the control state.
struct Hooks {
	void (*DoUpdates)(const UpdateState& state);
	void (*RenderView)(int playerIndex, const Viewport& viewport, int ticks);
	void (*ShowFrame)();
	// After the last view, before ShowFrame: true when a movie frame was added. Null
	// captures nothing.
	bool (*CaptureFrame)() = nullptr;
	// Fills the control state of each sample; null: the input devices
	// (Input::GetInputState).
	void (*Sample)(Input::InputState* state, float dt) = nullptr;
};
Hooks DefaultHooks();
void SetHooks(const Hooks& hooks);
// Starts the loop's clock, its ring of update states and its frame counters afresh
// without opening any module: for a loop driven through its hooks alone.
void Restart();

} // namespace GameLoop
