/*
 * Holds a slot for every player with its mode, rows and two backdrops, and passes each step,
 * button press and view to the handler registered for the slot's mode. Open empties the handler
 * table, so handlers are registered after it, and MountainInit later loads the pointer icons. The
 * three-argument SetMode is where a slot's mode changes once the UI is open; the two-argument one
 * decides which players it is applied to. Handlers fill rows and titles through functions that act
 * on the current player, so that index is set before a handler's Open, Close, Update, Render or
 * Action runs.
 */
#include "ui/ui.h"

#include "core/config.h"
#include "core/error.h"
#include "core/multiplayer.h"
#include "core/scripthost.h"
#include "render/imageoverlay.h"
#include "render/overlayhost.h"
#include "render/text.h"
#include "render/texture.h"
#include "ui/uikeys.h"
#include "ui/uirows.h"
#include "ui/uitextures.h"
#include "zododiv/zododiv.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <strings.h>

namespace UI {
namespace {

constexpr const char* MENU_BACKDROP = "hud-menu.ggm";
constexpr const char* STATUS_BACKDROP = "player_status.ggm";
constexpr const char* LIST_CURSOR = "cursor.psd";
constexpr const char* ICON_NAMES[CURSOR_TYPE_COUNT] = {"arrow-cursor.psd", "cross-cursor.psd", "mapcursor.psd",
	"dropmarker.psd"};
constexpr int HANG = 1;
// Beside the menu title: where the rows start while the menu backdrop shows.
constexpr int MENU_ROWS_X = 358;
constexpr int MENU_ROWS_Y = 75;
constexpr int ROW_GAP = 6;
// Upper bound of a slot's DeltaTicks. A slot that is never rendered never has its count reset, and
// without the bound the sum would grow until it overflowed.
constexpr int MAX_PENDING_TICKS = 3600 * 1000;
constexpr const char* MORE = "<more>";

// Indexed by Mode, so the order must follow the enum exactly: ModeFromName turns a position here
// straight into a mode.
const char* const MODE_NAMES[MODECOUNT] = {"NONE", "ATTRACT", "PLAYERQUERY", "PLAYERNAME", "PLAYERSELECT", "MAINMENU",
	"SELECTMOUNTAIN", "SELECTRUN", "SHOWRUNINFO", "RUNFLYOVER", "COUNTDOWN", "RESUME", "PLAYING", "SHOWCRASH",
	"CRASHQUERY", "SHOWREWIND", "SHOWFINISH", "FINISHTOTAL", "FINISHQUERY", "QUITQUERY", "OPTIONS", "DISPLAYOPTIONS",
	"SOUNDOPTIONS", "CONTROLOPTIONS", "WEATHEROPTIONS", "CREDITS", "HELP", "HELIDROP", "RIDELIFT", "CAMERA", "PLAYBACK",
	"RECORDINGSELECT", "RECORDINGNAME", "PERFTEST", "MULTIPLAYERQUERY", "WAITING_FOR_OTHERS"};

struct PlayerUI {
	Mode CurrentMode = NONE;
	MenuRows Rows;
	// Each slot has its own movie, because titles and captions differ by player. Null when the
	// host cannot load movies; otherwise a reference that Release gives back.
	GG_Player* MenuBackdrop = nullptr;
	GG_Player* StatusBackdrop = nullptr;
	bool ShowMenuBackdrop = false;
	bool ShowStatusBackdrop = false;
	int DeltaTicks = 0; // since the backdrops were last drawn
};

bool Opened = false;
// Not owned: Close leaves the handlers alone and Open only forgets them.
ModeHandler* Handlers[MODECOUNT] = {};
PlayerUI Players[MAX_PLAYERS];
Render::Texture* ListCursor = nullptr;
Render::Texture* Icons[CURSOR_TYPE_COUNT] = {};

Render::Texture* LoadRenderTexture(const char* file, bool mipmap)
{
	return Render::NewTexture(file, true, mipmap, false, false);
}
const TextureSource RENDER_TEXTURES = {&LoadRenderTexture, &Render::DeleteTexture};
// Load and Delete both go through whichever source is set at that moment, so a texture is returned
// to the source that made it only if the source is not switched while textures are held.
const TextureSource* Textures = &RENDER_TEXTURES;

bool ValidMode(int mode)
{
	return mode >= 0 && mode < MODECOUNT;
}

bool ValidPlayer(int player)
{
	return player >= 0 && player < MAX_PLAYERS;
}

// An index outside the slots falls back to 0, so Current() can always return a reference.
int CurrentIndex()
{
	const int p = MultiPlayer::CurrentPlayerIndex();
	return ValidPlayer(p) ? p : 0;
}

// The clamp keeps loops over local players inside Players and running at least once: a reported 0
// counts as 1, a reported 6 as 4.
int LocalPlayers()
{
	return std::clamp(MultiPlayer::NumberOfLocalPlayers(), 1, MAX_PLAYERS);
}

PlayerUI& Current()
{
	return Players[CurrentIndex()];
}

// The player is current for the life of the object; the one before is restored.
class ActingFor {
public:
	explicit ActingFor(int player) : Previous(MultiPlayer::CurrentPlayerIndex())
	{
		MultiPlayer::SetCurrentPlayerIndex(player);
	}
	~ActingFor() { MultiPlayer::SetCurrentPlayerIndex(Previous); }
	ActingFor(const ActingFor&) = delete;
	ActingFor& operator=(const ActingFor&) = delete;

private:
	int Previous;
};

// Takes the pointer by reference to null it, so a second release does nothing. Open relies on this
// when it calls Close first.
void Release(GG_Player*& player)
{
	if (player) player->unRef();
	player = nullptr;
}

// Only hides the backdrops. The movies stay loaded for the next screen that sets a title or a
// name.
void ClearPlayer(PlayerUI& p)
{
	p.Rows.Clear();
	p.ShowMenuBackdrop = false;
	p.ShowStatusBackdrop = false;
}

// Sets an actor's text in the backdrop's movie and shows the movie from its start.
void SetBackdropText(GG_Player* backdrop, int actor, const char* text)
{
	if (!backdrop) return;
	if (GG_Movie* movie = backdrop->getMovie()) movie->setActorText(actor, text ? text : "");
	backdrop->setTime(0);
}

void SetCaption(int player, const char* caption)
{
	if (GG_Player* backdrop = Players[player].StatusBackdrop) {
		if (GG_Movie* movie = backdrop->getMovie()) movie->setActorText(ACTOR_PLAYER_CAPTION, caption);
	}
}

bool OtherLocalPlayerIn(Mode mode, int player)
{
	for (int i = 0; i < LocalPlayers(); i++) {
		if (i != player && Players[i].CurrentMode == mode) return true;
	}
	return false;
}

bool AllLocalPlayersIn(Mode mode)
{
	for (int i = 0; i < LocalPlayers(); i++) {
		if (Players[i].CurrentMode != mode) return false;
	}
	return true;
}

void SetAllLocalPlayers(Mode mode, int ticks)
{
	for (int i = 0; i < LocalPlayers(); i++) SetMode(mode, ticks, i);
}

GG_Player* LoadBackdrop(const char* name)
{
	const OverlayHost& host = Overlay::GetHost();
	if (!host.LoadMovie) return nullptr;
	GG_Player* player = host.LoadMovie(name);
	if (player) player->setPlayMode(HANG);
	return player;
}

void PlayBackdrop(GG_Player* backdrop, int ticks)
{
	if (!backdrop) return;
	Overlay::GUIDrawing drawing;
	backdrop->play(ticks);
}

void DrawRows(PlayerUI& p)
{
	MenuRows& rows = p.Rows;
	if (rows.Count() == 0) return;
	if (!ListCursor) ListCursor = Textures->Load(LIST_CURSOR, false);
	rows.ScrollToCursor();

	const int pitch = Text::GetFontHeight(Text::FONT_MENUS) + ROW_GAP;
	const int x = p.ShowMenuBackdrop ? MENU_ROWS_X : (Overlay::SCREEN_WIDTH - rows.MaxWidth()) / 2;
	// Centred on the number of rows set, not on the lines Layout returns. GetRowY repeats this
	// formula for screens that draw beside the rows, so the two must change together.
	int y = p.ShowMenuBackdrop ? MENU_ROWS_Y : (Overlay::SCREEN_HEIGHT - rows.Count() * pitch) / 2;
	MenuRows::Line lines[MAX_ELEMENTS];
	const int count = rows.Layout(lines);
	// y advances in the loop header, so a "<more>" line, which leaves the body early, still takes
	// up its full line.
	for (int l = 0; l < count; l++, y += pitch) {
		if (lines[l].IsMore()) {
			Text::DrawString(x, y, Text::FONT_MENUS, Text::ALIGN_LEFT, MORE, GREY);
			continue;
		}
		const int i = lines[l].Row;
		const MenuRows::Row& row = rows.Get(i);
		if (ListCursor && i == rows.Cursor() && row.Selectable) {
			const int w = ListCursor->GetWidth(), h = ListCursor->GetHeight();
			const int baseline = Text::GetFontBaseline(Text::FONT_MENUS);
			// The icon ends 2 units left of the text and is centred half a baseline above y: with
			// a baseline of 20 and an icon 16 high it covers y - 18 to y - 2.
			ImageOverlay::Draw(x - w - 2, y - baseline / 2 - h / 2, w, h, ListCursor, 0, 0, WHITE, 1.0f);
		}
		// The shadow goes first so that the text is drawn over it.
		Text::DrawString(x - 2, y + 2, Text::FONT_MENUS, Text::ALIGN_LEFT, row.Text, SHADOW);
		Text::DrawString(x, y, Text::FONT_MENUS, Text::ALIGN_LEFT, row.Text, row.Color);
	}
}

int ShowFinish_lua(lua_State*)
{
	// A script can end a run, not interrupt a menu or a replay.
	if (GetMode() != PLAYING) return 0;
	const OverlayHost& host = Overlay::GetHost();
	SetMode(SHOWFINISH, host.CurrentTicks ? host.CurrentTicks() : 0);
	return 0;
}

} // namespace

void ModeHandler::Render(const ViewState&)
{
}

void SetTextureSource(const TextureSource* source)
{
	Textures = source ? source : &RENDER_TEXTURES;
}

void Open()
{
	// Gives back what an earlier Open loaded; the loop below would otherwise overwrite those
	// pointers and lose the references.
	Close();
	std::fill(std::begin(Handlers), std::end(Handlers), nullptr);
	for (PlayerUI& p : Players) {
		p.CurrentMode = NONE;
		ClearPlayer(p);
		p.DeltaTicks = 0;
	}
	try {
		for (PlayerUI& p : Players) {
			p.MenuBackdrop = LoadBackdrop(MENU_BACKDROP);
			p.StatusBackdrop = LoadBackdrop(STATUS_BACKDROP);
		}
	} catch (...) {
		// Half a set of backdrops would leave the other players without theirs.
		Close();
		throw;
	}
	Script::Register("ui_show_finish", &ShowFinish_lua);
	// Set last, so after a failed load Update and Render still do nothing.
	Opened = true;
}

void Close()
{
	for (PlayerUI& p : Players) {
		Release(p.MenuBackdrop);
		Release(p.StatusBackdrop);
	}
	if (ListCursor) Textures->Delete(ListCursor);
	ListCursor = nullptr;
	// The icons belong to the GL context, which may not outlive the UI.
	for (Render::Texture*& icon : Icons) {
		if (icon) Textures->Delete(icon);
		icon = nullptr;
	}
	Opened = false;
}

bool IsOpen()
{
	return Opened;
}

void MountainInit()
{
	for (ModeHandler* handler : Handlers) {
		if (handler) handler->MountainInit();
	}
	for (int i = 0; i < CURSOR_TYPE_COUNT; i++) {
		// Icons survive a change of mountain and are loaded only where missing. If one load
		// throws, the next call carries on with those still null.
		if (!Icons[i]) Icons[i] = Textures->Load(ICON_NAMES[i], true);
	}
}

void MountainClear()
{
	for (ModeHandler* handler : Handlers) {
		if (handler) handler->MountainClear();
	}
}

void RegisterModeHandler(Mode mode, ModeHandler* handler)
{
	if (!ValidMode(mode)) throw Error::Format("UI::RegisterModeHandler(): no mode '%d'.", static_cast<int>(mode));
	// A null handler also counts as different here, so a taken mode cannot be cleared this way;
	// only Open empties the table.
	if (Handlers[mode] && Handlers[mode] != handler) {
		throw Error::Format(
			"UI::RegisterModeHandler(): attempt made to register more than one handler for mode '%d'.",
			static_cast<int>(mode));
	}
	Handlers[mode] = handler;
}

ModeHandler* GetHandler(Mode mode)
{
	return ValidMode(mode) ? Handlers[mode] : nullptr;
}

Mode GetMode()
{
	return Current().CurrentMode;
}

Mode GetMode(int player)
{
	return ValidPlayer(player) ? Players[player].CurrentMode : NONE;
}

void SetMode(Mode mode, int ticks, int player)
{
	if (!ValidMode(mode) || !ValidPlayer(player)) return;
	PlayerUI& p = Players[player];
	if (p.CurrentMode == mode) return;
	// Clicks meant for the screen being left must not reach the next one.
	if (const auto clear = Overlay::GetHost().ClearMouseEvents) clear();
	// Both handlers are picked before anything changes, while CurrentMode still names the screen
	// being left.
	ModeHandler* const leaving = Handlers[p.CurrentMode];
	ModeHandler* const entering = Handlers[mode];
	ActingFor acting(player);
	// A screen another local player still uses stays open; the flyover keeps per-player
	// movies and is closed for each player that leaves it.
	if (leaving && (p.CurrentMode == RUNFLYOVER || !OtherLocalPlayerIn(p.CurrentMode, player))) leaving->Close();
	// The mode changes and the rows are wiped before Open runs: Open can then fill its rows
	// without losing them, and GetMode already gives the new mode if Open itself switches on.
	p.CurrentMode = mode;
	ClearPlayer(p);
	FadeMusicFor(mode);
	if (entering) entering->Open(ticks);
}

void SetMode(Mode mode, int ticks)
{
	const int p = CurrentIndex();
	switch (mode) {
	case PLAYING:
	case COUNTDOWN:
		// Players already in the mode are passed over by the three-argument SetMode, so their
		// screens are not opened again.
		SetAllLocalPlayers(mode, ticks);
		break;
	case WAITING_FOR_OTHERS:
		SetMode(mode, ticks, p);
		// With two local players, the first to arrive stays waiting and the second sends both to
		// COUNTDOWN. A single local player passes through WAITING_FOR_OTHERS to COUNTDOWN within
		// this one call.
		if (AllLocalPlayersIn(WAITING_FOR_OTHERS)) SetAllLocalPlayers(COUNTDOWN, ticks);
		break;
	case RUNFLYOVER:
		for (int i = 0; i < LocalPlayers(); i++) {
			if (i != p && Players[i].CurrentMode == MAINMENU) SetMode(RUNFLYOVER, ticks, i);
		}
		SetMode(RUNFLYOVER, ticks, p);
		break;
	case MAINMENU: {
		const bool othersOnTheirWay = OtherLocalPlayerIn(WAITING_FOR_OTHERS, p) || OtherLocalPlayerIn(RUNFLYOVER, p)
			|| OtherLocalPlayerIn(SHOWRUNINFO, p);
		SetMode(othersOnTheirWay ? RUNFLYOVER : MAINMENU, ticks, p);
		break;
	}
	default:
		SetMode(mode, ticks, p);
		break;
	}
}

Mode StartingMode()
{
	if (Config::GetBool("PerfTest")) return PERFTEST;
	if (Config::GetBool("Camera")) return CAMERA;
	const Mode chosen = ModeFromName(Config::Get("StartMode"));
	// Never yields NONE, so a slot started by Update is not started again on the next step.
	return chosen != NONE ? chosen : ATTRACT;
}

Mode ModeFromName(const char* name)
{
	if (!name || !name[0]) return NONE;
	char* end = nullptr;
	const long number = std::strtol(name, &end, 10);
	// Reached with nothing left over only when the whole name is a number: "26" gives HELP, while
	// "0" and "36" give NONE. The range is checked on the long, before the cast. "26x" goes on to
	// the names and matches none.
	if (*end == 0) return number > NONE && number < MODECOUNT ? static_cast<Mode>(number) : NONE;
	for (int i = 1; i < MODECOUNT; i++) {
		if (strcasecmp(name, MODE_NAMES[i]) == 0) return static_cast<Mode>(i);
	}
	return NONE;
}

const char* ModeName(Mode mode)
{
	return ValidMode(mode) ? MODE_NAMES[mode] : "?";
}

void Update(const UpdateState& state)
{
	if (!Opened) return;
	for (PlayerUI& p : Players) p.DeltaTicks = std::min(p.DeltaTicks + std::max(state.DeltaTicks, 0), MAX_PENDING_TICKS);
	// Covers every slot, not only the local players, so a slot that comes into use later already
	// has a mode.
	for (int slot = 0; slot < MAX_PLAYERS; slot++) {
		if (Players[slot].CurrentMode == NONE) SetMode(StartingMode(), state.Ticks, slot);
	}
	const int local = LocalPlayers();
	for (int i = 0; i < local; i++) {
		// Set outright rather than through ActingFor, so the last local player is still current
		// when Update returns.
		MultiPlayer::SetCurrentPlayerIndex(i);
		if (ModeHandler* handler = Handlers[Players[i].CurrentMode]) handler->Update(state);
	}

	const Input::StepEvents& events = state.Events;
	for (int e = 0; e < std::min(events.PressCount, Input::StepEvents::MAX_PRESSES); e++) {
		const int button = events.Presses[e];
		// All cursors move before any action is sent, so an action from the same press sees the
		// new row.
		for (int s = 0; s < local; s++) {
			if (Keys::IsUp(s, button)) Players[s].Rows.MoveUp();
			else if (Keys::IsDown(s, button)) Players[s].Rows.MoveDown();
		}
		for (int s = 0; s < local; s++) {
			MultiPlayer::SetCurrentPlayerIndex(s);
			ActionCode code;
			// Looked up afresh for each press and player, because an earlier action may have
			// switched this player's mode too, as a change to PLAYING does.
			ModeHandler* handler = Handlers[Players[s].CurrentMode];
			if (handler && Keys::ActionOf(s, button, &code)) handler->Action(Players[s].Rows.Cursor(), code, state.Ticks);
		}
	}
}

void Render(const ViewState& view, int player)
{
	if (!Opened || !ValidPlayer(player)) return;
	PlayerUI& p = Players[player];
	if (p.ShowMenuBackdrop) PlayBackdrop(p.MenuBackdrop, p.DeltaTicks);
	if (p.ShowStatusBackdrop) PlayBackdrop(p.StatusBackdrop, p.DeltaTicks);
	// Reset after both backdrops have used the same ticks, and also when neither is shown, so one
	// that appears later does not jump ahead by the time it was hidden.
	p.DeltaTicks = 0;
	{
		ActingFor acting(player);
		if (ModeHandler* handler = Handlers[p.CurrentMode]) handler->Render(view);
	}
	DrawRows(p);
}

void ClearElements()
{
	ClearPlayer(Current());
}

void SetElement(int row, const ElementData& data)
{
	if (row < 0 || row >= MAX_ELEMENTS) return;
	char text[MAX_ELEMENT_TEXT + 1];
	std::snprintf(text, sizeof text, "%s", data.Text ? data.Text : "");
	// Measures the cut copy, so the width used for centring is that of the text actually drawn.
	Current().Rows.Set(row, text, data.Selectable, data.Color, Text::GetWidth(Text::FONT_MENUS, text));
}

void SetCursor(int row)
{
	Current().Rows.SetCursor(row);
}

int GetCursor()
{
	return Current().Rows.Cursor();
}

int GetElementCount()
{
	return Current().Rows.Count();
}

void SetListRange(int start, int entries, int showLines)
{
	Current().Rows.SetListRange(start, entries, showLines);
}

void SetMenuTitle(const char* title)
{
	PlayerUI& p = Current();
	// Also moves the rows beside the title in DrawRows. SetMode clears the flag on entry, so a
	// screen sets its title in Open or later.
	p.ShowMenuBackdrop = true;
	SetBackdropText(p.MenuBackdrop, ACTOR_MENU_TITLE, title);
}

float GetRowY(int row)
{
	const int pitch = Text::GetFontHeight(Text::FONT_MENUS) + ROW_GAP;
	// Depends on the current row count, so call it once all rows are set. With a screen height of
	// 480, a pitch of 26 and 4 rows, the list starts at 188 and row 2 is at 240.
	return static_cast<float>((Overlay::SCREEN_HEIGHT - Current().Rows.Count() * pitch) / 2 + row * pitch);
}

void SetPlayerName(const char* name)
{
	const int player = CurrentIndex();
	PlayerUI& p = Players[player];
	p.ShowStatusBackdrop = true;
	SetBackdropText(p.StatusBackdrop, ACTOR_PLAYER_NAME, name);
	if (LocalPlayers() == 1) {
		SetCaption(0, String("player_caption", "Player:").c_str());
		return;
	}
	char caption[16];
	// Slot 0 may still carry the caption from when it was the only local player, so it is renamed
	// whichever player is being set.
	SetCaption(0, "Player 1:");
	std::snprintf(caption, sizeof caption, "Player %d:", player + 1);
	SetCaption(player, caption);
}

void SetMountainName(const char* name)
{
	const std::string caption = String("mountain_caption", "Mountain:");
	for (PlayerUI& p : Players) {
		p.ShowStatusBackdrop = true;
		SetBackdropText(p.StatusBackdrop, ACTOR_MOUNTAIN_NAME, name);
		if (p.StatusBackdrop && p.StatusBackdrop->getMovie()) {
			p.StatusBackdrop->getMovie()->setActorText(ACTOR_MOUNTAIN_CAPTION, caption.c_str());
		}
	}
}

std::string String(const char* id, const char* fallback)
{
	const char* language = Config::IsOpen() && id ? Config::Get("Language") : nullptr;
	if (language) {
		char key[1000];
		// For language "de" and id "back" the key is "text.de.ui.back". snprintf returns the
		// length the full key needs, so a result of 1000 or more means it was cut.
		const int length = std::snprintf(key, sizeof key, "text.%s.ui.%s", language, id);
		// A name that does not fit names no text.
		if (length > 0 && static_cast<size_t>(length) < sizeof key) {
			if (const char* found = Config::Get(key)) return found;
		}
	}
	return fallback ? fallback : "";
}

const char* String(char* out, size_t size, const char* id, const char* fallback)
{
	if (!out || size == 0) return out;
	std::snprintf(out, size, "%s", String(id, fallback).c_str());
	return out;
}

void DrawCursor(float x, float y, CursorType type)
{
	Render::Texture* icon = Icons[type >= 0 && type < CURSOR_TYPE_COUNT ? type : CURSOR_ARROW];
	if (!icon) return;
	const int w = icon->GetWidth(), h = icon->GetHeight();
	// Half sizes are whole numbers: an icon 33 wide at x = 100 starts at 84.
	ImageOverlay::Draw(static_cast<int>(x - static_cast<float>(w / 2)), static_cast<int>(y - static_cast<float>(h / 2)), w,
		h, icon, 0, 0, WHITE, 1.0f);
}

} // namespace UI
