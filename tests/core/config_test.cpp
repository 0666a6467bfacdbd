/*
 * Checks the settings store, which keeps each option as a Lua global: parsing of option text,
 * conversion on reading, scoped and dotted lookup, the order of the startup sources, and export
 * back to a text file. Tests write through the Config setters, option text or a Lua chunk, then
 * read back with Value, which shows an absent setting as "(null)". The store is process-wide
 * state, so the fixture reopens it for each test, and tables whose rows could affect one another
 * reopen it per row. File tests build a temporary tree and change into its data directory, because
 * the default configuration path is relative to the working directory.
 */
#include "core/config.h"
#include "core/console.h"
#include "core/error.h"
#include "core/scripthost.h"

#include "core/scriptfixture.h"
#include "support/hostilefiles.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using ConfigTest = ScriptTest;

// Returns a number that no setting in the test below tries to write (1, 2 and 3 are used there),
// so reading 7 proves that the function itself was called.
int SevenNative_lua(lua_State* L)
{
	lua_pushinteger(L, 7);
	// Lua takes this as the count of results on the stack, not as the result.
	return 1;
}

// Beside this file; the environment may name the source tree when the build moved.
std::string GoldenPath(const std::string& name)
{
	const char* source = std::getenv("VELMORA_SOURCE_DIR");
	// With the variable set to /src, a golden file is looked up under /src/tests/core/golden/.
	// Without it, the directory recorded in __FILE__ when this file was compiled is used.
	const std::string directory = source ? std::string(source) + "/tests/core"
	                                     : std::filesystem::path(__FILE__).parent_path().string();
	return directory + "/golden/" + name;
}

} // namespace

// A bare word is stored as "1". An unquoted value ends at white space, a quoted one at the closing
// quote or the end of the text. White space, line breaks included, may surround the equals sign,
// and a later duplicate replaces the earlier value.
TEST_F(ConfigTest, OptionSyntax)
{
	struct Case {
		const char* text;
		// Just the names listed are checked, so a row has to name an unwanted setting with
		// "(null)" to rule it out.
		std::map<std::string, std::string> expected; // "(null)" for absent
	};
	// Both are longer than the 199 characters kept of a name or a value. The last row finds the
	// setting under the cut name and expects nothing under the full one.
	const std::string longName(250, 'n');
	const std::string longValue(250, 'v');
	// Must outlive the table, whose last row keeps a bare pointer into this string.
	const std::string longOption = longName + "=" + longValue;
	const Case cases[] = {
		{"Wireframe ShowFrameRate=1 Language=\"fr\"", {{"Wireframe", "1"}, {"ShowFrameRate", "1"}, {"Language", "fr"}}},
		{"a = \"two words\"", {{"a", "two words"}, {"words", "(null)"}}},
		{"a = two words", {{"a", "two"}, {"words", "1"}}},
		{"=5", {{"", "(null)"}, {"5", "(null)"}}},
		{"a = \"open ended\n", {{"a", "open ended\n"}}},
		{"a = \"open ended", {{"a", "open ended"}}},
		{"# note", {{"#", "1"}, {"note", "1"}}},
		{"Sound=0 Music=0", {{"Sound", "0"}, {"Music", "0"}}},
		{"a=", {{"a", ""}}},
		{"a =  \t", {{"a", ""}}},
		{"a=\"\"", {{"a", ""}}},
		{"a=b=c", {{"a", "b=c"}}},
		{"q=\"x\"b", {{"q", "x"}, {"b", "1"}}},
		{"a\tb\r\nc", {{"a", "1"}, {"b", "1"}, {"c", "1"}}},
		{"a = 1 a = 2", {{"a", "2"}}},
		{"a\n=\n3", {{"a", "3"}}},
		{" \t\r\n ", {{"", "(null)"}}},
		{longOption.c_str(), {{longName.substr(0, 199), longValue.substr(0, 199)}, {longName, "(null)"}}},
	};
	for (const Case& c : cases) {
		// A fresh store per row; otherwise the "(null)" expectations could meet a setting left by
		// an earlier row.
		Config::Close();
		Config::Open();
		Config::ProcessOption(c.text);
		for (const auto& [name, value] : c.expected) EXPECT_EQ(Value(name.c_str()), value) << "option text: " << c.text << " name: " << name;
	}
}

TEST_F(ConfigTest, OptionValuesAreStoredAsStringsAndConvertedWhenRead)
{
	Config::ProcessCommandLine("Fog=yes Sound=1 Clouds=2.5");
	// The return value is the Lua type, and the value itself is left on the Lua stack. The pop
	// that follows keeps the stack balanced.
	EXPECT_EQ(Config::GetScopedValue("Fog"), LUA_TSTRING);
	lua_pop(Script::State(), 1);
	// "yes" is text that does not convert to a number, so it reads as false, just like "0".
	EXPECT_FALSE(Config::GetBool("Fog"));
	EXPECT_TRUE(Config::GetBool("Sound"));
	EXPECT_FLOAT_EQ(Config::GetFloat("Clouds"), 2.5f);
}

// Text is read as a number: the integer getter drops the fraction towards zero (-2.9 gives -2) and
// clamps what does not fit (1e10 gives INT_MAX). Tables and functions read like an absent setting.
TEST_F(ConfigTest, GettersConvertEveryKindOfValue)
{
	// These values come from a script because they are of kinds the text setter cannot produce.
	Run("t = {} b_true = true b_false = false f = print");
	struct Case {
		const char* name;
		const char* text; // Set with this text first unless null
		std::string asText;
		float asFloat;
		int asInt;
		bool asBool;
	};
	const Case cases[] = {
		{"s1", "2.9", "2.9", 2.9f, 2, true},
		{"s2", "-2.9", "-2.9", -2.9f, -2, true},
		{"s3", "yes", "yes", 0, 0, false},
		{"s4", "0", "0", 0, 0, false},
		{"s5", "1e10", "1e10", 1e10f, INT_MAX, true},
		{"s6", "-1e10", "-1e10", -1e10f, INT_MIN, true},
		{"s7", "", "", 0, 0, false},
		{"absent", nullptr, "(null)", 0, 0, false},
		{"t", nullptr, "(null)", 0, 0, false},
		{"f", nullptr, "(null)", 0, 0, false},
		{"b_true", nullptr, "1", 1, 1, true},
		{"b_false", nullptr, "(null)", 0, 0, false},
	};
	for (const Case& c : cases) {
		if (c.text) Config::Set(c.name, c.text);
		EXPECT_EQ(Value(c.name), c.asText) << c.name;
		EXPECT_FLOAT_EQ(Config::GetFloat(c.name), c.asFloat) << c.name;
		EXPECT_EQ(Config::GetInt(c.name), c.asInt) << c.name;
		EXPECT_EQ(Config::GetBool(c.name), c.asBool) << c.name;
	}
}

// Sixteen significant digits expose float rounding: 0.1f is really 0.100000001490116119..., which
// prints as 0.1000000014901161, while 97 and 0.5 are exact and stay short.
TEST_F(ConfigTest, NumbersReadBackAsTextWithSixteenDigits)
{
	Config::SetFloat("whole", 97.0f);
	Config::SetFloat("half", 0.5f);
	Config::SetFloat("tenth", 0.1f);
	Config::SetInt("negative", -3);
	Config::SetBool("on", true);
	// A false written here reads back as "0", unlike a false assigned by a script, which reads as
	// absent in the test above.
	Config::SetBool("off", false);
	EXPECT_EQ(Value("whole"), "97");
	EXPECT_EQ(Value("half"), "0.5");
	EXPECT_EQ(Value("tenth"), "0.1000000014901161");
	EXPECT_EQ(Value("negative"), "-3");
	EXPECT_EQ(Value("on"), "1");
	EXPECT_EQ(Value("off"), "0");
	// Scripts see whole numbers without a decimal point, as configuration files expect.
	std::string text;
	ASSERT_TRUE(Script::EvaluateToText("return tostring(whole)", &text));
	EXPECT_EQ(text, "97");
	// Setting null removes the setting rather than storing an empty text.
	Config::Set("whole", nullptr);
	EXPECT_EQ(Value("whole"), "(null)");
}

TEST_F(ConfigTest, GetTextSurvivesCollectionUntilTheNextCall)
{
	Config::Set("name", "a long enough text that the interpreter allocates it");
	const char* text = Config::Get("name");
	// Dropping the global lets the collector free the interpreter's copy of the string. The
	// pointer from Config::Get must still be readable, so it cannot depend on the global staying
	// alive.
	Run("name = nil collectgarbage() collectgarbage()");
	EXPECT_STREQ(text, "a long enough text that the interpreter allocates it");
}

// Any nonzero number counts as on and becomes "0"; everything else becomes "1". The "-0.5" row
// shows that the fraction counts, since cut to an integer it would be 0 and the result "1".
TEST_F(ConfigTest, ToggleReadsTheScopedValueAndWritesTheGlobal)
{
	struct Case {
		const char* before; // null: absent
		const char* after;
	};
	const Case cases[] = {{nullptr, "1"}, {"0", "1"}, {"1", "0"}, {"2", "0"}, {"yes", "1"}, {"-0.5", "0"}};
	for (const Case& c : cases) {
		Config::Set("Key", c.before);
		Config::Toggle("Key");
		EXPECT_EQ(Value("Key"), c.after) << (c.before ? c.before : "absent");
	}

	// The global starts absent and the scope holds 1, which tells the two apart: reading the scope
	// writes "0" to the global, reading the global would have written "1".
	Run("Fog = nil Peak = { Fog = 1 }");
	Config::SetLocalScope("Peak");
	Config::Toggle("Fog");
	EXPECT_EQ(Value("Fog"), "1"); // the scope table still wins
	// Clearing the scope uncovers the global that Toggle wrote.
	Config::SetLocalScope(nullptr);
	EXPECT_EQ(Value("Fog"), "0");
}

// A name is tried in the scope table first and then among the globals. Each dot steps into a
// nested table, and a numeric part such as the 1 in text.en.run.1.name reaches an array element. A
// path that ends at a table or passes through a plain value reads as absent.
TEST_F(ConfigTest, ScopedAndDottedLookup)
{
	// A field set to nil in a Lua table is the same as no field, so Fog under Peak falls back to
	// the global 1.
	Run("ViewAngle = 90 Fog = 1 Only = 'global'"
	    " Peak = { ViewAngle = 75, Fog = nil, text = { en = { ui = { quit = 'Leave' } } } }"
	    " text = { en = { ui = { quit = 'Quit' }, run = { { name = 'First' } } } }");
	struct Case {
		const char* scope;
		const char* name;
		const char* expected;
	};
	const Case cases[] = {
		{nullptr, "ViewAngle", "90"},
		{"Peak", "ViewAngle", "75"},
		{"Peak", "Fog", "1"},
		{"Peak", "Only", "global"},
		{nullptr, "text.en.ui.quit", "Quit"},
		{"Peak", "text.en.ui.quit", "Leave"},
		{"Peak", "text.en.ui.missing", "(null)"},
		{nullptr, "text.en.run.1.name", "First"},
		{nullptr, "text.en.run.2.name", "(null)"},
		{nullptr, "ViewAngle.x", "(null)"},
		{nullptr, "text.en", "(null)"},
		{nullptr, "missing.a.b", "(null)"},
		{nullptr, "text..quit", "(null)"},
		{"Nowhere", "ViewAngle", "90"},
		{"ViewAngle", "ViewAngle", "90"},
	};
	for (const Case& c : cases) {
		// Unknown scopes and scopes that name a number instead of a table are accepted here;
		// lookup then goes straight to the globals.
		Config::SetLocalScope(c.scope);
		EXPECT_EQ(Value(c.name), c.expected) << (c.scope ? c.scope : "no scope") << " " << c.name;
	}
}

// Setters ignore the scope and do not split at dots, so a value just written may not be what the
// getters return.
TEST_F(ConfigTest, SettersWriteThePlainGlobalOfTheFullName)
{
	Run("Peak = { ViewAngle = 75 }");
	Config::SetLocalScope("Peak");
	Config::SetInt("ViewAngle", 110);
	EXPECT_EQ(Value("ViewAngle"), "75");
	Config::Set("a.b", "dotted");
	// The getter looks for a field b in a table a, which does not exist. The value sits in one
	// global whose name contains the dot.
	EXPECT_EQ(Value("a.b"), "(null)");
	std::string text;
	// The script sees the global 110 although the scoped read above gives 75, and reaches the
	// dotted name by indexing _G.
	ASSERT_TRUE(Script::EvaluateToText("return ViewAngle .. ' ' .. _G['a.b']", &text));
	EXPECT_EQ(text, "110 dotted");
}

TEST_F(ConfigTest, MetatablesOnTheGlobalsDoNotRunOrFail)
{
	// Both handlers raise an error, so a lookup or assignment that honoured metatables would fail
	// on any name not yet present.
	Run("setmetatable(_G, { __index = function() error('index') end,"
	    " __newindex = function() error('newindex') end })");
	EXPECT_EQ(Value("absent"), "(null)");
	Config::Set("Fresh", "1");
	EXPECT_EQ(Value("Fresh"), "1");
	// A plain assignment to the new global t would run the raising __newindex handler from above;
	// rawset goes round it.
	Run("rawset(_G, 't', setmetatable({}, { __index = function() error('field') end }))");
	EXPECT_EQ(Value("t.x"), "(null)");
}

// A registered function must survive each way of writing a setting: option text, both setters and
// Toggle. Otherwise a line in a configuration file could disable part of the script interface.
TEST_F(ConfigTest, SettingsCannotReplaceRegisteredFunctions)
{
	Script::Register("game_get_current_run", SevenNative_lua);
	// The bare word matters too: it would otherwise store "1" over print.
	Config::ProcessOption("game_get_current_run=1 print");
	Config::Set("game_get_current_run", "2");
	Config::SetInt("game_get_current_run", 3);
	Config::Toggle("game_get_current_run");
	EXPECT_TRUE(Script::IsRegistered("game_get_current_run"));
	EXPECT_TRUE(Script::IsRegistered("print"));
	// The newest output line belongs to the last attempt, the Toggle.
	EXPECT_NE(std::string(Console::GetLine(1)).find("ignored"), std::string::npos) << Console::GetLine(1);
	std::string text;
	ASSERT_TRUE(Script::EvaluateToText("return game_get_current_run()", &text));
	EXPECT_EQ(text, "7");
}

// With the store closed, writing throws, while reading quietly gives null, 0 or false.
TEST_F(ConfigTest, SettersNeedAnOpenStore)
{
	Config::Close();
	EXPECT_THROW(Config::Set("a", "1"), Error);
	EXPECT_EQ(Config::Get("a"), nullptr);
	EXPECT_EQ(Config::GetInt("a"), 0);
	EXPECT_FALSE(Config::GetBool("a"));
	Config::Open();
	Config::Open(); // opening twice keeps the state
	Config::Set("a", "1");
	// Opening again after a write must not start a new state, or the setting would be lost.
	Config::Open();
	EXPECT_EQ(Value("a"), "1");
}

// The fractions read back as "0.6" and "1.2". Passed through a float they would show rounding
// digits, as 0.1f does in the sixteen-digit test.
TEST_F(ConfigTest, DefaultsCoverTheTableAndLeaveDashKeysAbsent)
{
	Config::SetDefaults();
	const std::map<std::string, std::string> stored = {
		{"ViewAngle", "97"}, {"SnowDensity", "0.6"}, {"DiffuseLightingFactor", "1.2"}, {"FogDistance", "25000"},
		{"Language", "en"}, {"CDAudioMountPoint", "/mnt/cdrom"}, {"HelicamDefaultAngle", "-75"},
		{"HelicamCenterZ", "32767"}, {"RecordMoviePause", "1"}, {"Cloud1ZSpeed", "0"}, {"ConsoleHeight", "10"},
	};
	for (const auto& [name, value] : stored) EXPECT_EQ(Value(name.c_str()), value) << name;
	// These names get no default, so code reading them before another source sets them gets null,
	// 0 or false.
	for (const char* absent : {"Snowfall", "DisableDetailMapping", "RewindsAllowed", "MasterVolume", "OGLModeIndex", "PerfTest"})
		EXPECT_EQ(Value(absent), "(null)") << absent;
}

// The order is defaults, preload.lua, the configuration file, startup.lua, then the command line,
// and the last writer wins. Each "Beats" name is set by two neighbouring sources to pin one step
// of that order.
TEST_F(ConfigTest, StartupSourcesApplyInOrder)
{
	TempDir root;
	root.Write("data/preload.lua", "FogDistance = 1 FromPreload = 'preload' FileBeatsPreload = 'preload'");
	// The file is read line by line. The unclosed quote therefore ends with its own line and keeps
	// the newline, text after 999 characters of a line is dropped instead of being read as another
	// line, and a last line needs no newline.
	root.Write("config.txt",
	           "FileBeatsPreload = file\n"
	           "StartupBeatsFile = file\r\n"
	           "Open = \"abc\n" +
	               std::string(999, ' ') + "Cut=1\n" + "LastLine = 1");
	root.Write("startup.lua", "StartupBeatsFile = 'startup' LineBeatsStartup = 'startup'");
	ScopedChdir inData(root / "data");
	// DisableDetailMapping is turned into DetailMapping "0"; without it the next test finds "1".
	Config::ApplyStartupSources("LineBeatsStartup=line DisableDetailMapping");
	const std::map<std::string, std::string> expected = {
		{"ViewAngle", "97"},
		{"FogDistance", "1"},
		{"FromPreload", "preload"},
		{"FileBeatsPreload", "file"},
		{"StartupBeatsFile", "startup"},
		{"LineBeatsStartup", "line"},
		{"Open", "abc\n"},
		{"Cut", "(null)"},
		{"LastLine", "1"},
		{"DetailMapping", "0"},
	};
	for (const auto& [name, value] : expected) EXPECT_EQ(Value(name.c_str()), value) << name;
}

TEST_F(ConfigTest, StartupWithoutFilesKeepsDefaultsAndReportsNothing)
{
	TempDir root;
	// The directory has to exist to be entered, but it stays empty: no preload, configuration or
	// startup file is present.
	std::filesystem::create_directories(root / "data");
	ScopedChdir inData(root / "data");
	// Copied before the call, so that a report pushed as the new first line would show up as a
	// difference.
	const std::string before = Console::GetLine(1);
	Config::ApplyStartupSources("");
	EXPECT_EQ(Value("ViewAngle"), "97");
	EXPECT_EQ(Value("DetailMapping"), "1");
	EXPECT_EQ(Console::GetLine(1), before);
}

TEST_F(ConfigTest, StartupScriptErrorIsReportedAndLaterSourcesStillApply)
{
	TempDir root;
	// Globals assigned before the error stay; the rest of the chunk does not run.
	root.Write("data/preload.lua", "Before = 1 error('preload broke') After = 1");
	root.Write("config.txt", "FromFile = 1\n");
	ScopedChdir inData(root / "data");
	Config::ApplyStartupSources("FromLine=1");
	EXPECT_EQ(Value("Before"), "1");
	EXPECT_EQ(Value("After"), "(null)");
	EXPECT_EQ(Value("FromFile"), "1");
	EXPECT_EQ(Value("FromLine"), "1");
	bool reported = false;
	for (int back = 1; back < Console::OUTPUT_LINES; ++back)
		reported = reported || std::string(Console::GetLine(back)).find("preload broke") != std::string::npos;
	EXPECT_TRUE(reported);
}

// Each case exports one key over a copy of its input, compares the whole file with the golden
// output, then loads that file into a fresh store to see what the next start would read.
TEST_F(ConfigTest, ExportValueMatchesGoldenFiles)
{
	struct Case {
		const char* name; // golden files export_<name>.in.txt (optional) and .out.txt
		const char* key;
		const char* value;
		const char* readBack; // what reading the written file gives
	};
	const Case cases[] = {
		{"replace", "Fog", "0", "2"}, // only the first line is replaced; a later duplicate still wins
		{"append", "Fog", "0", "0"},
		{"absent", "Fog", "0", "0"},
		{"glued", "Fog", "0", "0"}, // "Fog=1" is kept and read first
		{"no_final_newline", "Fog", "0", "0"},
		{"quote", "Message", "say \"hi\"\r\nInjected=1", "say hiInjected=1"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		TempDir dir;
		const std::string config = dir / "config.txt";
		const std::string input = GoldenPath(std::string("export_") + c.name + ".in.txt");
		// A case without an input file starts with no configuration file, so the export has to
		// create it.
		if (std::filesystem::exists(input)) dir.Write("config.txt", TempDir::Read(input));
		Config::SetConfigFilePath(config.c_str());
		Config::Set(c.key, c.value);
		ASSERT_TRUE(Config::ExportValue(c.key));
		EXPECT_EQ(TempDir::Read(config), TempDir::Read(GoldenPath(std::string("export_") + c.name + ".out.txt")));
		EXPECT_FALSE(std::filesystem::exists(dir / "config.tmp"));
		// Without a new store, the value set above could satisfy the read-back even if the file
		// were wrong.
		Config::Close();
		Config::Open();
		std::filesystem::create_directories(dir / "data");
		ScopedChdir inData(dir / "data");
		Config::ApplyStartupSources("");
		EXPECT_EQ(Value(c.key), c.readBack);
		// In the "quote" case a line break inside the value must not start a second option. The
		// quotes and the line break are dropped, which leaves the single value "say hiInjected=1".
		EXPECT_EQ(Value("Injected"), "(null)");
	}
}

TEST_F(ConfigTest, ExportValueWritesTheGlobalAndAnEmptyTextForAbsent)
{
	TempDir dir;
	const std::string config = dir / "config.txt";
	Config::SetConfigFilePath(config.c_str());
	Run("Peak = { ViewAngle = 75 }");
	Config::SetLocalScope("Peak");
	Config::SetInt("ViewAngle", 110);
	ASSERT_TRUE(Config::ExportValue("ViewAngle"));
	// An absent setting is still written, as an empty text, and the line exported before it is
	// kept.
	ASSERT_TRUE(Config::ExportValue("Missing"));
	EXPECT_EQ(TempDir::Read(config), "ViewAngle = \"110\"\nMissing = \"\"\n");
}

// Three ways to fail: the temporary cannot be created, the old file cannot be read, and the
// directory does not exist. Each returns false instead of throwing.
TEST_F(ConfigTest, ExportValueFailureKeepsTheOldFile)
{
	{
		TempDir dir;
		const std::string config = dir.Write("config.txt", "Keep = \"1\"\n");
		std::filesystem::create_directories(dir / "config.tmp"); // the temporary cannot be created
		Config::SetConfigFilePath(config.c_str());
		Config::Set("Fog", "0");
		EXPECT_FALSE(Config::ExportValue("Fog"));
		EXPECT_EQ(TempDir::Read(config), "Keep = \"1\"\n");
		EXPECT_NE(std::string(Console::GetLine(1)).find("not saved"), std::string::npos) << Console::GetLine(1);
	}
	{
		TempDir dir;
		std::filesystem::create_directories(dir / "config.txt"); // exists, cannot be read
		Config::SetConfigFilePath((dir / "config.txt").c_str());
		EXPECT_FALSE(Config::ExportValue("Fog"));
		EXPECT_TRUE(std::filesystem::is_directory(dir / "config.txt"));
		// A failed read must stop the export before it leaves a temporary behind.
		EXPECT_FALSE(std::filesystem::exists(dir / "config.tmp"));
	}
	{
		TempDir dir;
		Config::SetConfigFilePath((dir / "missing/config.txt").c_str());
		EXPECT_FALSE(Config::ExportValue("Fog"));
	}
}

TEST_F(ConfigTest, AConfigurationThatIsNoRegularFileIsReportedAndKept)
{
	const HostileFiles files("txt");
	ScopedChdir here(files.Dir().Path()); // short names: console lines are short
	for (const HostileFiles::Entry& e : files.Entries()) {
		SCOPED_TRACE(e.name);
		// Opening a FIFO for reading normally blocks until a writer appears, so a loader that
		// opened one blindly would hang here.
		FifoRescue rescue(e.path);
		Config::SetConfigFilePath(e.fileName.c_str());
		Config::ApplyStartupSources("FromLine=1");
		EXPECT_EQ(Value("FromLine"), "1");
		// More than one line may be printed during startup, so the report is looked for among the
		// newest three.
		EXPECT_NE(RecentLines(3).find(e.message), std::string::npos) << RecentLines(3);
		// Nothing may replace what could not be read.
		EXPECT_FALSE(Config::ExportValue("FromLine"));
		EXPECT_NE(std::string(Console::GetLine(1)).find(e.message), std::string::npos) << RecentLines(3);
	}
	// The entries must still be what they were: an export that renamed a temporary over them would
	// leave regular files.
	EXPECT_TRUE(std::filesystem::is_fifo(files.Entries()[HostileFiles::FIFO].path));
	EXPECT_TRUE(std::filesystem::is_symlink(files.Entries()[HostileFiles::DEVICE_LINK].path));
	EXPECT_EQ(std::filesystem::file_size(files.Entries()[HostileFiles::HUGE_SPARSE].path), HostileFiles::HUGE_BYTES);
	Config::SetConfigFilePath(nullptr);
}

TEST_F(ConfigTest, ConfigFilePathAndItsTemporaryTwin)
{
	// The fixture passes a null path, which restores this default.
	EXPECT_STREQ(Config::GetConfigFilePath(), "../config.txt");
	TempDir dir;
	const std::string config = dir / "settings";
	Config::SetConfigFilePath(config.c_str());
	Config::Set("Fog", "1");
	ASSERT_TRUE(Config::ExportValue("Fog"));
	EXPECT_EQ(TempDir::Read(config), "Fog = \"1\"\n");
	// A name without an extension gets .tmp appended, whereas config.txt uses config.tmp. After a
	// successful export the temporary is gone.
	EXPECT_FALSE(std::filesystem::exists(dir / "settings.tmp"));
}
