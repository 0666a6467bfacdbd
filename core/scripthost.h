#pragma once

#include <lua.hpp>

#include <cstddef>
#include <string>

// The one script interpreter of the program. Its globals are also the configuration
// store (app/config.h), so Config::Open creates it and Config::Close ends it.
// Errors inside scripts are reported through the script function "_ALERT" (a console
// line unless a script replaces it) and never stop the program.
namespace Script {

// The one state, or null while the configuration store is closed.
lua_State* State();

// Creates the state with the base and math libraries and the sandboxed loaders;
// called by Config::Open. Does nothing when the state exists.
void Open();
void Close();

using NativeFunction = int (*)(lua_State*);
// Sets global `name` to f. An Error (or std::exception) thrown inside f is caught at
// this boundary and raised as a script error with its message, so it never unwinds
// through the interpreter.
void Register(const char* name, NativeFunction f);
// True when global `name` holds a function registered through Register.
bool IsRegistered(const char* name);

// Mountain: scripts that come from mountain files; they may not run other files.
enum class Trust { Trusted, Mountain };
// A missing file gives false, silently; errors are reported through "_ALERT", false.
// Files are loaded as text only: a precompiled chunk is refused.
bool RunFile(const char* path, Trust trust = Trust::Trusted);
bool RunString(const char* chunk, const char* chunkName, Trust trust = Trust::Trusted);
// Runs chunk and returns its first result as text ("nil" when there is none or it has
// no text form); used by the console watch. False, with the error reported, when the
// chunk fails.
bool EvaluateToText(const char* chunk, std::string* out);
bool EvaluateToText(const char* chunk, std::string* out, Trust trust);
// The trust of the innermost script running now (Trusted when none runs).
Trust CurrentTrust();

// How a CallLimited call ended.
enum class CallStatus { Ok, Failed, OverLimit };
// The time a CallLimited call may take besides its instructions: a script whose
// instructions are slow (an error raised at each, a recursion that grows the stack
// to its limit again and again) is stopped as well.
constexpr int LIMITED_CALL_MILLISECONDS = 50;
// What a CallLimited call may allocate beyond what the interpreter held when it began.
constexpr size_t LIMITED_CALL_BYTES = size_t(64) << 20;
// Calls the function lying under the nargs arguments on top of the stack (both are
// popped) in a protected call with the given trust that stops the script once it has
// run about instructionLimit virtual-machine instructions, or LIMITED_CALL_MILLISECONDS
// have passed, or it runs out of its LIMITED_CALL_BYTES: a runaway loop cannot hang
// the game nor a runaway allocation exhaust its memory, and a pcall inside the script
// cannot hold the stop (once over the limit every further instruction fails). On Ok, resultCount results are left on the
// stack; otherwise nothing. A Failed call is reported like any script error; an
// OverLimit one is left to the caller, who knows what to say and what to switch off.
CallStatus CallLimited(int nargs, int resultCount, Trust trust, long instructionLimit);

// Exists and is not the number 0 or the text "0" (a false boolean is false too).
bool IsTrue(lua_State* L, int index);
// The text of a string or a number (numbers as "%.16g", integers without a point);
// false for any other value.
bool ValueToText(lua_State* L, int index, std::string* out);

} // namespace Script
