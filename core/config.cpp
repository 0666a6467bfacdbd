#include "core/config.h"

#include "core/console.h"
#include "core/error.h"
#include "core/scripthost.h"
#include "formats/regularfile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace Config {
namespace {

// The parser's name and value buffers held 200 bytes each.
constexpr size_t MAX_OPTION_TEXT = 199;
constexpr size_t MAX_LOOKUP_NAME = 999;
constexpr size_t MAX_CONFIG_LINE = 999;
// Far beyond every setting with a long value: a larger file is no configuration.
constexpr uint64_t MAX_CONFIG_FILE_BYTES = uint64_t(16) << 20;

std::string LocalScope;
std::string ConfigFilePath = "../config.txt";
// Backs the text Get returns: a script string could be collected before the caller
// is done with it.
std::string GetBuffer;

lua_State* OpenState(const char* name)
{
	lua_State* L = Script::State();
	if (!L) throw Error::Format("Configuration value '%s' set before Config::Open", name);
	return L;
}

// Integral values are stored as script integers so that scripts print "97", as the
// interpreter of old did, and not "97.0".
void PushNumber(lua_State* L, double value)
{
	if (std::nearbyint(value) == value && std::fabs(value) < 9007199254740992.0)
		lua_pushinteger(L, static_cast<lua_Integer>(value));
	else
		lua_pushnumber(L, value);
}

// All access to globals and tables is raw: a metatable set by a script must not run
// (and fail) outside a protected call.
template <typename PushValue>
void SetGlobal(const char* name, PushValue pushValue)
{
	lua_State* L = OpenState(name);
	if (Script::IsRegistered(name)) {
		Console::Printf("Setting '%s' ignored: it names a script function", name);
		return;
	}
	lua_pushglobaltable(L);
	lua_pushstring(L, name);
	pushValue(L);
	lua_rawset(L, -3);
	lua_pop(L, 1);
}

void SetNumber(const char* name, double value)
{
	SetGlobal(name, [value](lua_State* L) { PushNumber(L, value); });
}

void SetString(const char* name, const std::string& text)
{
	SetGlobal(name, [&text](lua_State* L) { lua_pushlstring(L, text.data(), text.size()); });
}

// A decimal integer key without sign or leading zero; *value receives it.
bool IsCanonicalInteger(const char* text, size_t length, int* value)
{
	if (length == 0 || length > 9 || (length > 1 && text[0] == '0')) return false;
	int result = 0;
	for (size_t i = 0; i < length; ++i) {
		if (text[i] < '0' || text[i] > '9') return false;
		result = result * 10 + (text[i] - '0');
	}
	*value = result;
	return true;
}

// Replaces the table on top of the stack by its field key. Scripts written for this
// interpreter build lists with integer keys, so "run.1.name" also finds run[1].
void ReplaceByField(lua_State* L, const char* key, size_t length)
{
	lua_pushlstring(L, key, length);
	lua_rawget(L, -2);
	int index = 0;
	if (lua_isnil(L, -1) && IsCanonicalInteger(key, length, &index)) {
		lua_pop(L, 1);
		lua_rawgeti(L, -1, index);
	}
	lua_remove(L, -2);
}

void PushGlobal(lua_State* L, const char* name, size_t length)
{
	lua_pushglobaltable(L);
	ReplaceByField(L, name, length);
}

// Walks the dotted components in [begin, end) from the value on top of the stack:
// leaves the value found, or nil when a step is not a table. Getters run every
// frame, so the name is walked in place rather than split into copies.
void WalkComponents(lua_State* L, const char* begin, const char* end)
{
	for (;;) {
		if (!lua_istable(L, -1)) {
			lua_pop(L, 1);
			lua_pushnil(L);
			return;
		}
		const char* dot = static_cast<const char*>(std::memchr(begin, '.', end - begin));
		const char* componentEnd = dot ? dot : end;
		ReplaceByField(L, begin, componentEnd - begin);
		if (!dot) return;
		begin = dot + 1;
	}
}

// Pushes the value as a number: booleans read as they did before the language had
// them, true as 1 and false as absent. False when it is not numeric.
bool PushedNumber(lua_State* L, double* value)
{
	int isNumber = 0;
	if (lua_type(L, -1) == LUA_TBOOLEAN) {
		*value = lua_toboolean(L, -1) ? 1 : 0;
		isNumber = lua_toboolean(L, -1);
	} else {
		*value = static_cast<double>(lua_tonumberx(L, -1, &isNumber));
	}
	lua_pop(L, 1);
	if (!isNumber) *value = 0;
	return isNumber != 0;
}

double ScopedNumber(const char* name)
{
	lua_State* L = Script::State();
	if (!L || !name) return 0;
	GetScopedValue(name);
	double value = 0;
	PushedNumber(L, &value);
	return value;
}

bool IsBlank(char c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void AppendLimited(std::string* text, char c)
{
	if (text->size() < MAX_OPTION_TEXT) text->push_back(c);
}

std::string TempPathFor(const std::string& path)
{
	const size_t slash = path.rfind('/');
	const size_t dot = path.rfind('.');
	if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
		return path.substr(0, dot) + ".tmp";
	return path + ".tmp";
}

// Reads the whole file; *exists is false when there is none. False when it exists
// but cannot be read (or is no regular file, or a larger one than a configuration
// can be): such a file must not be replaced. *problem then says why.
bool ReadWholeFile(const std::string& path, std::string* text, bool* exists, std::string* problem)
{
	text->clear();
	std::vector<uint8_t> bytes;
	const RegularFile::Outcome outcome = RegularFile::Read(path.c_str(), MAX_CONFIG_FILE_BYTES, &bytes);
	*exists = outcome.status != RegularFile::Status::MISSING;
	*problem = outcome.message;
	if (!outcome.ok()) return !*exists;
	text->assign(bytes.begin(), bytes.end());
	return true;
}

bool WriteWholeFile(const std::string& path, const std::string& text)
{
	FILE* f = std::fopen(path.c_str(), "wb");
	if (!f) return false;
	bool ok = text.empty() || std::fwrite(text.data(), 1, text.size(), f) == text.size();
	ok = std::fflush(f) == 0 && ok;
	ok = (::fsync(fileno(f)) == 0 || errno == EINVAL) && ok;
	ok = std::fclose(f) == 0 && ok;
	if (!ok) std::remove(path.c_str());
	return ok;
}

// The first word of the line [begin, end), as a scanf "%s" would read it.
std::string FirstWord(const std::string& text, size_t begin, size_t end)
{
	while (begin < end && IsBlank(text[begin])) ++begin;
	size_t wordEnd = begin;
	while (wordEnd < end && !IsBlank(text[wordEnd])) ++wordEnd;
	return text.substr(begin, wordEnd - begin);
}

// The file text with the line of name replaced, or the line appended.
std::string ReplaceOrAppendLine(const std::string& old, const std::string& name, const std::string& line)
{
	std::string result;
	size_t begin = 0;
	while (begin < old.size()) {
		const size_t newline = old.find('\n', begin);
		const size_t end = newline == std::string::npos ? old.size() : newline + 1;
		if (FirstWord(old, begin, end) == name) {
			result += line;
			result.append(old, end, std::string::npos);
			return result;
		}
		result.append(old, begin, end - begin);
		begin = end;
	}
	// A last line without its line end would otherwise swallow the new option.
	if (!result.empty() && result.back() != '\n') result += '\n';
	result += line;
	return result;
}

// The global itself, not the scoped value: the setters wrote the global, and a
// mountain's override must not end up in the file as the player's choice.
std::string GlobalTextForExport(const char* name)
{
	lua_State* L = Script::State();
	std::string text;
	lua_pushglobaltable(L);
	lua_pushstring(L, name);
	lua_rawget(L, -2);
	if (lua_type(L, -1) == LUA_TBOOLEAN) {
		if (lua_toboolean(L, -1)) text.assign(1, '1'); // assign, not = "1": GCC 12 misreads that
	} else {
		Script::ValueToText(L, -1, &text);
	}
	lua_pop(L, 2);
	// The file format has no escapes: a quote or a line end would end the value and
	// start further options when the file is read again.
	std::string clean;
	for (char c : text)
		if (c != '"' && c != '\r' && c != '\n') clean.push_back(c);
	return clean;
}

void ReadConfigFile(const std::string& path)
{
	std::string text, problem;
	bool exists = false;
	if (!ReadWholeFile(path, &text, &exists, &problem)) {
		Console::Printf("%s", problem.c_str()); // names the file and what is wrong with it
		return;
	}
	for (size_t begin = 0; begin < text.size();) {
		const size_t newline = text.find('\n', begin);
		const size_t end = newline == std::string::npos ? text.size() : newline + 1;
		ProcessOption(text.substr(begin, std::min(end - begin, MAX_CONFIG_LINE)).c_str());
		begin = end;
	}
}

struct Default {
	const char* Name;
	double Number;
	const char* Text; // a text default when not null
};

// The built-in defaults, in the order of the table of keys. Keys that start absent,
// and those set by the start-up options window, are not stored.
constexpr Default DEFAULTS[] = {
	{"ViewAngle", 97, nullptr},
	{"TerrainMeshSlider", 6, nullptr},
	{"TextureDetailSlider", 6, nullptr},
	{"SurfaceNodeBuildLimit", 4, nullptr},
	{"DetailMapping", 1, nullptr},
	{"Fog", 1, nullptr},
	{"FogDistance", 25000, nullptr},
	{"Clouds", 1, nullptr},
	{"Cloud0UVRepeat", 3, nullptr},
	{"Cloud1UVRepeat", 4, nullptr},
	{"Cloud0XSpeed", 0, nullptr},
	{"Cloud0ZSpeed", 0, nullptr},
	{"Cloud1XSpeed", 0, nullptr},
	{"Cloud1ZSpeed", 0, nullptr},
	{"SnowDensity", 0.6, nullptr},
	{"Particles", 1, nullptr},
	{"SunTheta", 243, nullptr},
	{"SunPhi", 81, nullptr},
	{"TerrainShadow", 0, nullptr},
	{"DiffuseLightingFactor", 1.2, nullptr},
	{"ShadowLightingFactor", 0.5, nullptr},
	{"BoarderShadow", 1, nullptr},
	{"MIPMapping", 1, nullptr},
	{"MIPMapLODBias", 0, nullptr},
	{"Wireframe", 0, nullptr},
	{"OGLCheckErrorLevel", 1, nullptr},
	{"Language", 0, "en"},
	{"Sound", 1, nullptr},
	{"Music", 1, nullptr},
	{"SFXVolume", 80, nullptr},
	{"CDAudioVolume", 70, nullptr},
	{"CDAudioMountPoint", 0, "/mnt/cdrom"},
	{"MouseSteering", 1, nullptr},
	{"MouseSteeringSensitivity", 5, nullptr},
	{"JoystickRudder", 1, nullptr},
	{"DirectInput", 1, nullptr},
	{"KeyRepeat", 1, nullptr},
	{"Speedometer", 0, nullptr},
	{"PlayerCameraMode", 0, nullptr},
	{"HelicamCenterX", 32767, nullptr},
	{"HelicamCenterZ", 32767, nullptr},
	{"HelicamDefaultAngle", -75, nullptr},
	{"ConsoleHeight", 10, nullptr},
	{"ShowFrameRate", 0, nullptr},
	{"ShowRenderStats", 0, nullptr},
	{"RecordMoviePause", 1, nullptr},
};

} // namespace

void Open()
{
	Script::Open();
}

void Close()
{
	Script::Close();
	LocalScope.clear();
	GetBuffer.clear();
}

bool IsOpen()
{
	return Script::State() != nullptr;
}

void SetDefaults()
{
	for (const Default& d : DEFAULTS) {
		if (d.Text) SetString(d.Name, d.Text);
		else SetNumber(d.Name, d.Number);
	}
}

void ApplyStartupSources(const char* commandLine)
{
	Open();
	SetDefaults();
	Script::RunFile("../data/preload.lua");
	ReadConfigFile(ConfigFilePath);
	Script::RunFile("../startup.lua");
	ProcessCommandLine(commandLine);
	if (GetBool("DisableDetailMapping")) SetBool("DetailMapping", false);
}

void SetLocalScope(const char* name)
{
	LocalScope = name ? name : "";
}

void Set(const char* name, const char* text)
{
	if (text) SetString(name, text);
	else SetGlobal(name, [](lua_State* L) { lua_pushnil(L); });
}

void SetFloat(const char* name, float value)
{
	SetNumber(name, value);
}

void SetInt(const char* name, int value)
{
	SetGlobal(name, [value](lua_State* L) { lua_pushinteger(L, value); });
}

void SetBool(const char* name, bool value)
{
	SetInt(name, value ? 1 : 0);
}

const char* Get(const char* name)
{
	lua_State* L = Script::State();
	if (!L || !name) return nullptr;
	GetScopedValue(name);
	bool found = true;
	if (lua_type(L, -1) == LUA_TBOOLEAN) {
		found = lua_toboolean(L, -1);
		if (found) GetBuffer.assign(1, '1');
	} else {
		found = Script::ValueToText(L, -1, &GetBuffer);
	}
	lua_pop(L, 1);
	return found ? GetBuffer.c_str() : nullptr;
}

float GetFloat(const char* name)
{
	return static_cast<float>(ScopedNumber(name));
}

int GetInt(const char* name)
{
	const double value = ScopedNumber(name);
	if (std::isnan(value)) return 0;
	if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
	if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
	return static_cast<int>(value);
}

bool GetBool(const char* name)
{
	return ScopedNumber(name) != 0;
}

void Toggle(const char* name)
{
	SetInt(name, ScopedNumber(name) == 0 ? 1 : 0);
}

void ProcessOption(const char* text)
{
	if (!text) return;
	const char* p = text;
	for (;;) {
		while (*p && IsBlank(*p)) ++p;
		if (!*p) return;
		std::string name;
		while (*p && !IsBlank(*p) && *p != '=') AppendLimited(&name, *p++);
		while (*p && IsBlank(*p)) ++p;
		std::string value;
		if (*p != '=') {
			value = "1";
		} else {
			++p;
			while (*p && IsBlank(*p)) ++p;
			if (*p == '"') {
				++p;
				while (*p && *p != '"') AppendLimited(&value, *p++);
				if (*p == '"') ++p;
			} else {
				while (*p && !IsBlank(*p)) AppendLimited(&value, *p++);
			}
		}
		if (!name.empty()) SetString(name.c_str(), value);
	}
}

void ProcessCommandLine(const char* text)
{
	ProcessOption(text);
}

void SetConfigFilePath(const char* path)
{
	ConfigFilePath = path ? path : "../config.txt";
}

const char* GetConfigFilePath()
{
	return ConfigFilePath.c_str();
}

bool ExportValue(const char* name)
{
	if (!Script::State() || !name) return false;
	const std::string line = std::string(name) + " = \"" + GlobalTextForExport(name) + "\"\n";
	std::string old, problem;
	bool exists = false;
	if (!ReadWholeFile(ConfigFilePath, &old, &exists, &problem)) {
		Console::Printf("%s; '%s' not saved", problem.c_str(), name);
		return false;
	}
	const std::string text = exists ? ReplaceOrAppendLine(old, name, line) : line;
	const std::string temp = TempPathFor(ConfigFilePath);
	// The rename replaces the old file in one step, so it stays intact until the new
	// one is complete.
	if (!WriteWholeFile(temp, text) || std::rename(temp.c_str(), ConfigFilePath.c_str()) != 0) {
		std::remove(temp.c_str());
		Console::Printf("Couldn't write '%s'; '%s' not saved", ConfigFilePath.c_str(), name);
		return false;
	}
	return true;
}

int GetScopedValue(const char* name)
{
	lua_State* L = Script::State();
	if (!L) throw Error("Configuration read before Config::Open");
	if (!name) name = "";
	const char* end = name + std::min(std::strlen(name), MAX_LOOKUP_NAME);
	if (!LocalScope.empty()) {
		PushGlobal(L, LocalScope.data(), LocalScope.size());
		WalkComponents(L, name, end);
		if (!lua_isnil(L, -1)) return lua_type(L, -1);
		lua_pop(L, 1);
	}
	const char* dot = static_cast<const char*>(std::memchr(name, '.', end - name));
	PushGlobal(L, name, (dot ? dot : end) - name);
	if (dot) WalkComponents(L, dot + 1, end);
	return lua_type(L, -1);
}

} // namespace Config
