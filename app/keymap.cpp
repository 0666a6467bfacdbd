/*
 * Translates SDL key codes through three independent lookups that keep no state. One key may
 * answer in several of them: the up arrow drives a button and types an editing code, and Delete
 * types both an editing code and character 127. Each lookup handles a run of consecutive keys by
 * arithmetic first and leaves the rest to a switch.
 */
#include "app/keymap.h"

#include "app/input.h"

namespace KeyMap {

// No button is -1 rather than 0, because 0 is a valid ID: Input reports the left mouse button
// under it.
int ButtonForKey(SDL_Keycode key)
{
	// F3 gives Input::F1 + 2, so the F buttons must stay consecutive in their enum.
	if (key >= SDLK_F1 && key <= SDLK_F12)
		return Input::F1 + (key - SDLK_F1);

	switch (key) {
	case SDLK_LCTRL: case SDLK_RCTRL: return Input::CONTROL;
	case SDLK_LSHIFT: case SDLK_RSHIFT: return Input::SHIFT;
	case SDLK_SPACE: return Input::SPACE;
	case SDLK_LALT: case SDLK_RALT: return Input::ALT;
	case SDLK_UP: case SDLK_KP_8: return Input::UP;
	case SDLK_DOWN: case SDLK_KP_2: return Input::DOWN;
	case SDLK_RIGHT: case SDLK_KP_6: return Input::RIGHT;
	case SDLK_LEFT: case SDLK_KP_4: return Input::LEFT;
	case SDLK_e: return Input::KEY_E;
	case SDLK_d: return Input::KEY_D;
	case SDLK_f: return Input::KEY_F;
	case SDLK_s: return Input::KEY_S;
	case SDLK_i: return Input::KEY_I;
	case SDLK_k: return Input::KEY_K;
	case SDLK_l: return Input::KEY_L;
	case SDLK_j: return Input::KEY_J;
	case SDLK_g: return Input::KEY_G;
	case SDLK_b: return Input::KEY_B;
	case SDLK_n: return Input::KEY_N;
	case SDLK_v: return Input::KEY_V;
	case SDLK_RETURN: case SDLK_KP_ENTER: return Input::ENTER;
	case SDLK_ESCAPE: return Input::ESCAPE;
	default: return -1;
	}
}

unsigned char EditCodeForKey(SDL_Keycode key)
{
	if (key >= SDLK_F1 && key <= SDLK_F12)
		return static_cast<unsigned char>(Input::EDIT_F1 + (key - SDLK_F1));

	switch (key) {
	case SDLK_INSERT: case SDLK_KP_0: return Input::EDIT_INSERT;
	case SDLK_END: case SDLK_KP_1: return Input::EDIT_END;
	case SDLK_DOWN: case SDLK_KP_2: return Input::EDIT_DOWN;
	case SDLK_PAGEDOWN: case SDLK_KP_3: return Input::EDIT_PAGE_DOWN;
	case SDLK_LEFT: case SDLK_KP_4: return Input::EDIT_LEFT;
	case SDLK_RIGHT: case SDLK_KP_6: return Input::EDIT_RIGHT;
	case SDLK_HOME: case SDLK_KP_7: return Input::EDIT_HOME;
	case SDLK_UP: case SDLK_KP_8: return Input::EDIT_UP;
	case SDLK_PAGEUP: case SDLK_KP_9: return Input::EDIT_PAGE_UP;
	case SDLK_DELETE: case SDLK_KP_PERIOD: return Input::EDIT_DELETE;
	default: return 0;
	}
}

unsigned char ControlCharacterForKey(SDL_Keycode key, bool controlHeld)
{
	// With control held, C gives 'c' - 'a' + 1 = 3, and M gives 13, the same as Return.
	if (controlHeld && key >= SDLK_a && key <= SDLK_z)
		return static_cast<unsigned char>(key - SDLK_a + 1);

	switch (key) {
	case SDLK_RETURN: case SDLK_KP_ENTER: return '\r';
	case SDLK_BACKSPACE: return '\b';
	case SDLK_TAB: return '\t';
	case SDLK_ESCAPE: return 27;
	case SDLK_DELETE: return 127;
	default: return 0;
	}
}

} // namespace KeyMap
