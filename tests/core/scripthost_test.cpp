/*
 * Runs small Lua chunks through Script and checks what they leave behind: results, globals,
 * console lines, stack height and trust level. Native helpers registered as Lua functions throw
 * C++ exceptions or start a nested chunk, so a test can enter the host again from inside a running
 * script. Values come back through globals, read with Value and Config, or on the stack of
 * Script::State(). Console lines are counted back from the newest, so a check of GetLine(1) has to
 * follow its chunk before anything else prints.
 */
#include "core/scripthost.h"

#include "core/config.h"
#include "core/console.h"
#include "core/error.h"

#include "core/scriptfixture.h"
#include "support/hostilefiles.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using ScriptHostTest = ScriptTest;

int ThrowError_lua(lua_State*)
{
	// Formats to "Bad thing 42", the text that the error tests look for.
	throw Error::Format("Bad thing %d", 42);
}

int ThrowStd_lua(lua_State*)
{
	// A standard exception instead of an Error, so that the boundary between native code and Lua
	// has to convert both.
	throw std::runtime_error("standard failure");
}

// Runs its argument as a trusted chunk, as a native function that runs a fixed
// script would; returns whether it succeeded.
int RunTrusted_lua(lua_State* L)
{
	// Raises a Lua error itself if the argument is missing or cannot be read as a string.
	const char* chunk = luaL_checkstring(L, 1);
	// Asks for Trusted whoever is calling. When the caller is a mountain script, the tests expect
	// the nested chunk to be refused dofile all the same, so this request must not raise the trust
	// in force.
	lua_pushboolean(L, Script::RunString(chunk, "=nested", Script::Trust::Trusted));
	return 1;
}

std::string BinaryChunk(const char* source)
{
	// Compiling needs a state but no libraries. Using a separate one leaves the host's stack and
	// globals alone.
	lua_State* L = luaL_newstate();
	EXPECT_EQ(luaL_loadstring(L, source), LUA_OK);
	std::string bytes;
	lua_dump(
		L,
		[](lua_State*, const void* p, size_t size, void* out) {
			// lua_dump may deliver the chunk in several pieces, so each one is appended, by its
			// size because the bytes can include zeros.
			static_cast<std::string*>(out)->append(static_cast<const char*>(p), size);
			return 0;
		},
		&bytes, 0);
	lua_close(L);
	return bytes;
}

bool ConsoleShows(const std::string& text)
{
	// Goes from the newest line back to the oldest. Each line is searched by itself, so text that
	// is split over two lines is not found.
	for (int back = 1; back < Console::OUTPUT_LINES; ++back)
		if (std::string(Console::GetLine(back)).find(text) != std::string::npos) return true;
	return false;
}

std::string Evaluate(const char* chunk)
{
	std::string text;
	// ASSERT_TRUE cannot be used in a function that returns a value. A failing chunk is recorded
	// here and the caller then compares against empty text.
	EXPECT_TRUE(Script::EvaluateToText(chunk, &text)) << chunk;
	return text;
}

} // namespace

TEST_F(ScriptHostTest, ScriptErrorsReachTheConsoleAndTheProgramGoesOn)
{
	// The "=" makes Lua take the rest of the name as it stands, hence "typed:1:" in messages. This
	// chunk fails while compiling, the next one while running.
	EXPECT_FALSE(Script::RunString("x = = 1", "=typed"));
	EXPECT_NE(std::string(Console::GetLine(1)).find("typed:1:"), std::string::npos) << Console::GetLine(1);
	EXPECT_FALSE(Script::RunString("error('boom')", "=typed"));
	EXPECT_STREQ(Console::GetLine(1), "typed:1: boom");
	// An error value that is a table has neither text nor position, so the report names its type
	// instead.
	EXPECT_FALSE(Script::RunString("error({})", "=typed"));
	EXPECT_STREQ(Console::GetLine(1), "(error object is a table value)");
	EXPECT_TRUE(Script::RunString("after = 1", "=typed"));
	EXPECT_EQ(Config::GetInt("after"), 1);
	// A failed run must take its error message off the stack as well, or values would pile up with
	// every script error.
	EXPECT_EQ(lua_gettop(Script::State()), 0);
}

// A modder's "_ALERT" sees every script error, from text and files alike, in place
// of the console; one that is missing or fails itself leaves the report to the
// console, and one that fails again while reporting cannot recurse.
TEST_F(ScriptHostTest, ScriptErrorsGoThroughALERT)
{
	TempDir dir;
	lua_State* L = Script::State();
	lua_pushstring(L, dir.Write("other.lua", "reached = 1").c_str());
	lua_setglobal(L, "path");
	lua_pushstring(L, dir.Write("broken.lua", "\n error('in file')").c_str());
	lua_setglobal(L, "broken");
	Script::Register("run_trusted", RunTrusted_lua);

	// In each case "marker" is logged just before the failing chunk runs. If it is still the
	// newest line afterwards, the handler took the error and nothing reached the console.
	const struct Case {
		const char* name;
		const char* handler; // the script's _ALERT
		const char* failing;
		const char* caught;                   // the handler's record, "" for none
		std::vector<std::string> consoleTail; // the newest console lines, oldest first
	} cases[] = {
		{"the console's own", nullptr, "error('boom')", "", {"typed:1: boom"}},
		{"a handler of the script's", "function(m) caught = m end", "error('boom')", "typed:1: boom", {"marker"}},
		{"a syntax error", "function(m) caught = m end", "x = = 1", "typed:1: unexpected symbol near '='", {"marker"}},
		{"not a function", "5", "error('boom')", "", {"typed:1: boom"}},
		{"a handler that fails", "function(m) error('handler broke', 0) end", "error('boom')", "",
			{"typed:1: boom", "_ALERT: handler broke"}},
		{"a handler that may not run files", "function(m) dofile(path) end", "error('boom')", "",
			{"typed:1: boom", "_ALERT: test:1: dofile is not available to mountain scripts"}},
		{"a handler whose own script fails", "function(m) caught = m; run_trusted('error(\\'again\\', 0)') end",
			"error('boom')", "typed:1: boom", {"again"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// The globals outlive a case, so an earlier record would otherwise pass for this one's.
		Run("caught = nil reached = nil");
		// The handler is installed by a trusted chunk and the failing chunk is trusted too, yet a
		// dofile inside the handler is expected to be refused as in a mountain script.
		if (c.handler) Run((std::string("_ALERT = ") + c.handler).c_str());
		Console::Log("marker");
		EXPECT_FALSE(Script::RunString(c.failing, "=typed"));
		// Value shows an unset global as "(null)". In the last case this also proves that "again"
		// did not reach the handler a second time, since that would have replaced "typed:1: boom".
		EXPECT_EQ(Value("caught"), *c.caught ? c.caught : "(null)");
		EXPECT_EQ(Config::Get("reached"), nullptr);
		const int n = int(c.consoleTail.size());
		// The tail is listed oldest first while GetLine counts from the newest: with two lines,
		// entry 0 is GetLine(2) and entry 1 is GetLine(1).
		for (int i = 0; i < n; i++) EXPECT_EQ(Console::GetLine(n - i), c.consoleTail[size_t(i)]) << i;
		EXPECT_EQ(lua_gettop(L), 0);
		EXPECT_EQ(Script::CurrentTrust(), Script::Trust::Trusted);
		Console::Open(); // the console's _ALERT back
	}

	Run("_ALERT = function(m) caught = m end");
	EXPECT_FALSE(Script::RunFile(Value("broken").c_str()));
	// Only the end of the message is compared, because the chunk name begins with the temporary
	// directory and Lua shortens long names at the front.
	EXPECT_NE(Value("caught").find("broken.lua:2: in file"), std::string::npos) << Value("caught");
}

TEST_F(ScriptHostTest, RunFileSkipsMissingFilesSilentlyAndReportsBrokenOnes)
{
	TempDir dir;
	// Copied into a string, so the comparison does not depend on the console's own storage.
	const std::string before = Console::GetLine(1);
	EXPECT_FALSE(Script::RunFile((dir / "missing.lua").c_str()));
	EXPECT_FALSE(Script::RunFile((dir / "missing/deeper.lua").c_str()));
	EXPECT_EQ(Console::GetLine(1), before);

	EXPECT_TRUE(Script::RunFile(dir.Write("good.lua", "#!shebang line is skipped\nfromFile = 3").c_str()));
	EXPECT_EQ(Config::GetInt("fromFile"), 3);
	EXPECT_FALSE(Script::RunFile(dir.Write("bad.lua", "local x = \n error('in file')").c_str()));
	EXPECT_TRUE(ConsoleShows("bad.lua:2: in file")) << Console::GetLine(1);
}

TEST_F(ScriptHostTest, ScriptFilesThatAreNoRegularFilesAreReportedNotRun)
{
	const HostileFiles files("lua");
	// Declared after files and so destroyed before it, while the directory is still there.
	ScopedChdir here(files.Dir().Path()); // short names: console lines are short
	for (const HostileFiles::Entry& e : files.Entries()) {
		SCOPED_TRACE(e.name);
		FifoRescue rescue(e.path);
		EXPECT_FALSE(Script::RunFile(e.fileName.c_str()));
		EXPECT_NE(std::string(Console::GetLine(1)).find(e.message), std::string::npos) << RecentLines(3);
		// Trusted scripts reach the same reader through dofile.
		EXPECT_FALSE(Script::RunString(("dofile('" + e.fileName + "')").c_str(), "=test"));
		EXPECT_NE(std::string(Console::GetLine(1)).find(e.message), std::string::npos) << RecentLines(3);
	}
}

TEST_F(ScriptHostTest, PrecompiledChunksAreRefusedEverywhere)
{
	TempDir dir;
	const std::string binary = BinaryChunk("compiled = 1");
	const std::string path = dir.Write("compiled.lua", binary);
	EXPECT_FALSE(Script::RunFile(path.c_str()));
	EXPECT_TRUE(ConsoleShows("binary")) << Console::GetLine(1);
	// RunString takes a C string, so the chunk ends at its first zero byte. The signature at the
	// start of a binary chunk is still there to be recognised.
	EXPECT_FALSE(Script::RunString(binary.c_str(), "=binary"));

	lua_State* L = Script::State();
	// Pushed with its length, because the chunk contains zero bytes.
	lua_pushlstring(L, binary.data(), binary.size());
	lua_setglobal(L, "chunk");
	lua_pushstring(L, path.c_str());
	lua_setglobal(L, "path");
	// Binary chunks are refused at either trust, even when the mode argument asks for them. load
	// reports this by returning nil, not by raising an error. The reader function hands the chunk
	// over once and then returns nil to mark the end, which covers the form of load that takes
	// pieces.
	for (Script::Trust trust : {Script::Trust::Trusted, Script::Trust::Mountain}) {
		EXPECT_TRUE(Script::RunString("assert(load(chunk) == nil)"
		                              " assert(load(chunk, 'c', 'b') == nil)"
		                              " assert(load(chunk, 'c', 'bt', {}) == nil)"
		                              " local given = false"
		                              " local function reader() if given then return nil end given = true return chunk end"
		                              " assert(load(reader) == nil)",
		                              "=load", trust));
	}
	EXPECT_FALSE(Script::RunString("dofile(path)", "=dofile"));
	// Any of the attempts above that had run the chunk would have set this global.
	EXPECT_EQ(Config::Get("compiled"), nullptr);
}

TEST_F(ScriptHostTest, LoadStillRunsTextChunksWithItsOptions)
{
	// f(1) computes 1 + 1. g sees only the table given as its environment, so its x is 'inside'
	// although no global x is set. The last load does not raise its syntax error but returns nil
	// and the message.
	Run("local f = load('return 1 + ...') loaded = f(1)"
	    " local g = load('return x', 'env', 't', { x = 'inside' }) fromEnv = g()"
	    " local h, message = load('x = = 1', '=named') failed = message");
	EXPECT_EQ(Value("loaded"), "2");
	EXPECT_EQ(Value("fromEnv"), "inside");
	EXPECT_NE(Value("failed").find("named:1:"), std::string::npos) << Value("failed");
}

TEST_F(ScriptHostTest, MountainScriptsCannotReachFileLoaders)
{
	TempDir dir;
	lua_State* L = Script::State();
	lua_pushstring(L, dir.Write("other.lua", "reached = 1").c_str());
	lua_setglobal(L, "path");
	Script::Register("run_trusted", RunTrusted_lua);

	// Different routes to the same loaders: by name, by rawget past any metatable, through a saved
	// reference, from a chunk compiled by load, through a nested trusted run, and under pcall.
	const char* refused[] = {
		"dofile(path)",
		"_G.dofile(path)",
		"rawget(_G, 'dofile')(path)",
		"local d = dofile; d(path)",
		"loadfile(path)()",
		"rawget(_G, 'loadfile')(path)",
		"load('dofile(path)')()",
		"assert(run_trusted('dofile(path)'))",
		"pcall(dofile, path) error('after pcall')",
	};
	for (const char* chunk : refused) {
		// The pcall chunk swallows the refusal and then fails by its own error, so for that one
		// only the check of "reached" tells whether the file ran.
		EXPECT_FALSE(Script::RunString(chunk, "=mountain", Script::Trust::Mountain)) << chunk;
		EXPECT_EQ(Config::Get("reached"), nullptr) << chunk;
	}
	EXPECT_TRUE(ConsoleShows("dofile is not available to mountain scripts"));
	EXPECT_EQ(Script::CurrentTrust(), Script::Trust::Trusted);

	// Run executes at full trust, so these libraries are absent for trusted scripts too, not
	// merely hidden from mountain scripts.
	Run("assert(loadfile == nil and rawget(_G, 'loadfile') == nil)"
	    " assert(io == nil and os == nil and string == nil and package == nil and debug == nil and require == nil)"
	    " assert(math.floor(2.5) == 2)");
}

TEST_F(ScriptHostTest, TrustedScriptsCanRunFiles)
{
	TempDir dir;
	lua_State* L = Script::State();
	lua_pushstring(L, dir.Write("values.lua", "fromDofile = 5 return 7, 8").c_str());
	lua_setglobal(L, "path");
	Script::Register("run_trusted", RunTrusted_lua);
	Run("a, b = dofile(path)");
	EXPECT_EQ(Value("fromDofile"), "5");
	// Joins two strings, "7" and "8", to show that dofile passes on all the results of the file.
	EXPECT_EQ(Value("a") + Value("b"), "78");
	// The counterpart of the refusal for mountain scripts: nested in a trusted chunk, the same
	// native call keeps access to files. The assignment keeps the first of the two results.
	Run("assert(run_trusted('nested = dofile(path)'))");
	EXPECT_EQ(Value("nested"), "7");
	EXPECT_FALSE(Script::RunString("dofile(path .. '.missing')", "=t"));
}

TEST_F(ScriptHostTest, ErrorsThrownInNativeFunctionsBecomeScriptErrors)
{
	Script::Register("thrower", ThrowError_lua);
	Script::Register("std_thrower", ThrowStd_lua);
	// The position in front of the message is that of the script line that called the native
	// function.
	EXPECT_FALSE(Script::RunString("thrower()", "=t"));
	EXPECT_STREQ(Console::GetLine(1), "t:1: Bad thing 42");
	EXPECT_FALSE(Script::RunString("std_thrower()", "=t"));
	EXPECT_STREQ(Console::GetLine(1), "t:1: standard failure");
	// Here pcall, a native function without line numbers, is the direct caller, so the message
	// comes without a position.
	Run("ok, message = pcall(thrower)");
	// Value has no text for false and shows it like an unset global. The message checked next
	// proves that pcall did return.
	EXPECT_EQ(Value("ok"), "(null)");
	EXPECT_EQ(Value("message"), "Bad thing 42");
	EXPECT_EQ(Evaluate("return select(2, pcall(std_thrower))"), "standard failure");
}

TEST_F(ScriptHostTest, RegistrationIsRecognisedUntilTheGlobalChanges)
{
	// A name counts as registered while its global still holds the function given to Register.
	// tostring is native too but comes from Lua's own library, so it does not count.
	Script::Register("native", ThrowError_lua);
	Run("scripted = function() end");
	EXPECT_TRUE(Script::IsRegistered("native"));
	EXPECT_TRUE(Script::IsRegistered("print"));
	EXPECT_FALSE(Script::IsRegistered("scripted"));
	EXPECT_FALSE(Script::IsRegistered("tostring"));
	EXPECT_FALSE(Script::IsRegistered("absent"));
	Run("native = 1");
	EXPECT_FALSE(Script::IsRegistered("native"));
	// Must come last, since nothing can run after it: queries and chunks then return false, while
	// Register throws.
	Config::Close();
	EXPECT_FALSE(Script::IsRegistered("print"));
	EXPECT_THROW(Script::Register("late", ThrowError_lua), Error);
	EXPECT_FALSE(Script::RunString("x = 1", "=closed"));
}

TEST_F(ScriptHostTest, EvaluateToTextGivesTheFirstResult)
{
	struct Case {
		const char* chunk;
		const char* text;
	};
	// Numbers, strings and booleans have a text; tables, functions and a missing result all read
	// "nil". In Lua 2^53 is a float, yet it is expected in full digits without an exponent.
	const Case cases[] = {
		{"return 1 + 1", "2"}, {"return 'a', 'b'", "a"}, {"return 0.5", "0.5"}, {"return 2^53", "9007199254740992"},
		{"x = 1", "nil"},      {"return {}", "nil"},     {"return nil, 5", "nil"}, {"return print", "nil"},
		{"return true", "true"}, {"return 1 == 2", "false"},
	};
	for (const Case& c : cases) EXPECT_EQ(Evaluate(c.chunk), c.text) << c.chunk;

	// Neither a syntax error nor a runtime error may touch the caller's text.
	std::string text = "unchanged";
	EXPECT_FALSE(Script::EvaluateToText("return = 1", &text));
	EXPECT_FALSE(Script::EvaluateToText("error('e')", &text));
	EXPECT_EQ(text, "unchanged");
	EXPECT_EQ(lua_gettop(Script::State()), 0);
}

TEST_F(ScriptHostTest, IsTrueMeansExistsAndNotZero)
{
	struct Case {
		const char* expression;
		bool truth;
	};
	// The number 0.0 is false but the string '0.0' is true, so strings are not converted to
	// numbers: '0' is false as text, and the empty string is true.
	const Case cases[] = {
		{"nil", false},   {"false", false}, {"0", false},   {"'0'", false}, {"0.0", false},  {"true", true},
		{"1", true},      {"-1", true},     {"''", true},   {"'yes'", true}, {"'0.0'", true}, {"{}", true},
	};
	lua_State* L = Script::State();
	for (const Case& c : cases) {
		ASSERT_EQ(luaL_dostring(L, (std::string("return ") + c.expression).c_str()), LUA_OK);
		EXPECT_EQ(Script::IsTrue(L, -1), c.truth) << c.expression;
		// Clears the result, so that the stack is empty for the check after the loop.
		lua_settop(L, 0);
	}
	EXPECT_FALSE(Script::IsTrue(L, 1)); // no value at all
}

TEST_F(ScriptHostTest, PrintWritesOneLinePerValueThenAnEmptyLine)
{
	Run("print(1, 'two', nil, 2.5)");
	// RecentLines joins lines with "|", oldest first. The bar at the end stands before the empty
	// fifth line.
	EXPECT_EQ(RecentLines(5), "1|two|nil|2.5|");
	Run("print()");
	EXPECT_EQ(RecentLines(1), "");
	// A newline inside a value starts a new console line, giving "a", "b" and the closing empty
	// line.
	Run("print('a\\nb')");
	EXPECT_EQ(RecentLines(3), "a|b|");
}

TEST_F(ScriptHostTest, PrintReportsItsLimits)
{
	// Holds one argument, and the loop adds 39 more. The bracket stays open so that both 40 and 41
	// arguments can be made from it.
	std::string forty = "print(1";
	for (int i = 2; i <= 40; ++i) forty += ", 1";
	EXPECT_TRUE(Script::RunString((forty + ")").c_str(), "=t"));
	EXPECT_FALSE(Script::RunString((forty + ", 1)").c_str(), "=t"));
	EXPECT_STREQ(Console::GetLine(1), "t:1: too many arguments");

	// print looks up the global tostring when it runs, so a script that replaces it changes what
	// print gets.
	EXPECT_FALSE(Script::RunString("tostring = function() return {} end print(1)", "=t"));
	EXPECT_STREQ(Console::GetLine(1), "t:1: `tostring' must return a string to `print'");
	EXPECT_FALSE(Script::RunString("tostring = function() error('x') end print(1)", "=t"));
	EXPECT_STREQ(Console::GetLine(1), "t:1: error in `tostring' called by `print'");
}

namespace {

// Loads chunk and calls it through CallLimited.
Script::CallStatus CallLimited(const char* chunk, long limit, Script::Trust trust = Script::Trust::Mountain)
{
	lua_State* L = Script::State();
	EXPECT_EQ(luaL_loadstring(L, chunk), LUA_OK) << chunk;
	// No arguments and one result. After Ok that result is on the stack for the caller to read and
	// remove; after any other status nothing is left.
	return Script::CallLimited(0, 1, trust, limit);
}

// Runs its argument through a limited call, as a native function that calls a
// trigger would.
int CallLimited_lua(lua_State* L)
{
	const char* chunk = luaL_checkstring(L, 1);
	const int top = lua_gettop(L);
	// This limit is far above the outer ones in the tests, so whatever stops the script is the
	// outer limit.
	const Script::CallStatus status = CallLimited(chunk, 1000000000);
	// Brings the stack back to one height, whether or not the call left a result.
	lua_settop(L, top);
	lua_pushinteger(L, int(status));
	return 1;
}

} // namespace

TEST_F(ScriptHostTest, LimitedCallsStopAtTheirLimitAndLeaveNoLimitBehind)
{
	lua_State* L = Script::State();
	// The sum of 1 to 1000 is 1000 * 1001 / 2 = 500500, well within the limit.
	EXPECT_EQ(CallLimited("local n = 0 for i = 1, 1000 do n = n + i end return n", 100000), Script::CallStatus::Ok);
	EXPECT_EQ(lua_tointeger(L, -1), 500500);
	lua_pop(L, 1);
	const int top = lua_gettop(L);
	// 100000 passes take at least one instruction each, twice what the limit allows.
	EXPECT_EQ(CallLimited("for i = 1, 100000 do end", 50000), Script::CallStatus::OverLimit);
	EXPECT_EQ(lua_gettop(L), top);
	EXPECT_EQ(CallLimited("error('plain failure')", 50000), Script::CallStatus::Failed);
	EXPECT_TRUE(ConsoleShows("plain failure"));
	// The helper runs chunks as mountain scripts by default, so dofile is refused, and a refusal
	// counts as Failed, not as OverLimit.
	EXPECT_EQ(CallLimited("return dofile('/dev/null')", 50000), Script::CallStatus::Failed);
	EXPECT_EQ(Script::CurrentTrust(), Script::Trust::Trusted);
	EXPECT_EQ(lua_gettop(L), top);
	// A string doubled without end runs out of the call's memory long before its
	// instructions; a pcall in the script does not hold it either.
	EXPECT_EQ(CallLimited("local s = 'x' for i = 1, 40 do s = s .. s end", 1000000), Script::CallStatus::OverLimit);
	EXPECT_EQ(CallLimited("local s = 'x' while true do pcall(function() s = s .. s end) end", 1000000),
		Script::CallStatus::OverLimit);
	EXPECT_EQ(lua_gettop(L), top);
	// Ordinary scripts afterwards run as long as they need, and take what they need.
	Run("n = 0 for i = 1, 3000000 do n = n + 1 end");
	EXPECT_EQ(Value("n"), "3000000");
	// 27 doublings of one byte make 2^27 = 134217728 bytes.
	Run("local s = 'x' for i = 1, 27 do s = s .. s end big = #s");
	EXPECT_EQ(Value("big"), "134217728");
}

// A limited call made from inside one counts against the outer limit: a loop that
// keeps making such calls is stopped all the same.
TEST_F(ScriptHostTest, NestedLimitedCallsShareTheOuterLimit)
{
	Script::Register("call_limited", CallLimited_lua);
	EXPECT_EQ(CallLimited("while true do call_limited('local x = 1') end", 200000), Script::CallStatus::OverLimit);
	// The inner call spends the budget: the outer stops at its next instruction.
	EXPECT_EQ(CallLimited("local status = call_limited('while true do end') return status", 200000),
		Script::CallStatus::OverLimit);
	// Within the budget, the inner status travels back as an integer and becomes the outer call's
	// own result.
	EXPECT_EQ(CallLimited("return call_limited('return 1')", 200000), Script::CallStatus::Ok);
	EXPECT_EQ(lua_tointeger(Script::State(), -1), int(Script::CallStatus::Ok));
}
