#pragma once

// Input devices and control state: the keyboard, mouse and joystick become a control
// state sampled with every update step (InputState) and per-step queues of button
// events and typed characters.

namespace Input {

enum ButtonID {
	CONTROL = 0,
	SHIFT = 1,
	SPACE = 2,
	ALT = 3,
	UP = 4,
	DOWN = 5,
	RIGHT = 6,
	LEFT = 7,
	KEY_E = 8,
	KEY_D = 9,
	KEY_F = 10,
	KEY_S = 11,
	KEY_I = 12,
	KEY_K = 13,
	KEY_L = 14,
	KEY_J = 15,
	KEY_G = 16,
	KEY_B = 17,
	KEY_N = 18,
	KEY_V = 19,
	ENTER = 20,
	ESCAPE = 21,
	F1 = 22, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
	BUTTON_COUNT = 34
};

// Editing codes in the key-input buffer (characters 1-127 are Unicode characters).
// Held as unsigned char: the codes are above 127.
enum EditCode : unsigned char {
	EDIT_INSERT = 128,
	EDIT_END = 129,
	EDIT_DOWN = 130,
	EDIT_PAGE_DOWN = 131,
	EDIT_LEFT = 132,
	EDIT_RIGHT = 134,
	EDIT_HOME = 135,
	EDIT_UP = 136,
	EDIT_PAGE_UP = 137,
	EDIT_DELETE = 138,
	EDIT_F1 = 141, // F1 ... F12 are 141 ... 152
};

struct InputState {
	float Pitch = 0;
	float Yaw = 0;
	float Tilt = 0;
	float Throttle = 0;
	float MouseSpeedX = 0;
	float MouseSpeedY = 0;
	int MouseButtons = 0;
	bool Buttons[BUTTON_COUNT] = {};
};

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
