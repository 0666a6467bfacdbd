/*
 * Wraps one value on the Lua stack together with the file name and item path that lead to it, so a
 * missing item, wrong type or bad range is reported with its place in the description. A reader
 * starts at one value and descends with Field and Element, which push a child and return a new
 * reader for it; the typed getters then check and convert. Children lie above their parent on the
 * same stack, so they must be released in reverse order of creation.
 */
#include "luareader.h"

#include "core/error.h"

#include <cmath>
#include <utility>

LuaField::LuaField(lua_State* state, std::string file, std::string path)
	: L(state), File(std::move(file)), ItemPath(std::move(path)), Index(lua_gettop(state))
{
}

LuaField::LuaField(LuaField&& other) noexcept
	: L(other.L), File(std::move(other.File)), ItemPath(std::move(other.ItemPath)), Index(other.Index)
{
	// Index 0 marks the source as owning no stack slot, so its destructor pops nothing and the
	// value is released once.
	other.Index = 0;
}

LuaField::~LuaField()
{
	// Fields are read in nested scopes, so the value is always on top when released.
	if (Index != 0 && lua_gettop(L) == Index) lua_pop(L, 1);
}

void LuaField::Fail(const std::string& what) const
{
	if (ItemPath.empty()) throw Error::Format("%.100s: %.150s", File.c_str(), what.c_str());
	throw Error::Format("%.100s: %.90s: %.100s", File.c_str(), ItemPath.c_str(), what.c_str());
}

bool LuaField::IsNil() const
{
	return lua_isnoneornil(L, Index);
}

bool LuaField::IsTable() const
{
	return lua_istable(L, Index);
}

bool LuaField::IsString() const
{
	return lua_type(L, Index) == LUA_TSTRING;
}

LuaField LuaField::Field(const char* name) const
{
	if (!IsTable()) Fail("expected a table");
	lua_getfield(L, Index, name);
	return LuaField(L, File, ItemPath.empty() ? name : ItemPath + "." + name);
}

LuaField LuaField::Element(int i) const
{
	if (!IsTable()) Fail("expected a list");
	// The raw read skips metamethods and pushes nil for a missing element, so the caller can test
	// IsNil.
	lua_rawgeti(L, Index, i);
	return LuaField(L, File, ItemPath + "[" + std::to_string(i) + "]");
}

int LuaField::Length() const
{
	if (IsNil()) return 0;
	if (!IsTable()) Fail("expected a list");
	return static_cast<int>(lua_rawlen(L, Index));
}

double LuaField::Number() const
{
	int isNumber = 0;
	const double value = lua_tonumberx(L, Index, &isNumber);
	// lua_tonumberx also converts strings such as "12"; the type test refuses them.
	if (!isNumber || lua_type(L, Index) != LUA_TNUMBER) Fail("expected a number");
	// Lua arithmetic can give infinity or NaN, as 1/0 does, and neither would be caught by a range
	// test on NaN.
	if (!std::isfinite(value)) Fail("expected a finite number");
	return value;
}

double LuaField::Number(const char* name, double fallback) const
{
	const LuaField field = Field(name);
	return field.IsNil() ? fallback : field.Number();
}

double LuaField::RequiredNumber(const char* name) const
{
	const LuaField field = Field(name);
	// Failing on the child rather than on this table puts the missing name into the message.
	if (field.IsNil()) field.Fail("missing (a number is required)");
	return field.Number();
}

double LuaField::NumberIn(const char* name, double fallback, double low, double high) const
{
	const LuaField field = Field(name);
	if (field.IsNil()) return fallback;
	const double value = field.Number();
	// Both bounds are allowed values. The fallback has already been returned above, so it may lie
	// outside them.
	if (value < low || value > high) {
		char range[80];
		std::snprintf(range, sizeof range, "must lie between %g and %g", low, high);
		field.Fail(range);
	}
	return value;
}

std::string LuaField::Text() const
{
	if (!IsString()) Fail("expected a string");
	size_t length = 0;
	const char* text = lua_tolstring(L, Index, &length);
	// The explicit length keeps zero bytes inside the Lua string.
	return std::string(text, length);
}

std::string LuaField::Text(const char* name, const std::string& fallback) const
{
	const LuaField field = Field(name);
	return field.IsNil() ? fallback : field.Text();
}

std::string LuaField::RequiredText(const char* name) const
{
	const LuaField field = Field(name);
	if (field.IsNil()) field.Fail("missing (a string is required)");
	return field.Text();
}

bool LuaField::Bool(const char* name, bool fallback) const
{
	const LuaField field = Field(name);
	if (field.IsNil()) return fallback;
	// lua_toboolean takes 0 and "false" as true, so other types are refused first.
	if (lua_type(L, field.Index) != LUA_TBOOLEAN) field.Fail("expected true or false");
	return lua_toboolean(L, field.Index) != 0;
}
