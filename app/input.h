#pragma once

#include "core/inputstate.h"

// Input devices and control state: the keyboard, mouse and joystick become a control
// state sampled with every update step (InputState) and per-step queues of button
// events and typed characters.

namespace Input {

struct EventInfo {
	int ID = 0;
	bool Down = false;
};

struct MouseEvent {
	int X = 0;
	int Y = 0;
	int Type = 0; // 1, 2, 3 press left/right/middle; 255, 254, 253 release
};

constexpr int JOYSTICK_AXES = 4;
constexpr int JOYSTICK_BUTTONS = 4;

// Where the joystick reading comes from: the SDL device in the game, a fake in tests.
class JoystickSource {
public:
	virtual ~JoystickSource() = default;
	// Refreshes the device; axes in -1...1, buttons 0-3 as bits 0-3.
	virtual void Read(float axes[JOYSTICK_AXES], int* buttons) = 0;
};

// Replaces the joystick (nullptr: none) without taking ownership. Open installs the
// SDL joystick and Close removes whatever is installed; set it only while the sampler
// thread is stopped.
void SetJoystickSource(JoystickSource* source);

void Open();
void Close();

void NotifyKeyEvent(ButtonID id, bool down, bool countPress);
void NotifyControlKey(bool down);
bool GetControlKeyState();
void NotifyAlphaKeyClick(unsigned char c);
// Copies the characters typed since the last step, at most size - 1, NUL-terminated;
// returns the count. Reading does not clear.
int GetAlphaInput(unsigned char* buf, int size);
// The events of the current step's window (CheckForEvent) and the characters typed
// (GetAlphaInput), for the step record.
void GetStepEvents(StepEvents* out);

void NotifyMouseStatus(int x, int y, int buttons);
void GetMouseStatus(float* x, float* y, int* buttons);
void NotifyMouseSpeed(float x, float y);
void GetMouseSpeed(float* x, float* y);

bool CheckForEventDown(ButtonID id);
bool CheckForEvent(EventInfo e);
int GetNextEvent(int i, EventInfo* e);
void EndFrameNotify();
void ClearEvents();

void GetInputState(InputState* state, float dt);
void Update();
float GetTilt(float dt);
float GetPitch();
float GetYaw(float dt);
float GetThrottle();
float DeadZone(float a, float c);
bool GetButtonStatus(int i);

// The press counter of a button: how many counted presses since Open.
int GetPressCount(ButtonID id);

void NotifyMouseEvent(MouseEvent e);
bool ConsumeMouseEvent(MouseEvent* e);
void ClearMouseEvents();

} // namespace Input
