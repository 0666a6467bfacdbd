/*
 * Fills a scrolling list with the key table each time a player enters HELP, and goes back to the
 * main menu on cancel or from the row below the list. The screen keeps no state of its own: rows
 * and cursor belong to the current player's slot, so one instance serves all players.
 */
#include "ui/uihelp.h"

#include "game/game.h"
#include "ui/ui.h"

#include <cstdio>
#include <string>

namespace {

// Id is looked up as a localised text; Text is shown when there is none.
struct KeyRow {
	const char* Id;
	const char* Text;
};

// One row per key or group of keys: what it does, then the keys. Short enough to
// stay inside the menu panel.
const KeyRow KEY_ROWS[] = {
	{"help_steer", "Steer, lean: arrow keys"},
	{"help_jump", "Jump: hold, release Ctrl"},
	{"help_tricks", "Tricks: Shift, Space, Alt"},
	{"help_menus", "Menus: arrows, Enter, Esc"},
	{"help_player2", "Player 2: E D S F"},
	{"help_player3", "Player 3: I K J L"},
	{"help_player4", "Player 4: G B V N"},
	{"help_vcr_files", "VCR: F5 load, F6 save"},
	{"help_vcr_play", "VCR: F9 play, F10 slow"},
	{"help_vcr_wind", "VCR: hold F8, F12 to wind"},
	{"help_console", "Console: ` (backquote)"},
	{"help_snow", "Snowfall: Ctrl+F5"},
};
constexpr int LIST_START = 0;
constexpr int LIST_LINES = 8;
constexpr int KEY_ROW_COUNT = static_cast<int>(sizeof KEY_ROWS / sizeof KEY_ROWS[0]);
// With 12 key rows at 0 to 11 this is row 13, outside the scrolling range; row 12 is never set.
constexpr int BACK_ROW = KEY_ROW_COUNT + 1;

class HelpScreen : public UI::ModeHandler {
public:
	void Open(int) override
	{
		UI::SetMenuTitle(UI::String("help_menu", "HELP").c_str());
		UI::SetPlayerName("---");
		const char* mountain = Game::GetCurrentMountain();
		UI::SetMountainName(mountain ? mountain : "---");
		UI::SetListRange(LIST_START, KEY_ROW_COUNT, LIST_LINES);
		for (int i = 0; i < KEY_ROW_COUNT; i++) {
			const std::string text = UI::String(KEY_ROWS[i].Id, KEY_ROWS[i].Text);
			UI::SetElement(LIST_START + i, {text.c_str(), true, UI::WHITE});
		}
		const std::string back = UI::String("back", "Back");
		UI::SetElement(BACK_ROW, {back.c_str(), true, UI::WHITE});
		UI::SetCursor(LIST_START);
	}
	void Close() override {}
	void Update(const UpdateState&) override {}
	void Action(int cursor, UI::ActionCode code, int ticks) override
	{
		// Other actions on a key row do nothing.
		if (code == UI::ACTION_CANCEL || cursor == BACK_ROW) UI::SetMode(UI::MAINMENU, ticks);
	}
};

HelpScreen Screen;

} // namespace

void InitHelpScreen::Init()
{
	UI::RegisterModeHandler(UI::HELP, &Screen);
}
