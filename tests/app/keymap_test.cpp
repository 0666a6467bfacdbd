/*
 * Checks the three lookups that turn an SDL key into input: the game button it drives, the editing
 * code it types and the control character it adds to the typed text. They are independent, so one
 * key may answer to several of them or to none. The first two are checked together from one table
 * of keys, the third from a table that also varies the Ctrl state.
 */
#include "app/input.h"
#include "app/keymap.h"

#include <gtest/gtest.h>

namespace {

// Pairs a key with both expected answers, since the arrows and function keys drive a button and
// type an editing code at once. The two "none" values differ: -1 for the button, because 0 is a
// valid button, and 0 for the code.
struct KeyRow {
	SDL_Keycode Key;
	int Button;           // -1: none
	unsigned char Edit;   // 0: none
};

// Every key of both assignment tables, plus keys that must stay unmapped.
const KeyRow KEY_ROWS[] = {
	{SDLK_LCTRL, Input::CONTROL, 0},
	{SDLK_RCTRL, Input::CONTROL, 0},
	{SDLK_LSHIFT, Input::SHIFT, 0},
	{SDLK_RSHIFT, Input::SHIFT, 0},
	{SDLK_SPACE, Input::SPACE, 0},
	{SDLK_LALT, Input::ALT, 0},
	{SDLK_RALT, Input::ALT, 0},
	{SDLK_UP, Input::UP, Input::EDIT_UP},
	{SDLK_KP_8, Input::UP, Input::EDIT_UP},
	{SDLK_DOWN, Input::DOWN, Input::EDIT_DOWN},
	{SDLK_KP_2, Input::DOWN, Input::EDIT_DOWN},
	{SDLK_RIGHT, Input::RIGHT, Input::EDIT_RIGHT},
	{SDLK_KP_6, Input::RIGHT, Input::EDIT_RIGHT},
	{SDLK_LEFT, Input::LEFT, Input::EDIT_LEFT},
	{SDLK_KP_4, Input::LEFT, Input::EDIT_LEFT},
	{SDLK_e, Input::KEY_E, 0},
	{SDLK_d, Input::KEY_D, 0},
	{SDLK_f, Input::KEY_F, 0},
	{SDLK_s, Input::KEY_S, 0},
	{SDLK_i, Input::KEY_I, 0},
	{SDLK_k, Input::KEY_K, 0},
	{SDLK_l, Input::KEY_L, 0},
	{SDLK_j, Input::KEY_J, 0},
	{SDLK_g, Input::KEY_G, 0},
	{SDLK_b, Input::KEY_B, 0},
	{SDLK_n, Input::KEY_N, 0},
	{SDLK_v, Input::KEY_V, 0},
	{SDLK_RETURN, Input::ENTER, 0},
	{SDLK_KP_ENTER, Input::ENTER, 0},
	{SDLK_ESCAPE, Input::ESCAPE, 0},
	{SDLK_F1, Input::F1, 141},
	{SDLK_F2, Input::F2, 142},
	{SDLK_F3, Input::F3, 143},
	{SDLK_F4, Input::F4, 144},
	{SDLK_F5, Input::F5, 145},
	{SDLK_F6, Input::F6, 146},
	{SDLK_F7, Input::F7, 147},
	{SDLK_F8, Input::F8, 148},
	{SDLK_F9, Input::F9, 149},
	{SDLK_F10, Input::F10, 150},
	{SDLK_F11, Input::F11, 151},
	{SDLK_F12, Input::F12, 152},
	{SDLK_INSERT, -1, Input::EDIT_INSERT},
	{SDLK_KP_0, -1, Input::EDIT_INSERT},
	{SDLK_END, -1, Input::EDIT_END},
	{SDLK_KP_1, -1, Input::EDIT_END},
	{SDLK_PAGEDOWN, -1, Input::EDIT_PAGE_DOWN},
	{SDLK_KP_3, -1, Input::EDIT_PAGE_DOWN},
	{SDLK_HOME, -1, Input::EDIT_HOME},
	{SDLK_KP_7, -1, Input::EDIT_HOME},
	{SDLK_PAGEUP, -1, Input::EDIT_PAGE_UP},
	{SDLK_KP_9, -1, Input::EDIT_PAGE_UP},
	{SDLK_DELETE, -1, Input::EDIT_DELETE},
	{SDLK_KP_PERIOD, -1, Input::EDIT_DELETE},
	// Unmapped: keypad 5 has no editing code; letters outside the clusters, digits,
	// F13 beyond the range and the system keys drive nothing.
	{SDLK_KP_5, -1, 0},
	{SDLK_a, -1, 0},
	{SDLK_z, -1, 0},
	{SDLK_1, -1, 0},
	{SDLK_F13, -1, 0},
	{SDLK_BACKSPACE, -1, 0},
	{SDLK_TAB, -1, 0},
	{SDLK_LGUI, -1, 0},
	{SDLK_UNKNOWN, -1, 0},
};

} // namespace

TEST(KeyMap, EveryKeyDrivesItsButtonAndEditingCode)
{
	for (const KeyRow& row : KEY_ROWS) {
		// Names the key in a failure message, as the expectations alone would not tell which row
		// broke.
		SCOPED_TRACE(row.Key);
		EXPECT_EQ(KeyMap::ButtonForKey(row.Key), row.Button);
		EXPECT_EQ(KeyMap::EditCodeForKey(row.Key), row.Edit);
	}
}

TEST(KeyMap, ControlCharactersCompleteTheTypedStream)
{
	struct Row {
		SDL_Keycode Key;
		bool ControlHeld;
		unsigned char Character;
	};
	// Ctrl with a letter gives its place in the alphabet, so a is 1, c is 3 and z is 26; Ctrl with
	// a digit gives nothing. Enter stays 13 with or without Ctrl. The keypad period shares its
	// editing code with Delete but not the character 127.
	const Row rows[] = {
		{SDLK_RETURN, false, 13},
		{SDLK_KP_ENTER, false, 13},
		{SDLK_BACKSPACE, false, 8},
		{SDLK_TAB, false, 9},
		{SDLK_ESCAPE, false, 27},
		{SDLK_DELETE, false, 127},
		{SDLK_a, true, 1},
		{SDLK_c, true, 3},
		{SDLK_z, true, 26},
		{SDLK_RETURN, true, 13},
		// Printable keys arrive as text input, never from here.
		{SDLK_a, false, 0},
		{SDLK_SPACE, false, 0},
		{SDLK_1, true, 0},
		{SDLK_LCTRL, true, 0},
		{SDLK_KP_PERIOD, false, 0},
		{SDLK_LEFT, false, 0},
	};
	for (const Row& row : rows) {
		SCOPED_TRACE(row.Key);
		SCOPED_TRACE(row.ControlHeld);
		EXPECT_EQ(KeyMap::ControlCharacterForKey(row.Key, row.ControlHeld), row.Character);
	}
}
