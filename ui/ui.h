#pragma once

#include "core/updatestate.h"

#include <cstddef>
#include <string>

struct ViewState;

// The UI mode machine: each local player is always in exactly one mode (attract loop,
// a menu, the countdown, the ride, the VCR ...), and each mode has one handler object
// (a screen) that serves every player in it. UI keeps every player's mode, switches
// modes, turns the step's button presses into cursor moves and actions, and draws the
// generic parts of a screen: the menu backdrop with its title, the player and mountain
// status backdrop, and a vertical list of rows with a cursor and scrolling.
//
// Everything "for the current player" acts for MultiPlayer::CurrentPlayerIndex();
// UI makes each player current before calling its handler. Main thread only.
namespace UI {

enum Mode : int {
	NONE = 0,
	ATTRACT = 1,
	PLAYERQUERY = 2,
	PLAYERNAME = 3,
	PLAYERSELECT = 4,
	MAINMENU = 5,
	SELECTMOUNTAIN = 6,
	SELECTRUN = 7,
	SHOWRUNINFO = 8,
	RUNFLYOVER = 9,
	COUNTDOWN = 10,
	RESUME = 11,
	PLAYING = 12,
	SHOWCRASH = 13,
	CRASHQUERY = 14,
	SHOWREWIND = 15,
	SHOWFINISH = 16,
	FINISHTOTAL = 17,
	FINISHQUERY = 18,
	QUITQUERY = 19,
	OPTIONS = 20,
	DISPLAYOPTIONS = 21,
	SOUNDOPTIONS = 22,
	CONTROLOPTIONS = 23,
	WEATHEROPTIONS = 24,
	CREDITS = 25,
	HELP = 26,
	HELIDROP = 27,
	RIDELIFT = 28,
	CAMERA = 29,
	PLAYBACK = 30,
	RECORDINGSELECT = 31,
	RECORDINGNAME = 32,
	PERFTEST = 33,
	MULTIPLAYERQUERY = 34,
	WAITING_FOR_OTHERS = 35,
	MODECOUNT = 36
};

// What the player asked of the current screen. Most screens take every code but
// ACTION_CANCEL as "activate the row under the cursor".
enum ActionCode : int { ACTION_SELECT = 0, ACTION_LEFT = 1, ACTION_RIGHT = 2, ACTION_CANCEL = 3 };

enum CursorType : int { CURSOR_ARROW = 0, CURSOR_CROSS = 1, CURSOR_MAP = 2, CURSOR_DROP_MARKER = 3 };
constexpr int CURSOR_TYPE_COUNT = 4;

constexpr int MAX_PLAYERS = 4;
constexpr int MAX_ELEMENTS = 100;
constexpr int MAX_ELEMENT_TEXT = 59; // characters of a row's text; longer texts are cut
constexpr int DEFAULT_LIST_LINES = 10;
constexpr unsigned WHITE = 0xFFFFFFFF;
constexpr unsigned GREY = 0xFF808080;   // a greyed row, and the "<more>" lines
constexpr unsigned HIGHLIGHT = 0xFFC05050; // the current choice in a list
constexpr unsigned SHADOW = 0x60202020;    // the shadow under every row's text

// Application IDs of the backdrop movies' actors (assets/gui/ui_ids.h).
constexpr int ACTOR_MENU_TITLE = 600;
constexpr int ACTOR_PLAYER_NAME = 601;
constexpr int ACTOR_MOUNTAIN_NAME = 602;
constexpr int ACTOR_PLAYER_CAPTION = 603;
constexpr int ACTOR_MOUNTAIN_CAPTION = 604;

// A screen. One static instance per mode serves every local player: which player it
// acts for is the current player.
class ModeHandler {
public:
	virtual ~ModeHandler() = default;
	// The current player has just entered the mode, at the step's ticks.
	virtual void Open(int ticks) = 0;
	// The current player is leaving the mode (and no other local player is in it).
	virtual void Close() = 0;
	// After a mountain has been loaded / before it is cleared.
	virtual void MountainInit() {}
	virtual void MountainClear() {}
	// Once per step for each local player in this mode.
	virtual void Update(const UpdateState& state) = 0;
	// The screen's own parts of the current player's view, before the rows.
	virtual void Render(const ViewState& view);
	// cursor: the row the player's cursor is on.
	virtual void Action(int cursor, ActionCode code, int ticks) = 0;
};

// One row, as a screen describes it.
struct ElementData {
	const char* Text = "";
	bool Selectable = true;
	unsigned Color = WHITE;
};

// Every player in NONE, no handler registered; loads the backdrop movies of every
// player slot ("hud-menu.ggm", "player_status.ggm", play mode HANG) when there is a
// GUI, and registers "ui_show_finish". A missing movie throws the loader's Error.
void Open();
// Releases the backdrops and the list cursor texture.
void Close();
bool IsOpen();
// Every registered handler's MountainInit (in mode order), then the pointer icons are
// loaded (a missing image throws Render::NewTextureError).
void MountainInit();
void MountainClear();

// A second, different handler for one mode throws Error; the same one again is fine.
void RegisterModeHandler(Mode mode, ModeHandler* handler);
ModeHandler* GetHandler(Mode mode);

Mode GetMode();
Mode GetMode(int player);
// Switches the current player, with the rules of several local players:
// PLAYING and COUNTDOWN switch every local player; WAITING_FOR_OTHERS switches every
// local player to COUNTDOWN once all are waiting; RUNFLYOVER takes the other players
// in MAINMENU along; MAINMENU becomes RUNFLYOVER while another player is on the way
// to a run (WAITING_FOR_OTHERS, RUNFLYOVER, SHOWRUNINFO).
void SetMode(Mode mode, int ticks);
// Switches one player slot: the old handler is closed unless another local player
// still uses it (RUNFLYOVER is always closed), the slot's rows, cursor, list and
// backdrop flags are wiped, and the new handler is opened. The player is current
// around the handler's Close and Open. Switching to the mode the slot is in does
// nothing.
void SetMode(Mode mode, int ticks, int player);

// Per step: every slot still in NONE enters the starting mode; each local player's
// handler updates; then each button press moves cursors and reaches the handlers as
// actions through the player's key cluster.
void Update(const UpdateState& state);
// Per view: the player's backdrops, its handler's Render, then its rows and cursor
// (queued on the overlay).
void Render(const ViewState& view, int player);

// The starting mode: PERFTEST when "PerfTest" is set, CAMERA when "Camera" is, else
// the mode named by "StartMode" (a mode's name such as "HELP", or its number), else
// ATTRACT.
Mode StartingMode();
// NONE for a name that is not a mode's.
Mode ModeFromName(const char* name);
const char* ModeName(Mode mode);

// Rows of the current player.
void ClearElements();
// Rows outside 0 ... MAX_ELEMENTS - 1 are ignored.
void SetElement(int row, const ElementData& data);
// The cursor onto row (clamped), or forward to the next selectable row, wrapping.
void SetCursor(int row);
int GetCursor();
int GetElementCount();
// A scrolling list: rows start ... start + entries - 1 shown in a window of showLines
// lines (at least 3: a "<more>" line each side of the cursor's row).
void SetListRange(int start, int entries, int showLines);
// The menu backdrop with this title; the rows then stand beside it.
void SetMenuTitle(const char* title);
// The y of a row of a list without menu title (for screens drawing extra columns).
float GetRowY(int row);
// The status backdrop with the current player's name / every player's mountain.
void SetPlayerName(const char* name);
void SetMountainName(const char* name);

// The localised text of an id: configuration value "text.<Language>.ui.<id>", else
// the fallback. Copied into out (size bytes, always terminated); returns out.
const char* String(char* out, size_t size, const char* id, const char* fallback);
std::string String(const char* id, const char* fallback);

// The music level a screen asks for as a player enters it (SetMode calls it): up for
// the countdown, the ride and the sound options (where the player hears what he sets);
// down under the menus and the screens that break into a run; any other screen leaves
// it as it is. Quitting fades it out (the quit screen's own call).
void FadeMusicFor(Mode mode);
// The caption of the music track that has just started, bottom left of the overlay
// screen in font 0 over its shadow, queued on the current view's overlay.
void RenderMusicCaption();

// The pointer icon centred on (x, y) of the overlay screen; an unknown type draws the
// arrow. Nothing before the icons are loaded (MountainInit).
void DrawCursor(float x, float y, CursorType type);

} // namespace UI
