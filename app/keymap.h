#pragma once

#include <SDL2/SDL_keycode.h>

// The fixed key assignment: which SDL key drives which button, which editing code a
// key types into the key-input buffer, and which control character a key types
// where SDL sends no text for it. Pure functions, so they test without a window.
namespace KeyMap {

// Input::ButtonID of the key, or -1 when the key drives no button.
int ButtonForKey(SDL_Keycode key);

// Editing code (Input::EditCode) the key types on a press, or 0 for none.
unsigned char EditCodeForKey(SDL_Keycode key);

// Control character (1-31, 127) the key types on a press, or 0 for none. SDL sends
// text input only for printable characters; these complete the character stream
// the console expects: return 13, backspace 8, tab 9, escape 27, delete 127 and,
// with a control key held, the letters as 1-26.
unsigned char ControlCharacterForKey(SDL_Keycode key, bool controlHeld);

} // namespace KeyMap
