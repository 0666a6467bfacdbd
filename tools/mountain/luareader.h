#pragma once

#include <lua.hpp>

#include <string>
#include <vector>

// Reads a mountain description's tables with every error naming the file and the
// item: "tujunga.lua: runs[3].start: expected a pair of numbers {x, z}".
class LuaField {
public:
	// The value on top of L's stack, known to the reader as path.
	LuaField(lua_State* L, std::string file, std::string path);
	~LuaField();
	LuaField(const LuaField&) = delete;
	LuaField& operator=(const LuaField&) = delete;

	const std::string& Path() const { return ItemPath; }
	bool IsNil() const;
	bool IsTable() const;
	bool IsString() const;

	// A field of this table (nil when absent); the table must be a table.
	LuaField Field(const char* name) const;
	// Element i (1-based) of this list.
	LuaField Element(int i) const;
	// Elements of a list (a table with 1..n); an absent field counts as empty.
	int Length() const;

	double Number() const;
	double Number(const char* name, double fallback) const;
	double RequiredNumber(const char* name) const;
	// The number within [low, high].
	double NumberIn(const char* name, double fallback, double low, double high) const;
	std::string Text() const;
	std::string Text(const char* name, const std::string& fallback) const;
	std::string RequiredText(const char* name) const;
	bool Bool(const char* name, bool fallback) const;

	[[noreturn]] void Fail(const std::string& what) const;

	LuaField(LuaField&& other) noexcept;

private:
	LuaField(lua_State* L, std::string file, std::string path, bool pushed);

	lua_State* L;
	std::string File;
	std::string ItemPath;
	int Index = 0; // absolute stack index of the value
};
