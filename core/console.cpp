/*
 * Typed characters edit one slot of the Command ring in place, and Enter moves on to the next slot
 * and runs the line left behind as a script chunk. Text comes back through Log, which splits it at
 * line ends and hands each piece to AppendLine. The slot at ActiveLine in the Buffer ring holds
 * the prompt, so output overwrites that slot and the prompt is rebuilt in the next one. Code that
 * changes the edited line or moves either ring must therefore end with RebuildPrompt. The watch
 * chunk is kept apart from the rings and runs whenever GetWatchText is called.
 */
#include "core/console.h"

#include "core/config.h"
#include "core/scripthost.h"
#include "core/updatestate.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace Console {
namespace {

constexpr int MAX_LINE_LENGTH = LINE_SIZE - 1;
constexpr int MAX_PRINT_VALUES = 40;
constexpr unsigned char BACKQUOTE = '`';

bool IsOpen = false;
bool Active = false;
char Buffer[OUTPUT_LINES][LINE_SIZE];
int ActiveLine = 0;
char Command[COMMAND_LINES][LINE_SIZE];
int ActiveCommand = 0;
int CursorX = 0;
int HistPointer = 0;
std::optional<std::string> DebugWatch;
// The watch runs with the trust of the script that set it.
Script::Trust WatchTrust = Script::Trust::Trusted;

// Ring indices step backwards from the active line; % alone would go negative.
int PositiveModulo(int value, int size)
{
	// With size 20, -1 leaves the remainder -1, which becomes slot 19.
	const int r = value % size;
	return r < 0 ? r + size : r;
}

// The pointer names the current slot only: ask again after ActiveCommand has moved.
char* EditedLine()
{
	return Command[ActiveCommand];
}

// "> " and as much of the edited line as the 79 characters of a line hold.
void RebuildPrompt()
{
	std::snprintf(Buffer[ActiveLine], LINE_SIZE, "> %.77s", EditedLine());
}

bool EchoEnabled()
{
	// Log also runs before the store exists, hence the IsOpen test. In the environment, everything
	// but empty text and exactly "0" turns the echo on, even "false".
	if (Config::IsOpen() && Config::GetBool("ConsoleEcho")) return true;
	const char* environment = std::getenv("ConsoleEcho");
	return environment && *environment && std::strcmp(environment, "0") != 0;
}

void AppendLine(const char* text, size_t length)
{
	const size_t kept = std::min(length, static_cast<size_t>(MAX_LINE_LENGTH));
	std::memcpy(Buffer[ActiveLine], text, kept);
	Buffer[ActiveLine][kept] = '\0';
	if (EchoEnabled()) std::printf("%s\n", Buffer[ActiveLine]);
	// Console::Open clears the ring, so what start-up scripts report before it (and
	// shutdown after Close) would otherwise never be seen.
	if (!IsOpen) std::fprintf(stderr, "%s\n", Buffer[ActiveLine]);
	// The text took the prompt's slot, so the prompt moves on and overwrites the oldest line of
	// the ring.
	ActiveLine = PositiveModulo(ActiveLine + 1, OUTPUT_LINES);
	RebuildPrompt();
}

void ReplaceByHistory()
{
	char* line = EditedLine();
	// With ActiveCommand 2 and HistPointer 3, the index -1 wraps to slot 9. A distance of 0 or 10
	// names the edited line itself, which memcpy must not copy onto itself. Otherwise the entry
	// replaces what was being typed.
	const char* entry = Command[PositiveModulo(ActiveCommand - HistPointer, COMMAND_LINES)];
	if (entry != line) std::memcpy(line, entry, LINE_SIZE);
	CursorX = static_cast<int>(std::strlen(line));
}

void EnterCommand()
{
	const std::string command = EditedLine();
	// The echo line, "> " and the command, stays where it is.
	ActiveLine = PositiveModulo(ActiveLine + 1, OUTPUT_LINES);
	// The entered line stays behind as the newest history entry. The slot moved to held the oldest
	// one, which is lost when it is cleared.
	ActiveCommand = PositiveModulo(ActiveCommand + 1, COMMAND_LINES);
	// Cleared before the chunk runs, so that its output is followed by an empty prompt.
	EditedLine()[0] = '\0';
	CursorX = 0;
	HistPointer = 0;
	RebuildPrompt();
	// The leading '=' makes Lua show the rest of the name unchanged in error messages.
	Script::RunString(command.c_str(), "=console");
}

void InsertCharacter(char c)
{
	if (CursorX < 0 || CursorX >= MAX_LINE_LENGTH) return;
	char* line = EditedLine();
	const size_t cursor = static_cast<size_t>(CursorX);
	const size_t length = std::strlen(line);
	// On a full line the last character drops off. Inserting x at cursor 1 of "abc" gives
	// newLength 4, so two bytes move right and the result is "axbc".
	const size_t newLength = std::min(length + 1, static_cast<size_t>(MAX_LINE_LENGTH));
	// The tail that still fits after the cursor.
	if (newLength > cursor + 1) std::memmove(line + cursor + 1, line + cursor, newLength - cursor - 1);
	line[CursorX] = c;
	line[newLength] = '\0';
	++CursorX;
}

void HandleCharacter(unsigned char c)
{
	// Tested before Active, since this key must also work while the console is closed. It never
	// reaches the edited line.
	if (c == BACKQUOTE) {
		Active = !Active;
		return;
	}
	if (!Active) return;
	char* line = EditedLine();
	const int length = static_cast<int>(std::strlen(line));
	switch (c) {
	case 13:
		EnterCommand();
		break;
	case 8:
		if (CursorX > 0) {
			// The count includes the terminator: in "abcd" with the cursor at 2, the three bytes
			// of "cd" and its end move to index 1.
			std::memmove(line + CursorX - 1, line + CursorX, length - CursorX + 1);
			--CursorX;
		}
		break;
	case 4:
	case Input::EDIT_DELETE:
		if (CursorX < length) std::memmove(line + CursorX, line + CursorX + 1, length - CursorX);
		break;
	case 16:
	case Input::EDIT_UP:
	case Input::EDIT_PAGE_UP:
		if (HistPointer <= COMMAND_LINES - 1) {
			++HistPointer;
			ReplaceByHistory();
		}
		break;
	case 14:
	case Input::EDIT_DOWN:
	case Input::EDIT_PAGE_DOWN:
		// Already at the edited line, a further step down empties it.
		if (HistPointer == 0) {
			line[0] = '\0';
			CursorX = 0;
		} else {
			--HistPointer;
			ReplaceByHistory();
		}
		break;
	case 6:
	case Input::EDIT_RIGHT:
		if (CursorX < length) ++CursorX;
		break;
	case 2:
	case Input::EDIT_LEFT:
		if (CursorX > 0) --CursorX;
		break;
	case 1:
	case Input::EDIT_HOME:
		CursorX = 0;
		break;
	case 5:
	case Input::EDIT_END:
		CursorX = length;
		break;
	default:
		if (c >= 32 && c <= 126) InsertCharacter(static_cast<char>(c));
		break;
	}
	RebuildPrompt();
}

// Each argument starts a line of its own and an empty line ends the call: print("a", 2) logs "a",
// "2" and "". The tostring function stays above the arguments, where each round finds it again
// after popping its result.
int Print_lua(lua_State* L)
{
	const int count = lua_gettop(L);
	if (count > MAX_PRINT_VALUES) return luaL_error(L, "too many arguments");
	lua_getglobal(L, "tostring");
	for (int i = 1; i <= count; ++i) {
		lua_pushvalue(L, -1);
		lua_pushvalue(L, i);
		if (lua_pcall(L, 1, 1, 0) != LUA_OK) return luaL_error(L, "error in `tostring' called by `print'");
		size_t length = 0;
		// The type is tested first because lua_tolstring would also accept a number and convert
		// it.
		const char* text = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &length) : nullptr;
		if (!text) return luaL_error(L, "`tostring' must return a string to `print'");
		Log(std::string(text, length).c_str());
		lua_pop(L, 1);
	}
	Log("");
	return 0;
}

int Alert_lua(lua_State* L)
{
	Log(luaL_checkstring(L, 1));
	return 0;
}

int DebugWatch_lua(lua_State* L)
{
	if (lua_isnoneornil(L, 1)) {
		DebugWatch.reset();
		return 0;
	}
	// A value that is no string raises a script error here, before the old watch is replaced.
	DebugWatch = luaL_checkstring(L, 1);
	WatchTrust = Script::CurrentTrust();
	return 0;
}

} // namespace

void Open()
{
	std::memset(Buffer, 0, sizeof Buffer);
	std::memset(Command, 0, sizeof Command);
	ActiveLine = 0;
	ActiveCommand = 0;
	CursorX = 0;
	HistPointer = 0;
	Active = false;
	DebugWatch.reset();
	RebuildPrompt();
	IsOpen = true;

	// Script::Register throws without an interpreter and Config::SetInt throws without an open
	// store, so both must follow this call.
	Config::Open();
	Script::Register("print", Print_lua);
	Script::Register("_ALERT", Alert_lua);
	Script::Register("debug_watch", DebugWatch_lua);
	Log("Velmora console");
	Config::SetInt("ConsoleHeight", 10);
}

// The rings are kept, so later Log calls still work and also go to standard error.
void Close()
{
	DebugWatch.reset();
	Active = false;
	IsOpen = false;
}

bool IsActive()
{
	return Active;
}

void Update(const UpdateState& state)
{
	for (int i = 0; i < state.Events.TypedCount; ++i) HandleCharacter(state.Events.Typed[i]);
}

void Log(const char* text)
{
	// Null and empty text both give one empty line; "a\n\nb" gives "a", an empty line and "b".
	if (!text) text = "";
	// One line per line end; a final line end ends the last line.
	for (;;) {
		const char* end = std::strchr(text, '\n');
		if (!end) {
			AppendLine(text, std::strlen(text));
			return;
		}
		AppendLine(text, end - text);
		text = end + 1;
		if (!*text) return;
	}
}

void Printf(const char* format, ...)
{
	// The cut comes before Log splits the text, so it limits the whole text and not each line.
	char text[MAX_LINE_LENGTH];
	va_list args;
	va_start(args, format);
	std::vsnprintf(text, sizeof text, format, args);
	va_end(args);
	Log(text);
}

const char* GetLine(int back)
{
	if (back < 0 || back >= OUTPUT_LINES) return "";
	// The pointer leads into the ring, so its text changes as later output reuses the slot.
	return Buffer[PositiveModulo(ActiveLine - back, OUTPUT_LINES)];
}

const char* GetPromptText()
{
	return EditedLine();
}

int GetCursorX()
{
	return CursorX;
}

int GetVisibleLineCount()
{
	// An absent or non-numeric setting reads as 0 and so shows one line.
	return std::clamp(Config::GetInt("ConsoleHeight"), 1, OUTPUT_LINES);
}

bool GetWatchText(std::string* out)
{
	if (!DebugWatch) return false;
	// A copy: the chunk may replace or clear the watch while it runs.
	const std::string chunk = *DebugWatch;
	return Script::EvaluateToText(chunk.c_str(), out, WatchTrust);
}

} // namespace Console
