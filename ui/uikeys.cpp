/*
 * Decides what a button means in the menus for one player slot, by lookup in a constant table
 * indexed by slot. Moving and acting are asked separately: ActionOf answers false for the up and
 * down buttons, so a caller has to try IsUp and IsDown too.
 */
#include "ui/uikeys.h"

#include "core/inputstate.h"

namespace UI::Keys {
namespace {

constexpr int NO_KEY = -1;

struct Cluster {
	int Up[2];
	int Down[2];
	int Left;
	int Right;
	int Select[2];
	int Cancel[2];
};

using namespace Input;
const Cluster CLUSTERS[MAX_PLAYERS] = {
	{{UP, SPACE}, {DOWN, SHIFT}, LEFT, RIGHT, {ENTER, CONTROL}, {ESCAPE, ALT}},
	{{KEY_E, SPACE}, {KEY_D, SHIFT}, KEY_S, KEY_F, {NO_KEY, NO_KEY}, {NO_KEY, NO_KEY}},
	{{KEY_I, SPACE}, {KEY_K, SHIFT}, KEY_J, KEY_L, {NO_KEY, NO_KEY}, {NO_KEY, NO_KEY}},
	{{KEY_G, SPACE}, {KEY_B, SHIFT}, KEY_V, KEY_N, {NO_KEY, NO_KEY}, {NO_KEY, NO_KEY}},
};

bool Either(const int (&keys)[2], int button)
{
	// NO_KEY also fills the table's empty places, so it is refused first: slot 1 has Select {-1,
	// -1}, and button -1 would otherwise match it.
	return button != NO_KEY && (keys[0] == button || keys[1] == button);
}

bool ValidSlot(int slot)
{
	return slot >= 0 && slot < MAX_PLAYERS;
}

} // namespace

bool IsUp(int slot, int button)
{
	return ValidSlot(slot) && Either(CLUSTERS[slot].Up, button);
}

bool IsDown(int slot, int button)
{
	return ValidSlot(slot) && Either(CLUSTERS[slot].Down, button);
}

// Writes *code only when it returns true.
bool ActionOf(int slot, int button, ActionCode* code)
{
	if (!ValidSlot(slot) || button == NO_KEY) return false;
	const Cluster& keys = CLUSTERS[slot];
	if (button == keys.Left) *code = ACTION_LEFT;
	else if (button == keys.Right) *code = ACTION_RIGHT;
	else if (Either(keys.Select, button)) *code = ACTION_SELECT;
	else if (Either(keys.Cancel, button)) *code = ACTION_CANCEL;
	else return false;
	return true;
}

} // namespace UI::Keys
