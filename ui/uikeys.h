#pragma once

#include "ui/ui.h"

// The key cluster of each local player slot: which button ids move its cursor and
// which reach its screen as actions. SPACE and SHIFT (joystick buttons 2 and 1) move
// every player's cursor; players 2 to 4 confirm with their left and right keys.
namespace UI::Keys {

bool IsUp(int slot, int button);
bool IsDown(int slot, int button);
// False when the button is no action of the slot's cluster.
bool ActionOf(int slot, int button, ActionCode* code);

} // namespace UI::Keys
