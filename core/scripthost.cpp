#include "core/scripthost.h"

#include "core/console.h"
#include "core/error.h"
#include "core/timer.h"
#include "formats/regularfile.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace Script {
namespace {

lua_State* TheState = nullptr;
Trust ActiveTrust = Trust::Trusted;

// What the interpreter holds, and the most it may hold while a limited call runs.
struct MemoryUse {
	size_t Bytes = 0;
	size_t Limit = SIZE_MAX;
};
MemoryUse Memory;

// The interpreter's allocator: the C heap, counted. Growing past the limit fails (the
// interpreter collects its garbage, tries once more, then raises a memory error);
// shrinking and freeing never do.
void* Allocate(void*, void* block, size_t oldSize, size_t newSize)
{
	const size_t held = block ? oldSize : 0; // without a block oldSize names the kind
	if (newSize == 0) {
		std::free(block);
		Memory.Bytes -= held;
		return nullptr;
	}
	if (newSize > held && newSize - held > Memory.Limit - std::min(Memory.Limit, Memory.Bytes)) return nullptr;
	void* grown = std::realloc(block, newSize);
	if (grown) Memory.Bytes = Memory.Bytes - held + newSize;
	return grown;
}

// The base library's own loader, kept where scripts cannot reach it (the debug
// library, the only way into the registry, is not opened).
constexpr const char* BASE_LOAD_KEY = "velmora.baseload";

// A nested run never raises the trust of the run that started it: a mountain script
// that makes the program run a chunk still cannot reach dofile through it.
class TrustScope {
public:
	explicit TrustScope(Trust requested) : Saved(ActiveTrust)
	{
		if (requested == Trust::Mountain) ActiveTrust = Trust::Mountain;
	}
	~TrustScope() { ActiveTrust = Saved; }
	TrustScope(const TrustScope&) = delete;
	TrustScope& operator=(const TrustScope&) = delete;

private:
	Trust Saved;
};

// Registered functions run behind this: a C++ exception must not cross the
// interpreter's own frames, which would turn it into an unknown error status.
int NativeTrampoline(lua_State* L)
{
	const auto* f = static_cast<const NativeFunction*>(lua_touserdata(L, lua_upvalueindex(1)));
	char message[Error::MESSAGE_SIZE];
	try {
		return (*f)(L);
	} catch (const Error& e) {
		std::snprintf(message, sizeof message, "%s", e.GetMessage());
	} catch (const std::exception& e) {
		std::snprintf(message, sizeof message, "%s", e.what());
	}
	// Raised outside the handlers, once the caught exception is finished with.
	return luaL_error(L, "%s", message);
}

// An error outside any protected call (only an allocation failure in our own raw
// accesses) becomes an Error instead of an abort.
int Panic(lua_State* L)
{
	const char* message = lua_tostring(L, -1);
	throw Error::Format("Script error: %s", message ? message : "(no message)");
}

std::string ErrorText(lua_State* L, int index)
{
	std::string text;
	if (ValueToText(L, index, &text)) return text;
	// A table or userdata error object: naming its type calls no metamethod, which
	// could fail again outside a protected call.
	return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
}

// Reports the error object on top of the stack (and leaves it there) through the
// script function "_ALERT": the console's line unless a script put its own in its
// place. Without a function there, or when it fails in turn, the console takes the
// report, with the handler's own error. The handler runs as a mountain script would,
// since any script may have defined it; a report made while one runs goes straight
// to the console, so a handler that fails on every message cannot recurse.
void ReportError(lua_State* L)
{
	static bool reporting = false;
	const std::string text = ErrorText(L, -1);
	lua_getglobal(L, "_ALERT");
	if (reporting || !lua_isfunction(L, -1)) {
		lua_pop(L, 1);
		Console::Log(text.c_str());
		return;
	}
	lua_pushstring(L, text.c_str());
	reporting = true;
	int status;
	{
		TrustScope scope(Trust::Mountain);
		status = lua_pcall(L, 1, 0, 0);
	}
	reporting = false;
	if (status == LUA_OK) return;
	Console::Log(text.c_str());
	Console::Log(("_ALERT: " + ErrorText(L, -1)).c_str());
	lua_pop(L, 1);
}

// load, text chunks only: a binary chunk could crash the interpreter.
int Load_lua(lua_State* L)
{
	const int argumentCount = lua_gettop(L);
	lua_getfield(L, LUA_REGISTRYINDEX, BASE_LOAD_KEY);
	lua_pushvalue(L, 1);
	if (argumentCount >= 2) lua_pushvalue(L, 2);
	else lua_pushnil(L);
	lua_pushliteral(L, "t");
	int passed = 3;
	// The base load tells an absent environment from a nil one.
	if (argumentCount >= 4) {
		lua_pushvalue(L, 4);
		passed = 4;
	}
	lua_call(L, passed, LUA_MULTRET);
	return lua_gettop(L) - argumentCount;
}

// Scripts are small; a larger file is no script of ours.
constexpr uint64_t MAX_SCRIPT_FILE_BYTES = uint64_t(16) << 20;

// Loads a script file as luaL_loadfilex(L, path, "t") does (a byte-order mark and a
// first line starting with '#' skipped, line numbers kept), but only from a regular
// file of at most MAX_SCRIPT_FILE_BYTES: a FIFO must not hang the game nor a device
// flood the interpreter. Pushes the chunk, or the error message with LUA_ERRFILE;
// *status (may be null) tells a missing file from others.
int LoadScriptFile(lua_State* L, const char* path, RegularFile::Status* status = nullptr)
{
	std::vector<uint8_t> bytes;
	const RegularFile::Outcome outcome = RegularFile::Read(path, MAX_SCRIPT_FILE_BYTES, &bytes);
	if (status) *status = outcome.status;
	if (!outcome.ok()) {
		lua_pushstring(L, outcome.message.c_str());
		return LUA_ERRFILE;
	}
	const char* text = reinterpret_cast<const char*>(bytes.data());
	size_t size = bytes.size();
	if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
		text += 3;
		size -= 3;
	}
	if (size > 0 && text[0] == '#') {
		const void* newline = std::memchr(text, '\n', size);
		const size_t skipped = newline ? size_t(static_cast<const char*>(newline) - text) : size;
		text += skipped;
		size -= skipped;
	}
	const std::string chunkName = std::string("@") + path;
	return luaL_loadbufferx(L, text, size, chunkName.c_str(), "t");
}

int DoFile_lua(lua_State* L)
{
	const char* path = luaL_checkstring(L, 1);
	if (ActiveTrust != Trust::Trusted) return luaL_error(L, "dofile is not available to mountain scripts");
	lua_settop(L, 1);
	if (LoadScriptFile(L, path) != LUA_OK) return lua_error(L);
	lua_call(L, 0, LUA_MULTRET);
	return lua_gettop(L) - 1;
}

// Runs the chunk on top of the stack; on failure reports the error. Leaves
// resultCount results on the stack when it succeeds.
bool CallLoaded(lua_State* L, int loadStatus, int resultCount)
{
	int status = loadStatus;
	if (status == LUA_OK) status = lua_pcall(L, 0, resultCount, 0);
	if (status != LUA_OK) {
		ReportError(L);
		lua_pop(L, 1);
		return false;
	}
	return true;
}

} // namespace

lua_State* State()
{
	return TheState;
}

void Open()
{
	if (TheState) return;
	Memory = MemoryUse();
	lua_State* L = lua_newstate(Allocate, nullptr);
	if (!L) throw Error("Couldn't create the script interpreter");
	lua_atpanic(L, Panic);
	luaL_requiref(L, LUA_GNAME, luaopen_base, 1);
	luaL_requiref(L, LUA_MATHLIBNAME, luaopen_math, 1);
	lua_pop(L, 2);

	lua_getglobal(L, "load");
	lua_setfield(L, LUA_REGISTRYINDEX, BASE_LOAD_KEY);
	for (const char* name : {"dofile", "loadfile", "load"}) {
		lua_pushnil(L);
		lua_setglobal(L, name);
	}
	TheState = L;
	ActiveTrust = Trust::Trusted;
	Register("load", Load_lua);
	Register("dofile", DoFile_lua);
}

void Close()
{
	if (!TheState) return;
	lua_close(TheState);
	TheState = nullptr;
	ActiveTrust = Trust::Trusted;
}

void Register(const char* name, NativeFunction f)
{
	lua_State* L = TheState;
	if (!L) throw Error::Format("Script function '%s' registered before the interpreter exists", name);
	auto* slot = static_cast<NativeFunction*>(lua_newuserdatauv(L, sizeof(NativeFunction), 0));
	*slot = f;
	lua_pushcclosure(L, NativeTrampoline, 1);
	// Raw: a metatable a script put on the globals must not run here.
	lua_pushglobaltable(L);
	lua_pushstring(L, name);
	lua_rotate(L, -3, -1);
	lua_rawset(L, -3);
	lua_pop(L, 1);
}

bool IsRegistered(const char* name)
{
	lua_State* L = TheState;
	if (!L) return false;
	lua_pushglobaltable(L);
	lua_pushstring(L, name);
	lua_rawget(L, -2);
	const bool registered = lua_tocfunction(L, -1) == NativeTrampoline;
	lua_pop(L, 2);
	return registered;
}

bool RunFile(const char* path, Trust trust)
{
	lua_State* L = TheState;
	if (!L) return false;
	const int top = lua_gettop(L);
	TrustScope scope(trust);
	// A missing file is no error; any other failure to read it is reported.
	RegularFile::Status status;
	const int loaded = LoadScriptFile(L, path, &status);
	const bool ok = status != RegularFile::Status::MISSING && CallLoaded(L, loaded, 0);
	lua_settop(L, top);
	return ok;
}

bool RunString(const char* chunk, const char* chunkName, Trust trust)
{
	lua_State* L = TheState;
	if (!L || !chunk) return false;
	const int top = lua_gettop(L);
	TrustScope scope(trust);
	const int status = luaL_loadbufferx(L, chunk, std::strlen(chunk), chunkName ? chunkName : chunk, "t");
	const bool ok = CallLoaded(L, status, 0);
	lua_settop(L, top);
	return ok;
}

bool EvaluateToText(const char* chunk, std::string* out)
{
	return EvaluateToText(chunk, out, Trust::Trusted);
}

bool EvaluateToText(const char* chunk, std::string* out, Trust trust)
{
	lua_State* L = TheState;
	if (!L || !chunk) return false;
	const int top = lua_gettop(L);
	TrustScope scope(trust);
	const int status = luaL_loadbufferx(L, chunk, std::strlen(chunk), chunk, "t");
	const bool ok = CallLoaded(L, status, 1);
	if (ok) {
		if (lua_type(L, -1) == LUA_TBOOLEAN) *out = lua_toboolean(L, -1) ? "true" : "false";
		else if (!ValueToText(L, -1, out)) *out = "nil";
	}
	lua_settop(L, top);
	return ok;
}

Trust CurrentTrust()
{
	return ActiveTrust;
}

bool IsTrue(lua_State* L, int index)
{
	switch (lua_type(L, index)) {
	case LUA_TNONE:
	case LUA_TNIL:
		return false;
	case LUA_TBOOLEAN:
		return lua_toboolean(L, index) != 0;
	case LUA_TNUMBER:
		return lua_tonumber(L, index) != 0;
	case LUA_TSTRING: {
		size_t length = 0;
		const char* text = lua_tolstring(L, index, &length);
		return !(length == 1 && text[0] == '0');
	}
	default:
		return true;
	}
}

bool ValueToText(lua_State* L, int index, std::string* out)
{
	switch (lua_type(L, index)) {
	case LUA_TSTRING: {
		size_t length = 0;
		const char* text = lua_tolstring(L, index, &length);
		out->assign(text, length);
		return true;
	}
	case LUA_TNUMBER: {
		char text[64];
		if (lua_isinteger(L, index))
			std::snprintf(text, sizeof text, "%" PRId64, static_cast<int64_t>(lua_tointeger(L, index)));
		else
			std::snprintf(text, sizeof text, "%.16g", static_cast<double>(lua_tonumber(L, index)));
		*out = text;
		return true;
	}
	default:
		return false;
	}
}

namespace {

// The instruction budget of the outermost CallLimited running. A nested call shares
// it rather than starting afresh: resetting the count hook at every nested call would
// let a loop that keeps making such calls run for ever. The inner call's own limit
// is then not used.
struct InstructionBudget {
	bool Active = false;
	long Remaining = 0;
	int64_t DeadlineMicroseconds = 0;
	bool Exhausted = false;
};
InstructionBudget Budget;
// Instructions between two count-hook calls while the budget lasts.
constexpr int BUDGET_STEP = 1000;

void CountHook(lua_State* L, lua_Debug*)
{
	if (!Budget.Exhausted) {
		Budget.Remaining -= BUDGET_STEP;
		if (Budget.Remaining > 0 && Timer::GetFastTicks() < Budget.DeadlineMicroseconds) return;
		Budget.Exhausted = true;
		// From now on every instruction fails, so an error caught by a pcall in the
		// script is raised again at the first instruction after it.
		lua_sethook(L, CountHook, LUA_MASKCOUNT, 1);
	}
	luaL_error(L, "script stopped: instruction limit reached");
}

class BudgetScope {
public:
	BudgetScope(lua_State* L, long limit) : L(L), Outermost(!Budget.Active)
	{
		if (Outermost) {
			SavedHook = lua_gethook(L);
			SavedMask = lua_gethookmask(L);
			SavedCount = lua_gethookcount(L);
			const int64_t deadline = Timer::GetFastTicks() + int64_t(LIMITED_CALL_MILLISECONDS) * 1000;
			Budget = InstructionBudget{true, limit, deadline, false};
			lua_sethook(L, CountHook, LUA_MASKCOUNT, BUDGET_STEP);
			Memory.Limit = Memory.Bytes + LIMITED_CALL_BYTES;
		}
	}
	~BudgetScope() { Release(); }
	// The outermost call's limits end: what follows (reporting its error) must not
	// fail for want of memory outside a protected call.
	void Release()
	{
		if (!Outermost) return;
		Outermost = false;
		lua_sethook(L, SavedHook, SavedMask, SavedCount);
		Budget = InstructionBudget();
		Memory.Limit = SIZE_MAX;
	}
	BudgetScope(const BudgetScope&) = delete;
	BudgetScope& operator=(const BudgetScope&) = delete;

	bool Exhausted() const { return Budget.Exhausted; }

private:
	lua_State* L;
	bool Outermost;
	lua_Hook SavedHook = nullptr;
	int SavedMask = 0;
	int SavedCount = 0;
};

} // namespace

CallStatus CallLimited(int nargs, int resultCount, Trust trust, long instructionLimit)
{
	lua_State* L = TheState;
	if (!L) return CallStatus::Failed;
	TrustScope trustScope(trust);
	BudgetScope budget(L, instructionLimit);
	const int status = lua_pcall(L, nargs, resultCount, 0);
	if (status == LUA_OK) return CallStatus::Ok;
	const bool overLimit = budget.Exhausted() || status == LUA_ERRMEM;
	budget.Release();
	if (!overLimit) ReportError(L);
	lua_pop(L, 1);
	return overLimit ? CallStatus::OverLimit : CallStatus::Failed;
}

} // namespace Script
