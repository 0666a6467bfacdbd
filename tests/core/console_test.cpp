#include "core/console.h"

#include "app/input.h"
#include "core/config.h"
#include "core/scripthost.h"
#include "core/updatestate.h"

#include "core/scriptfixture.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Control characters as ASCII defines them: Ctrl with a letter gives its place in the alphabet, so
// Ctrl-P is 16.
constexpr unsigned char ENTER = 13;
constexpr unsigned char BACKSPACE = 8;
constexpr unsigned char CTRL_A = 1, CTRL_B = 2, CTRL_D = 4, CTRL_E = 5, CTRL_F = 6, CTRL_N = 14, CTRL_P = 16;

class ConsoleTest : public ScriptTest {
protected:
	void SetUp() override
	{
		// The base opens the store and the console first; TearDown undoes the steps in reverse.
		ScriptTest::SetUp();
		Input::Open();
	}

	void TearDown() override
	{
		Input::Close();
		ScriptTest::TearDown();
	}

	// Delivers keys as the event pump would, a few per update step (the key-input
	// buffer holds 19).
	static void Keys(const std::vector<unsigned char>& codes)
	{
		for (size_t i = 0; i < codes.size(); ++i) {
			Input::NotifyAlphaKeyClick(codes[i]);
			// A batch ends after seven keys or at the last one, so nine keys go out as seven and
			// two. This stays well below the buffer's limit and leaves no key waiting when the
			// call returns.
			if (i % 7 == 6 || i + 1 == codes.size()) {
				// A new state per batch keeps the events of one step from being delivered again in
				// the next.
				UpdateState state;
				Input::GetStepEvents(&state.Events);
				Console::Update(state);
				Input::EndFrameNotify();
			}
		}
	}

	static void Type(const std::string& text)
	{
		// A backquote in the text is a key like the others and toggles the console.
		Keys(std::vector<unsigned char>(text.begin(), text.end()));
	}

	static void OpenConsole()
	{
		// The backquote toggles, so sending it to an open console would close it.
		if (!Console::IsActive()) Keys({'`'});
		// A failed ASSERT returns from this helper alone; the calling test carries on.
		ASSERT_TRUE(Console::IsActive());
	}

	static void Enter(const std::string& command)
	{
		Type(command);
		Keys({ENTER});
	}
};

} // namespace

TEST_F(ConsoleTest, OpensClosedWithItsBanner)
{
	EXPECT_FALSE(Console::IsActive());
	EXPECT_STREQ(Console::GetLine(1), "Velmora console");
	EXPECT_STREQ(Console::GetLine(0), "> ");
	// The height is there although neither SetDefaults nor a startup source has run.
	EXPECT_EQ(Config::GetInt("ConsoleHeight"), 10);
	EXPECT_TRUE(Script::IsRegistered("print"));
	EXPECT_TRUE(Script::IsRegistered("_ALERT"));
	EXPECT_TRUE(Script::IsRegistered("debug_watch"));
}

// Keys typed while the console is closed are dropped, but a half-typed line survives closing: "ab"
// is still there on reopening, and typing c makes it "abc".
TEST_F(ConsoleTest, BackquoteTogglesAndIsNeverInserted)
{
	Type("ignored while closed");
	EXPECT_STREQ(Console::GetPromptText(), "");
	Type("`ab`");
	EXPECT_FALSE(Console::IsActive());
	EXPECT_STREQ(Console::GetPromptText(), "ab");
	Type("`c");
	EXPECT_TRUE(Console::IsActive());
	EXPECT_STREQ(Console::GetLine(0), "> abc");
}

TEST_F(ConsoleTest, EditingKeys)
{
	struct Case {
		const char* name;
		std::vector<unsigned char> keys; // after typing "abc"
		const char* line;
		int cursor;
	};
	// The cursor counts the characters before it. After "abc" it is 3; two steps left give 1, and
	// inserting X gives "aXbc" with the cursor at 2.
	const Case cases[] = {
		{"left twice, insert", {Input::EDIT_LEFT, Input::EDIT_LEFT, 'X'}, "aXbc", 2},
		{"ctrl-B ctrl-B ctrl-F", {CTRL_B, CTRL_B, CTRL_F}, "abc", 2},
		{"right stops at the end", {Input::EDIT_RIGHT, CTRL_F}, "abc", 3},
		{"left stops at 0", {CTRL_A, Input::EDIT_LEFT, CTRL_B}, "abc", 0},
		{"backspace", {BACKSPACE}, "ab", 2},
		{"backspace at 0", {Input::EDIT_HOME, BACKSPACE}, "abc", 0},
		{"ctrl-A ctrl-D", {CTRL_A, CTRL_D}, "bc", 0},
		{"home delete", {Input::EDIT_HOME, Input::EDIT_DELETE}, "bc", 0},
		{"delete at the end", {Input::EDIT_DELETE, CTRL_D}, "abc", 3},
		{"end after home", {Input::EDIT_HOME, Input::EDIT_END}, "abc", 3},
		{"ctrl-E after left", {Input::EDIT_LEFT, CTRL_E}, "abc", 3},
		{"delete in the middle", {Input::EDIT_LEFT, Input::EDIT_LEFT, Input::EDIT_DELETE}, "ac", 1},
		{"codes that do nothing", {Input::EDIT_INSERT, Input::EDIT_F1, 152, 127, 200, 255, 3, 9}, "abc", 3},
		{"ctrl-N with no history clears", {CTRL_N}, "", 0},
	};
	for (const Case& c : cases) {
		// Starting over for each case matters because the edited line outlives closing the
		// console; otherwise "abc" would be added to the previous case's text.
		Config::Close();
		Console::Open();
		OpenConsole();
		Type("abc");
		Keys(c.keys);
		EXPECT_STREQ(Console::GetPromptText(), c.line) << c.name;
		EXPECT_EQ(Console::GetCursorX(), c.cursor) << c.name;
		EXPECT_EQ(std::string(Console::GetLine(0)), std::string("> ") + c.line) << c.name;
	}
}

TEST_F(ConsoleTest, EditedLineKeepsAtMost79Characters)
{
	OpenConsole();
	const std::string full(79, 'a');
	// The five characters after the 79th are refused and the cursor stays at the end.
	Type(full + "bcdef");
	EXPECT_EQ(Console::GetPromptText(), full);
	EXPECT_EQ(Console::GetCursorX(), 79);
	Keys({Input::EDIT_HOME, 'X'});
	// Inserting into a full line is still allowed away from its end: the last character falls off,
	// leaving X and 78 of the 79 letters.
	EXPECT_EQ(Console::GetPromptText(), std::string("X").append(full, 0, 78));
	EXPECT_EQ(Console::GetCursorX(), 1);
	// The 79-character display line holds "> " and the first 77 characters.
	EXPECT_EQ(Console::GetLine(0), std::string("> X").append(full, 0, 76));
}

TEST_F(ConsoleTest, EnterRunsTheLineAndKeepsItsEcho)
{
	OpenConsole();
	Enter("x = 5");
	EXPECT_EQ(Config::GetInt("x"), 5);
	EXPECT_STREQ(Console::GetLine(1), "> x = 5");
	EXPECT_STREQ(Console::GetLine(0), "> ");
	EXPECT_STREQ(Console::GetPromptText(), "");
	EXPECT_EQ(Console::GetCursorX(), 0);

	Enter("print(1, 2)");
	// print puts each argument on its own line and finishes with an empty one, hence the trailing
	// separator.
	EXPECT_EQ(RecentLines(4), "> print(1, 2)|1|2|");
	EXPECT_STREQ(Console::GetLine(0), "> ");

	Enter("error('typed wrong')");
	// The error text carries the chunk name and line, because typed commands run as a chunk called
	// "console".
	EXPECT_STREQ(Console::GetLine(1), "console:1: typed wrong");
	Enter("_ALERT('alert text')");
	EXPECT_STREQ(Console::GetLine(1), "alert text");
}

TEST_F(ConsoleTest, HistoryReachesTheNineBeforeTheCurrentLine)
{
	OpenConsole();
	// None of these is a valid Lua statement; history keeps the typed line whether or not it runs.
	for (int i = 1; i <= 11; ++i) Enter(std::string("c").append(std::to_string(i)));
	std::vector<std::string> up;
	for (int i = 0; i < 11; ++i) {
		// Rotating through the three keys shows that they do the same thing.
		const unsigned char keys[3] = {Input::EDIT_UP, CTRL_P, Input::EDIT_PAGE_UP};
		Keys({keys[i % 3]});
		up.push_back(Console::GetPromptText());
	}
	// Nine steps lead from c11 back to c3. The two further steps stay there, and c2 and c1 are out
	// of reach.
	const std::vector<std::string> expectedUp = {"c11", "c10", "c9", "c8", "c7", "c6", "c5", "c4", "c3", "c3", "c3"};
	EXPECT_EQ(up, expectedUp);
	// A recalled line puts the cursor at its end, here after the two characters of "c3".
	EXPECT_EQ(Console::GetCursorX(), 2);

	std::vector<std::string> down;
	for (int i = 0; i < 12; ++i) {
		const unsigned char keys[3] = {Input::EDIT_DOWN, CTRL_N, Input::EDIT_PAGE_DOWN};
		Keys({keys[i % 3]});
		down.push_back(Console::GetPromptText());
	}
	// The way down is no exact mirror: the first step shows c3 again, and c11 appears twice before
	// the line clears.
	const std::vector<std::string> expectedDown = {"c3", "c4", "c5", "c6", "c7", "c8", "c9", "c10", "c11", "c11", "", ""};
	EXPECT_EQ(down, expectedDown);

	// Running a browsed line keeps the history intact.
	Keys({CTRL_P, CTRL_P, ENTER});
	// The line just run, c10, has become the newest entry, and c11 follows it unchanged.
	Keys({CTRL_P});
	EXPECT_STREQ(Console::GetPromptText(), "c10");
	Keys({CTRL_P});
	EXPECT_STREQ(Console::GetPromptText(), "c11");
}

TEST_F(ConsoleTest, OutputRingKeepsTheNewestLines)
{
	for (int i = 1; i <= 45; ++i) Console::Printf("line %d", i);
	EXPECT_STREQ(Console::GetLine(0), "> ");
	EXPECT_STREQ(Console::GetLine(1), "line 45");
	EXPECT_STREQ(Console::GetLine(19), "line 27");
	EXPECT_STREQ(Console::GetLine(20), "");
	EXPECT_STREQ(Console::GetLine(-1), "");
}

TEST_F(ConsoleTest, LinesAreCutAndSplit)
{
	const std::string longText(100, 'x');
	Console::Log(longText.c_str());
	EXPECT_EQ(Console::GetLine(1), longText.substr(0, 79));
	Console::Printf("%s", longText.c_str());
	// Printf keeps one character fewer than Log, 78 against 79.
	EXPECT_EQ(Console::GetLine(1), longText.substr(0, 78));
	Console::Log("first\nsecond\n");
	// A newline at the end closes the second line and does not add an empty third one.
	EXPECT_EQ(RecentLines(2), "first|second");
	Console::Log("");
	EXPECT_STREQ(Console::GetLine(1), "");
	Console::Log(nullptr);
	EXPECT_STREQ(Console::GetLine(1), "");
}

TEST_F(ConsoleTest, OutputDuringEditingKeepsThePrompt)
{
	OpenConsole();
	Type("half");
	Console::Log("from elsewhere");
	EXPECT_STREQ(Console::GetLine(1), "from elsewhere");
	EXPECT_STREQ(Console::GetLine(0), "> half");
}

TEST_F(ConsoleTest, VisibleLineCountClampsConsoleHeight)
{
	struct Case {
		const char* height;
		int lines;
	};
	// The result is held between 1 and 20. "7.9" loses its fraction, and "tall" reads as 0 and is
	// raised to 1.
	const Case cases[] = {{"0", 1}, {"-3", 1}, {"5", 5}, {"20", 20}, {"50", 20}, {"7.9", 7}, {"tall", 1}};
	for (const Case& c : cases) {
		Config::Set("ConsoleHeight", c.height);
		EXPECT_EQ(Console::GetVisibleLineCount(), c.lines) << c.height;
	}
}

TEST_F(ConsoleTest, WatchShowsTheValueOfItsChunk)
{
	std::string text;
	EXPECT_FALSE(Console::GetWatchText(&text));
	// The counter shows that the chunk runs once per GetWatchText call: 10 after the first, 20
	// after the second.
	Run("counter = 0 debug_watch('counter = counter + 1 return counter * 10')");
	ASSERT_TRUE(Console::GetWatchText(&text));
	EXPECT_EQ(text, "10");
	ASSERT_TRUE(Console::GetWatchText(&text));
	EXPECT_EQ(text, "20");
	Run("debug_watch('x = 1')");
	ASSERT_TRUE(Console::GetWatchText(&text));
	// A chunk that returns nothing still counts as a watch and shows "nil".
	EXPECT_EQ(text, "nil");
	// The result of the run in progress must still be delivered after the watch is gone; the next
	// call finds none.
	Run("debug_watch('debug_watch(nil) return 3')"); // clears itself while it runs
	ASSERT_TRUE(Console::GetWatchText(&text));
	EXPECT_EQ(text, "3");
	EXPECT_FALSE(Console::GetWatchText(&text));
}

TEST_F(ConsoleTest, BrokenWatchShowsNothingAndReportsEveryFrame)
{
	Run("debug_watch('return = 1')");
	std::string text;
	EXPECT_FALSE(Console::GetWatchText(&text));
	Console::Log("marker");
	EXPECT_FALSE(Console::GetWatchText(&text));
	EXPECT_NE(std::string(Console::GetLine(1)).find("return = 1"), std::string::npos) << Console::GetLine(1);
	Console::Close();
	EXPECT_FALSE(Console::GetWatchText(&text));
}

// The watch runs later, from GetWatchText, and must then have the rights of the script that set
// it. Otherwise a mountain script could reach dofile by way of the watch.
TEST_F(ConsoleTest, WatchSetByAMountainScriptKeepsItsTrust)
{
	const TempDir dir;
	dir.Write("empty.lua", "");
	const ScopedChdir here(dir.Path());
	// The Lua string is left open so that each use below can add its own ending.
	const std::string watch = "debug_watch('return dofile(\"empty.lua\")";
	EXPECT_TRUE(Script::RunString((watch + "')").c_str(), "=mountain", Script::Trust::Mountain));
	std::string text;
	EXPECT_FALSE(Console::GetWatchText(&text));
	EXPECT_NE(std::string(Console::GetLine(1)).find("not available"), std::string::npos) << Console::GetLine(1);
	// Set by a trusted chunk, dofile does run. The empty file returns nothing, so the "or"
	// supplies "ran".
	Run((watch + " or \"ran\"')").c_str());
	ASSERT_TRUE(Console::GetWatchText(&text));
	EXPECT_EQ(text, "ran");
}

TEST_F(ConsoleTest, EchoesToStandardOutputOnlyWhenAsked)
{
	testing::internal::CaptureStdout();
	Console::Log("quiet");
	Config::SetBool("ConsoleEcho", true);
	Console::Log("loud\nlines");
	// The first line was logged before the setting was turned on and must not appear. Each logged
	// line ends with its own newline.
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "loud\nlines\n");
}

TEST_F(ConsoleTest, LinesLoggedWhileClosedAlsoGoToStandardError)
{
	testing::internal::CaptureStderr();
	Console::Log("while open");
	Console::Close();
	Console::Log("after close");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "after close\n");
	// A closed console still records the line besides writing it to standard error.
	EXPECT_STREQ(Console::GetLine(1), "after close");
}
