#pragma once

// The control state sampled with every update step and the names of its buttons:
// plain records that the step record carries to every module. The devices that
// fill them are the application's (app/input.h).

#include <cstdint>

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

// What happened on the buttons and keyboard during one step: the buttons that went
// down and up (bit b for button b), every press in the order made (a button pressed
// twice is there twice), and the characters typed (Unicode 1-127 and the editing
// codes), oldest first.
struct StepEvents {
	static constexpr int MAX_TYPED = 19; // the key-input buffer keeps the last 19
	static constexpr int MAX_PRESSES = 32; // presses beyond these in one step are dropped

	uint64_t Down = 0;
	uint64_t Up = 0;
	unsigned char Presses[MAX_PRESSES] = {};
	int PressCount = 0;
	unsigned char Typed[MAX_TYPED] = {};
	int TypedCount = 0;

	bool WentDown(ButtonID id) const { return id >= 0 && id < BUTTON_COUNT && (Down >> id & 1); }
	bool WentUp(ButtonID id) const { return id >= 0 && id < BUTTON_COUNT && (Up >> id & 1); }
};
static_assert(BUTTON_COUNT <= 64, "StepEvents holds one bit per button");

} // namespace Input
