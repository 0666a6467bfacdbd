// The UI mode framework without a window: mode switches with their multi-player rules
// and the handlers' calls, the starting mode, each slot's key cluster, the backdrops'
// texts, the rows as drawn on the overlay, localised texts and "ui_show_finish".

#include "core/config.h"
#include "core/scripthost.h"
#include "render/imageoverlay.h"
#include "render/text.h"
#include "support/uifixture.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace UI;

// Each case puts the slots into their modes, makes one switch, then compares the modes and the
// exact order of the handlers' calls. A mode's close is called when the last local player leaves
// it: with two players counting down, the first goes to PLAYING without a COUNTDOWN.close and the
// second brings it. RUNFLYOVER is the exception and closes for each player that leaves.
TEST_F(UITest, SetModeFollowsTheRulesOfSeveralPlayersAndCallsTheHandlersForTheRightPlayer)
{
	RegisterAll();
	struct Case {
		const char* what;
		int players;
		// May list more slots than there are local players, to show that the extra ones neither
		// follow a shared switch nor keep a screen open for the others.
		std::vector<Mode> before;
		int current; // the player calling SetMode
		int slot;    // -1: SetMode(mode, ticks) for the current player; else for this slot
		Mode mode;
		std::vector<Mode> after;
		std::vector<std::string> calls;
	};
	// The number 77 is the ticks passed to SetMode. It has to reach the opens of switches that
	// follow from the first one too: when the second of two players starts to wait,
	// WAITING_FOR_OTHERS opens for it with 77 and then COUNTDOWN opens for both, also with 77.
	const Case cases[] = {
		{"one player to another screen", 1, {MAINMENU}, 0, -1, OPTIONS, {OPTIONS},
			{"MAINMENU.close(0)", "OPTIONS.open(0) 77"}},
		{"to the mode it is in", 1, {MAINMENU}, 0, -1, MAINMENU, {MAINMENU}, {}},
		{"countdown with one player", 1, {SHOWRUNINFO}, 0, -1, COUNTDOWN, {COUNTDOWN},
			{"SHOWRUNINFO.close(0)", "COUNTDOWN.open(0) 77"}},
		{"a crash while the other still rides", 2, {PLAYING, PLAYING}, 1, -1, SHOWCRASH, {PLAYING, SHOWCRASH},
			{"SHOWCRASH.open(1) 77"}},
		{"leaving the flyover closes it though the other is in it", 2, {RUNFLYOVER, RUNFLYOVER}, 0, -1, SHOWRUNINFO,
			{SHOWRUNINFO, RUNFLYOVER}, {"RUNFLYOVER.close(0)", "SHOWRUNINFO.open(0) 77"}},
		{"playing takes every local player", 2, {COUNTDOWN, COUNTDOWN}, 0, -1, PLAYING, {PLAYING, PLAYING},
			{"PLAYING.open(0) 77", "COUNTDOWN.close(1)", "PLAYING.open(1) 77"}},
		{"playing leaves a slot that is not local", 2, {COUNTDOWN, COUNTDOWN, COUNTDOWN}, 0, -1, PLAYING,
			{PLAYING, PLAYING, COUNTDOWN}, {"PLAYING.open(0) 77", "COUNTDOWN.close(1)", "PLAYING.open(1) 77"}},
		{"the last to wait starts everyone's countdown", 2, {WAITING_FOR_OTHERS, SHOWRUNINFO}, 1, -1,
			WAITING_FOR_OTHERS, {COUNTDOWN, COUNTDOWN},
			{"SHOWRUNINFO.close(1)", "WAITING_FOR_OTHERS.open(1) 77", "COUNTDOWN.open(0) 77",
				"WAITING_FOR_OTHERS.close(1)", "COUNTDOWN.open(1) 77"}},
		{"the first to wait waits", 2, {MAINMENU, SHOWRUNINFO}, 1, -1, WAITING_FOR_OTHERS,
			{MAINMENU, WAITING_FOR_OTHERS}, {"SHOWRUNINFO.close(1)", "WAITING_FOR_OTHERS.open(1) 77"}},
		{"one waiting player alone counts down", 1, {SHOWRUNINFO}, 0, -1, WAITING_FOR_OTHERS, {COUNTDOWN},
			{"SHOWRUNINFO.close(0)", "WAITING_FOR_OTHERS.open(0) 77", "WAITING_FOR_OTHERS.close(0)",
				"COUNTDOWN.open(0) 77"}},
		{"the flyover takes the others from the main menu first", 3, {MAINMENU, MAINMENU, OPTIONS}, 0, -1, RUNFLYOVER,
			{RUNFLYOVER, RUNFLYOVER, OPTIONS}, {"RUNFLYOVER.open(1) 77", "MAINMENU.close(0)", "RUNFLYOVER.open(0) 77"}},
		{"the main menu while another is on the way to a run", 2, {CRASHQUERY, RUNFLYOVER}, 0, -1, MAINMENU,
			{RUNFLYOVER, RUNFLYOVER}, {"CRASHQUERY.close(0)", "RUNFLYOVER.open(0) 77"}},
		{"the main menu while another waits", 2, {FINISHQUERY, WAITING_FOR_OTHERS}, 0, -1, MAINMENU,
			{RUNFLYOVER, WAITING_FOR_OTHERS}, {"FINISHQUERY.close(0)", "RUNFLYOVER.open(0) 77"}},
		{"the main menu while the other has crashed", 2, {CRASHQUERY, SHOWCRASH}, 0, -1, MAINMENU,
			{MAINMENU, SHOWCRASH}, {"CRASHQUERY.close(0)", "MAINMENU.open(0) 77"}},
		{"a shared screen left by one player of one is closed", 1, {PLAYING, PLAYING}, 0, -1, SHOWCRASH,
			{SHOWCRASH, PLAYING}, {"PLAYING.close(0)", "SHOWCRASH.open(0) 77"}},
		{"another player's switch acts for that player", 3, {MAINMENU, MAINMENU, MAINMENU}, 0, 2, PLAYERQUERY,
			{MAINMENU, MAINMENU, PLAYERQUERY}, {"PLAYERQUERY.open(2) 77"}},
		{"another player's switch closes for that player", 2, {MAINMENU, CREDITS}, 0, 1, PLAYERQUERY,
			{MAINMENU, PLAYERQUERY}, {"CREDITS.close(1)", "PLAYERQUERY.open(1) 77"}},
		{"into a mode without a handler", 1, {MAINMENU}, 0, -1, NONE, {NONE}, {"MAINMENU.close(0)"}},
	};
	for (const Case& c : cases) {
		MultiPlayer::SetNumberOfLocalPlayers(c.players);
		// The log is not cleared in this loop, so each case relies on PutInto to leave it empty;
		// otherwise the calls of earlier cases would be compared as well.
		PutInto(c.before);
		MultiPlayer::SetCurrentPlayerIndex(c.current);
		if (c.slot < 0) SetMode(c.mode, 77);
		else SetMode(c.mode, 77, c.slot);
		std::vector<Mode> after;
		// Reads back as many slots as the case lists, so that slots beyond the local players are
		// checked for staying where they were.
		for (size_t i = 0; i < c.after.size(); i++) after.push_back(GetMode(static_cast<int>(i)));
		EXPECT_EQ(after, c.after) << c.what;
		EXPECT_EQ(Log, c.calls) << c.what;
		EXPECT_EQ(MultiPlayer::CurrentPlayerIndex(), c.current) << c.what << ": the current player was not restored";
	}
}

// Rows and the cursor belong to the player that is current when they are set, so the index is
// changed before each group of calls and before each check.
TEST_F(UITest, ASwitchWipesThePlayersRowsAndBackdropsButNotAnotherPlayersAndAStaySwitchKeepsThem)
{
	MultiPlayer::SetNumberOfLocalPlayers(2);
	for (int p : {0, 1}) {
		MultiPlayer::SetCurrentPlayerIndex(p);
		// The switch has to come before the rows are set, since entering another mode would wipe
		// them.
		SetMode(MAINMENU, 0, p);
		SetElement(0, {"Carve now!", true, WHITE});
		SetElement(1, {"Options", true, WHITE});
		SetCursor(1);
	}
	MultiPlayer::SetCurrentPlayerIndex(0);
	// Asking for the mode the player is already in must do nothing at all; a screen that calls
	// SetMode again for itself would otherwise lose its rows.
	SetMode(MAINMENU, 0);
	EXPECT_EQ(GetElementCount(), 2) << "switching to the mode the player is in wiped its rows";
	SetMode(OPTIONS, 0);
	EXPECT_EQ(GetElementCount(), 0);
	EXPECT_EQ(GetCursor(), 0);
	MultiPlayer::SetCurrentPlayerIndex(1);
	EXPECT_EQ(GetElementCount(), 2);
	EXPECT_EQ(GetCursor(), 1);
}

// A mode holds one handler. Repeating the same registration is harmless, while a different handler
// throws and leaves the first in place.
TEST_F(UITest, RegisteringASecondHandlerForAModeIsRefusedTheSameOneAgainAccepted)
{
	// The UI keeps the pointers it is given, as GetHandler shows, so a handler has to live as long
	// as it is registered. These two are locals; the Open() at the end drops them before they go.
	LoggingHandler first("first", &Log), second("second", &Log);
	RegisterModeHandler(MAINMENU, &first);
	EXPECT_NO_THROW(RegisterModeHandler(MAINMENU, &first));
	try {
		RegisterModeHandler(MAINMENU, &second);
		ADD_FAILURE() << "a second handler was accepted";
	} catch (const Error& e) {
		// The message gives the mode by its number, not its name: 5 is MAINMENU, so renumbering
		// the modes changes this text.
		EXPECT_STREQ(e.GetMessage(), "UI::RegisterModeHandler(): attempt made to register more than one handler for mode '5'.");
	}
	EXPECT_EQ(GetHandler(MAINMENU), &first);
	// MODECOUNT is one past the last mode, the first value that has to be refused.
	EXPECT_THROW(RegisterModeHandler(static_cast<Mode>(MODECOUNT), &first), Error);
	// Opening again forgets every handler.
	UI::Open();
	EXPECT_EQ(GetHandler(MAINMENU), nullptr);
}

// The starting mode is entered by the first Update after Open(), not by Open() itself, so settings
// made between the two still count.
TEST_F(UITest, TheFirstStepPutsEverySlotIntoTheStartingModeActingForEachSlot)
{
	struct Case {
		const char* settings;
		Mode start;
	};
	// PerfTest wins over Camera, and Camera over StartMode; a value of 0 turns either of the first
	// two off. StartMode takes a mode's name in any case or its number, so "help" and "26" both
	// give HELP. Number 0, a number out of range and an unknown name fall back to ATTRACT.
	const Case cases[] = {
		{"", ATTRACT},
		{"PerfTest=1 Camera=1 StartMode=HELP", PERFTEST},
		{"Camera=1 StartMode=HELP", CAMERA},
		{"StartMode=help", HELP},
		{"StartMode=26", HELP},
		{"StartMode=0", ATTRACT},
		{"StartMode=99", ATTRACT},
		{"StartMode=MAINMENUX", ATTRACT},
		{"Camera=0 PerfTest=0 StartMode=MAINMENU", MAINMENU},
	};
	for (const Case& c : cases) {
		// Opening again makes the next Update a first step once more. It also forgets the
		// handlers, so they are registered anew for each case, and it comes before the list is
		// cleared so that the UI no longer refers to the old ones.
		UI::Open();
		Handlers.clear();
		RegisterAll();
		// A command line sets only what it names. Without this, PerfTest=1 from the second case
		// would still decide the start of the ones after it.
		for (const char* name : {"PerfTest", "Camera", "StartMode"}) Config::Set(name, nullptr);
		Config::ProcessCommandLine(c.settings);
		EXPECT_EQ(StartingMode(), c.start) << c.settings;
		MultiPlayer::SetNumberOfLocalPlayers(2);
		Update(StepState(500));
		const std::string name = ModeName(c.start);
		// All four slots are opened, local or not, and with the step's ticks; the update that
		// follows in the same step reaches just the two local players.
		EXPECT_EQ(Log, (std::vector<std::string>{name + ".open(0) 500", name + ".open(1) 500", name + ".open(2) 500",
			name + ".open(3) 500", name + ".update(0)", name + ".update(1)"}))
			<< c.settings;
		for (int slot = 0; slot < MAX_PLAYERS; slot++) EXPECT_EQ(GetMode(slot), c.start);
		// This test does not go through PutInto, so it empties the log itself.
		Log.clear();
	}
}

// Up and down move the cursor inside the UI and never show up as actions. Select, cancel, left and
// right go to the handler of the slot's mode, together with the row the cursor is on.
TEST_F(UITest, EachSlotsKeysMoveItsCursorAndReachItsScreenAsActions)
{
	RegisterAll();
	struct Case {
		int players;
		std::vector<int> buttons;
		std::vector<int> cursors;         // of the slots, each starting on row 1 of three
		std::vector<std::string> actions; // the handlers' Action calls
	};
	using namespace Input;
	const Case cases[] = {
		{1, {UP}, {0}, {}},
		{1, {DOWN}, {2}, {}},
		{1, {SPACE}, {0}, {}},
		{1, {SHIFT}, {2}, {}},
		{1, {ENTER}, {1}, {"MAINMENU.select(0) 1"}},
		{1, {CONTROL}, {1}, {"MAINMENU.select(0) 1"}},
		{1, {ESCAPE}, {1}, {"MAINMENU.cancel(0) 1"}},
		{1, {ALT}, {1}, {"MAINMENU.cancel(0) 1"}},
		{1, {LEFT, RIGHT}, {1}, {"MAINMENU.left(0) 1", "MAINMENU.right(0) 1"}},
		{1, {DOWN, ENTER}, {2}, {"MAINMENU.select(0) 2"}},
		{1, {KEY_E, KEY_D, KEY_F, KEY_S, KEY_I, KEY_K, KEY_L, KEY_J, KEY_G, KEY_B, KEY_N, KEY_V}, {1}, {}},
		{2, {KEY_E}, {1, 0}, {}},
		{2, {KEY_D}, {1, 2}, {}},
		{2, {KEY_S, KEY_F}, {1, 1}, {"MAINMENU.left(1) 1", "MAINMENU.right(1) 1"}},
		{2, {SPACE}, {0, 0}, {}},
		{2, {ENTER, ESCAPE}, {1, 1}, {"MAINMENU.select(0) 1", "MAINMENU.cancel(0) 1"}},
		{2, {KEY_I, KEY_J}, {1, 1}, {}},
		{4, {SHIFT}, {2, 2, 2, 2}, {}},
		{4, {KEY_I, KEY_B}, {1, 1, 0, 2}, {}},
		{4, {KEY_K, KEY_G}, {1, 1, 2, 0}, {}},
		{4, {KEY_J, KEY_L, KEY_V, KEY_N}, {1, 1, 1, 1},
			{"MAINMENU.left(2) 1", "MAINMENU.right(2) 1", "MAINMENU.left(3) 1", "MAINMENU.right(3) 1"}},
		{4, {F5, F12}, {1, 1, 1, 1}, {}},
	};
	for (const Case& c : cases) {
		MultiPlayer::SetNumberOfLocalPlayers(c.players);
		// All four slots get a screen and rows even when fewer players are local, so that a key
		// reaching a slot too many would find something to act on.
		PutInto({MAINMENU, MAINMENU, MAINMENU, MAINMENU});
		for (int slot = 0; slot < MAX_PLAYERS; slot++) {
			MultiPlayer::SetCurrentPlayerIndex(slot);
			for (int row = 0; row < 3; row++) SetElement(row, {"row", true, WHITE});
			// The middle of three rows leaves room on both sides, so a step up gives 0 and a step
			// down gives 2 without wrapping round.
			SetCursor(1);
		}
		Update(StepState(1000, 16, c.buttons));
		std::vector<int> cursors;
		for (size_t slot = 0; slot < c.cursors.size(); slot++) {
			MultiPlayer::SetCurrentPlayerIndex(static_cast<int>(slot));
			cursors.push_back(GetCursor());
		}
		std::vector<std::string> actions;
		for (const std::string& call : Log) {
			// The update calls come with each step whatever was pressed, so they are left out and
			// only the actions are compared.
			if (call.find(".update(") == std::string::npos) actions.push_back(call);
		}
		EXPECT_EQ(cursors, c.cursors) << c.players << " players, first button " << c.buttons[0];
		EXPECT_EQ(actions, c.actions) << c.players << " players, first button " << c.buttons[0];
	}
}

// The title and the player's name go to the current player's backdrops, the mountain's name to
// those of all slots.
TEST_F(UITest, BackdropsCarryTheTitleThePlayerAndTheMountainWithTheirCaptions)
{
	// Two movies for each of the four slots, loaded when the UI was opened and not when a player
	// joins.
	ASSERT_EQ(Movies.size(), 8u);
	for (int slot = 0; slot < MAX_PLAYERS; slot++) {
		ASSERT_NE(Backdrop("hud-menu.ggm", slot), nullptr);
		ASSERT_NE(Backdrop("player_status.ggm", slot), nullptr);
		EXPECT_EQ(Backdrop("hud-menu.ggm", slot)->PlayMode, 1) << "backdrops hang on their last frame";
	}
	MultiPlayer::SetCurrentPlayerIndex(1);
	SetMenuTitle("OPTIONS");
	EXPECT_EQ(Backdrop("hud-menu.ggm", 1)->Movie.ActorTexts[ACTOR_MENU_TITLE], "OPTIONS");
	// Setting the title also starts the movie from its beginning, once.
	EXPECT_EQ(Backdrop("hud-menu.ggm", 1)->Rewinds, 1);
	EXPECT_TRUE(Backdrop("hud-menu.ggm", 0)->Movie.ActorTexts.empty());

	MultiPlayer::SetCurrentPlayerIndex(0);
	SetPlayerName("Ann");
	EXPECT_EQ(Backdrop("player_status.ggm", 0)->Movie.ActorTexts[ACTOR_PLAYER_NAME], "Ann");
	EXPECT_EQ(Backdrop("player_status.ggm", 0)->Movie.ActorTexts[ACTOR_PLAYER_CAPTION], "Player:");

	MultiPlayer::SetNumberOfLocalPlayers(3);
	MultiPlayer::SetCurrentPlayerIndex(2);
	SetPlayerName("Bo");
	EXPECT_EQ(Backdrop("player_status.ggm", 2)->Movie.ActorTexts[ACTOR_PLAYER_NAME], "Bo");
	// With more than one local player the caption carries the slot number plus one; slot 2 becomes
	// "Player 3:".
	EXPECT_EQ(Backdrop("player_status.ggm", 2)->Movie.ActorTexts[ACTOR_PLAYER_CAPTION], "Player 3:");
	// Player 0's name was not set again, yet its caption went from "Player:" to "Player 1:".
	// Setting one player's name therefore has to refresh the captions of the others.
	EXPECT_EQ(Backdrop("player_status.ggm", 0)->Movie.ActorTexts[ACTOR_PLAYER_CAPTION], "Player 1:");

	Config::Set("Language", "en");
	// The caption is looked up under text, then the language, then ui. It has to be in place
	// before SetMountainName, which is what writes it into the movies.
	ASSERT_TRUE(Script::RunString("text = {en = {ui = {mountain_caption = 'Berg:'}}}", "=test"));
	SetMountainName("tujunga");
	for (int slot = 0; slot < MAX_PLAYERS; slot++) {
		FakeMovie& movie = Backdrop("player_status.ggm", slot)->Movie;
		EXPECT_EQ(movie.ActorTexts[ACTOR_MOUNTAIN_NAME], "tujunga");
		EXPECT_EQ(movie.ActorTexts[ACTOR_MOUNTAIN_CAPTION], "Berg:");
	}

	// Closing has to give back each movie it loaded. The UI is then opened again, so the test ends
	// in the state it began in.
	UI::Close();
	for (const FakePlayer& movie : Movies) EXPECT_EQ(movie.References, 0) << movie.Name;
	UI::Open();
}

// When one of the movies can't be loaded, Open() has to throw, release those it already has and
// leave the UI closed.
TEST_F(UITest, AMissingBackdropMovieFailsOpenAndKeepsNothingLoaded)
{
	UI::Close();
	// Forgets the movies of the earlier Open(), so that the count of references below concerns
	// only the failed one.
	Movies.clear();
	OverlayHost host = Overlay::GetHost();
	host.LoadMovie = [](const char* name) -> GG_Player* {
		if (std::string(name) == "player_status.ggm") throw Error("Can't load movie file 'player_status.ggm'.");
		// Other movies still load as usual, which gives the failing Open() something to release.
		return UIInstance->LoadMovie(name);
	};
	Overlay::SetHost(host);
	EXPECT_THROW(UI::Open(), Error);
	EXPECT_FALSE(UI::IsOpen());
	for (const FakePlayer& movie : Movies) EXPECT_EQ(movie.References, 0) << movie.Name;
}

TEST_F(UITest, LocalisedTextsComeFromTheLanguagesValuesElseTheFallback)
{
	ASSERT_TRUE(Script::RunString("text = {en = {ui = {quit = 'Leave'}}, de = {ui = {quit = 'Beenden'}}}", "=test"));
	struct Case {
		const char* language;
		const char* id;
		const char* text;
	};
	// The cases keep a pointer into this string, so it has to outlive them. An id this long must
	// end in the fallback instead of overrunning or being cut to a shorter one.
	const std::string longId(1200, 'q');
	const Case cases[] = {
		{"en", "quit", "Leave"},
		{"de", "quit", "Beenden"},
		{"fr", "quit", "Quit"},    // a language without the text
		{nullptr, "quit", "Quit"}, // no language at all
		{"en", "options", "Quit"},
		{"en", longId.c_str(), "Quit"},
		{"en", nullptr, "Quit"},
	};
	for (const Case& c : cases) {
		Config::Set("Language", c.language);
		EXPECT_EQ(String(c.id, "Quit"), c.text) << (c.language ? c.language : "(none)");
	}
	Config::Set("Language", "de");
	char small[5];
	// Five bytes hold four characters and the closing zero, so "Beenden" is cut to "Been".
	EXPECT_STREQ(String(small, sizeof small, "quit", "Quit"), "Been");
	EXPECT_EQ(String("quit", nullptr), "Beenden");
	// With neither a text nor a fallback the result is an empty string, so callers may pass null
	// here.
	EXPECT_EQ(String("nothing", nullptr), "");
}

// UI::Render puts the rows on the overlay as chunks and Overlay::Render hands them to the
// renderers registered here, which write them down as text. The strings therefore show position,
// colour and order of drawing at once.
TEST_F(UITest, RowsAreDrawnBesideTheTitleOrCentredWithTheirShadowsCursorAndMoreLines)
{
	// Static because the renderers are lambdas without captures, and cleared since it would
	// outlive one run of the test.
	static std::vector<std::string> drawn;
	drawn.clear();
	Overlay::RegisterChunkRenderer(Overlay::CHUNK_TEXT, [](Overlay::Chunk* chunk) {
		const auto* t = reinterpret_cast<const Text::TextChunk*>(chunk);
		char line[160];
		std::snprintf(line, sizeof line, "%d,%d %08X %s", t->X, t->Y, t->Colour, Text::ChunkText(t));
		drawn.push_back(line);
	});
	Overlay::RegisterChunkRenderer(Overlay::CHUNK_IMAGE, [](Overlay::Chunk* chunk) {
		const auto* i = reinterpret_cast<const ImageOverlay::ImageChunk*>(chunk);
		char line[160];
		std::snprintf(line, sizeof line, "cursor %d,%d %dx%d", i->X, i->Y, i->Width, i->Height);
		drawn.push_back(line);
	});
	FakeGUI gui;
	GUI = &gui; // each glyph 9 units wide in font 0
	RegisterAll();
	SetMode(MAINMENU, 0);
	SetElement(0, {"Carve", true, WHITE});
	SetElement(1, {"Grey", false, GREY});
	// Row 2 is left out on purpose: it still takes up a line and is drawn as an empty text at 240,
	// so the rows after a gap keep their places.
	SetElement(3, {"VCR", true, HIGHLIGHT});
	SetCursor(3);
	ViewState view;

	UI::Render(view, 0);
	Overlay::Render(0);
	// Centred: the widest row is 45 units; four rows of 24 from (480 - 96) / 2. The
	// cursor image (16 x 16) stands left of the cursor's row, centred on its middle.
	EXPECT_EQ(drawn, (std::vector<std::string>{
		"295,194 60202020 Carve", "297,192 FFFFFFFF Carve",
		"295,218 60202020 Grey", "297,216 FF808080 Grey",
		"295,242 60202020 ", "297,240 FFFFFFFF ",
		"cursor 279,247 16x16", "295,266 60202020 VCR", "297,264 FFC05050 VCR",
	}));
	EXPECT_EQ(Log, (std::vector<std::string>{"MAINMENU.open(0) 0", "MAINMENU.render(0)"}));
	EXPECT_EQ(TexturesLoaded, (std::vector<std::string>{"cursor.psd"}));

	drawn.clear();
	SetMenuTitle("MAIN MENU");
	SetCursor(1); // not selectable: on to row 3
	UI::Render(view, 0);
	Overlay::Render(0);
	// Four rows with a shadow and a text each, plus the cursor, which is drawn just before its own
	// row; that puts it at index 6, after three rows of two.
	ASSERT_EQ(drawn.size(), 9u);
	EXPECT_EQ(drawn[0], "356,77 60202020 Carve");
	EXPECT_EQ(drawn[6], "cursor 340,130 16x16");
	// Beside the title the rows begin at 75 instead of 192, so row 3 is at 75 + 3 x 24 = 147.
	EXPECT_EQ(drawn[8], "358,147 FFC05050 VCR");
	// GetRowY gives the row's place in the centred layout, 192 + 3 x 24, even while a title is
	// set.
	EXPECT_FLOAT_EQ(GetRowY(3), 264);

	drawn.clear();
	ClearElements();
	for (int i = 0; i < 12; i++) SetElement(i, {"entry", true, WHITE});
	// Twelve entries from row 0 on share five lines. With the cursor on the last one, the first
	// line turns into "<more>" and the other four show entries 8 to 11; nothing is hidden below,
	// so no second "<more>" appears.
	SetListRange(0, 12, 5);
	SetCursor(11);
	UI::Render(view, 0);
	Overlay::Render(0);
	std::vector<std::string> texts;
	for (const std::string& line : drawn) {
		// Drops the shadows, known by their colour, and the cursor, then cuts each line after its
		// position so that colour and text remain.
		if (line.find(" 60202020 ") == std::string::npos && line.rfind("cursor", 0) != 0) texts.push_back(line.substr(line.find(' ') + 1));
	}
	EXPECT_EQ(texts, (std::vector<std::string>{"FF808080 <more>", "FFFFFFFF entry", "FFFFFFFF entry", "FFFFFFFF entry",
		"FFFFFFFF entry"}));
	Text::Close();
	// The global points at a local of this test and must not keep doing so after it returns.
	GUI = nullptr;
}

// Each step adds its time to a player's backdrops and the next render of that player plays it all
// in one go, so a view drawn less often does not fall behind.
TEST_F(UITest, BackdropsAdvanceByThePlayersOwnTimeOnlyWhileShown)
{
	RegisterAll();
	MultiPlayer::SetNumberOfLocalPlayers(2);
	PutInto({MAINMENU, MAINMENU});
	for (int p : {0, 1}) {
		MultiPlayer::SetCurrentPlayerIndex(p);
		SetMenuTitle("MAIN MENU");
	}
	MultiPlayer::SetCurrentPlayerIndex(0);
	// The mountain's name brings up the status bar of all slots, which is why player 1's is played
	// below though only player 0 was current.
	SetMountainName("tujunga");
	ViewState view;
	Update(StepState(100, 30));
	Update(StepState(130, 30));
	UI::Render(view, 0);
	Update(StepState(160, 30));
	UI::Render(view, 0);
	UI::Render(view, 1);
	// Two steps of 30 before the first render give 60, one more before the second gives 30. Player
	// 1 is rendered once, after three steps, and gets 90.
	EXPECT_EQ(Backdrop("hud-menu.ggm", 0)->Plays, (std::vector<int>{60, 30}));
	EXPECT_EQ(Backdrop("hud-menu.ggm", 1)->Plays, (std::vector<int>{90}));
	EXPECT_EQ(Backdrop("player_status.ggm", 1)->Plays, (std::vector<int>{90}));
	EXPECT_TRUE(Backdrop("hud-menu.ggm", 2)->Plays.empty());
	MultiPlayer::SetCurrentPlayerIndex(0); // the step left the last local player current
	SetMode(OPTIONS, 0);                   // the switch hides player 0's backdrops
	Update(StepState(190, 30));
	UI::Render(view, 0);
	// Still the two plays from before: hidden backdrops are not played, even though another step
	// and render went by.
	EXPECT_EQ(Backdrop("hud-menu.ggm", 0)->Plays.size(), 2u);
	EXPECT_EQ(GUIBegins, GUIEnds);
}

TEST_F(UITest, ScriptsEndARunOnlyWhileThePlayerIsPlaying)
{
	RegisterAll();
	// The script function takes no time of its own; the switch uses the game's current ticks,
	// which is the 4321 seen in the open call below.
	Ticks = 4321;
	PutInto({MAINMENU});
	ASSERT_TRUE(Script::RunString("ui_show_finish()", "=test"));
	// Outside PLAYING the call still succeeds as a script but changes nothing, so a finish reached
	// late cannot pull a player out of a menu.
	EXPECT_EQ(GetMode(), MAINMENU);
	PutInto({PLAYING});
	ASSERT_TRUE(Script::RunString("ui_show_finish()", "=test"));
	EXPECT_EQ(GetMode(), SHOWFINISH);
	EXPECT_EQ(Log, (std::vector<std::string>{"PLAYING.close(0)", "SHOWFINISH.open(0) 4321"}));
}

TEST_F(UITest, MountainHooksReachEveryHandlerAndThePointerIconsAreLoadedOnce)
{
	LoggingHandler menu("MAINMENU", &Log), options("OPTIONS", &Log);
	// Registered in the opposite order to the calls expected below: the hooks do not follow the
	// order of registration.
	RegisterModeHandler(OPTIONS, &options);
	RegisterModeHandler(MAINMENU, &menu);
	MountainInit();
	MountainClear();
	MountainInit();
	EXPECT_EQ(Log, (std::vector<std::string>{"MAINMENU.init(0)", "OPTIONS.init(0)", "MAINMENU.clear(0)",
		"OPTIONS.clear(0)", "MAINMENU.init(0)", "OPTIONS.init(0)"}));
	// Loaded by the first MountainInit and kept through MountainClear, so the second one finds
	// them and loads nothing.
	EXPECT_EQ(TexturesLoaded,
		(std::vector<std::string>{"arrow-cursor.psd", "cross-cursor.psd", "mapcursor.psd", "dropmarker.psd"}));

	static std::vector<std::string> drawn;
	drawn.clear();
	Overlay::RegisterChunkRenderer(Overlay::CHUNK_IMAGE, [](Overlay::Chunk* chunk) {
		const auto* i = reinterpret_cast<const ImageOverlay::ImageChunk*>(chunk);
		drawn.push_back(static_cast<StandInTexture*>(i->Texture)->File + " " + std::to_string(i->X) + "," +
			std::to_string(i->Y));
	});
	DrawCursor(100.7f, 50.2f, CURSOR_MAP);
	// An unknown cursor type falls back to the arrow. Its place also tells cutting from rounding
	// down: -3.5 - 16 is -19.5, which becomes -19 and not -20.
	DrawCursor(-3.5f, 0, static_cast<CursorType>(9));
	Overlay::Render(0);
	// 32 x 16 icons: the halves are 16 and 8, results cut towards zero.
	EXPECT_EQ(drawn, (std::vector<std::string>{"mapcursor.psd 84,42", "arrow-cursor.psd -19,-8"}));
	UI::Close();
	// The icons live until the UI is closed, which deletes all four.
	EXPECT_EQ(TexturesDeleted.size(), 4u);
	UI::Open();
}

} // namespace
