#include "terrain/polygonregion.h"

#include "core/binaryreader.h"
#include "core/console.h"
#include "core/scripthost.h"
#include "terrain/polygonregion_section.h"

#include <algorithm>
#include <cstdio>

namespace PolygonRegion {
namespace {

// The trigger functions live in one table of the script host's registry, indexed by
// region number, so clearing drops them all at once, and a script host that was
// closed and opened again in the meantime is never written to by mistake.
constexpr const char* FUNCTIONS_KEY = "velmora.regiontriggers";
constexpr float BOX_START = 1000000.0f;

std::vector<Region> Regions; // reverse file order
void (*LoadingTick)() = nullptr;
// Counts clears, so a walk over the regions notices that a trigger changed them.
unsigned Generation = 0;

// Pushes the function table, or nil when there is none.
void PushFunctionTable(lua_State* L)
{
	lua_getfield(L, LUA_REGISTRYINDEX, FUNCTIONS_KEY);
}

void DropFunctionTable()
{
	lua_State* L = Script::State();
	if (!L) return;
	lua_pushnil(L);
	lua_setfield(L, LUA_REGISTRYINDEX, FUNCTIONS_KEY);
}

// Runs the script and keeps the function it returns at its region's number; false
// with a console line when there is none.
bool CompileTrigger(lua_State* L, int number, const std::string& script)
{
	char chunkName[32];
	std::snprintf(chunkName, sizeof chunkName, "=region %d", number);
	const int top = lua_gettop(L);
	bool kept = false;
	if (luaL_loadbufferx(L, script.data(), script.size(), chunkName, "t") != LUA_OK) {
		std::string message;
		if (!Script::ValueToText(L, -1, &message)) message = "script does not compile";
		Console::Log(message.c_str());
	} else {
		switch (Script::CallLimited(0, 1, Script::Trust::Mountain, TRIGGER_INSTRUCTION_LIMIT)) {
		case Script::CallStatus::Ok:
			if (lua_isfunction(L, -1)) {
				PushFunctionTable(L);
				lua_pushvalue(L, -2);
				lua_rawseti(L, -2, number);
				kept = true;
			}
			break;
		case Script::CallStatus::OverLimit:
			Console::Printf("region %d: script stopped at the instruction limit", number);
			break;
		case Script::CallStatus::Failed:
			break;
		}
	}
	lua_settop(L, top);
	if (!kept) Console::Log("Warning: while loading polygon, lua script did not return a function");
	return kept;
}

Region MakeRegion(const PolygonRegionSection::Region& record, int number)
{
	Region region;
	region.Number = number;
	region.Closed = record.Closed;
	if (record.Vertices.empty()) return region;
	region.MinX = region.MinZ = BOX_START;
	region.MaxX = region.MaxZ = -BOX_START;
	for (const PolygonRegionSection::Vertex& v : record.Vertices) {
		const RegionCrossing::Point p{v.X - PolygonRegionSection::FILE_ORIGIN, v.Z - PolygonRegionSection::FILE_ORIGIN};
		region.Vertices.push_back(p);
		region.MinX = std::min(region.MinX, p.X);
		region.MinZ = std::min(region.MinZ, p.Z);
		region.MaxX = std::max(region.MaxX, p.X);
		region.MaxZ = std::max(region.MaxZ, p.Z);
	}
	return region;
}

bool BoxesOverlap(const Region& r, const vec3& from, const vec3& to)
{
	return r.MinX <= std::max(from.x, to.x) && std::min(from.x, to.x) <= r.MaxX && r.MinZ <= std::max(from.z, to.z) &&
		std::min(from.z, to.z) <= r.MaxZ;
}

// Calls the function kept at `function` once; false when there is none to call.
bool CallTrigger(lua_State* L, int function, void* subject, Script::CallStatus* status)
{
	const int top = lua_gettop(L);
	PushFunctionTable(L);
	if (lua_istable(L, -1)) {
		lua_rawgeti(L, -1, function);
		lua_remove(L, -2);
	}
	if (!lua_isfunction(L, -1)) {
		lua_settop(L, top);
		return false;
	}
	lua_pushlightuserdata(L, subject);
	*status = Script::CallLimited(1, 0, Script::Trust::Mountain, TRIGGER_INSTRUCTION_LIMIT);
	lua_settop(L, top);
	return true;
}

void SwitchOff(lua_State* L, Region& region)
{
	Console::Printf("region %d: trigger stopped at the instruction limit, now off", region.Number);
	PushFunctionTable(L);
	if (lua_istable(L, -1)) {
		lua_pushnil(L);
		lua_rawseti(L, -2, region.Function);
	}
	lua_pop(L, 1);
	region.Function = NO_FUNCTION;
}

} // namespace

void Open()
{
}

void Load(BinaryReader& reader)
{
	Clear();
	const std::vector<PolygonRegionSection::Region> records = PolygonRegionSection::ReadSection(reader);
	lua_State* L = Script::State();
	if (L) {
		lua_newtable(L);
		lua_setfield(L, LUA_REGISTRYINDEX, FUNCTIONS_KEY);
	}
	std::vector<Region> loaded;
	loaded.reserve(records.size());
	for (size_t i = 0; i < records.size(); i++) {
		if (LoadingTick) LoadingTick();
		const int number = int(i) + 1;
		Region region = MakeRegion(records[i], number);
		if (!records[i].Script.empty() && L && CompileTrigger(L, number, records[i].Script)) region.Function = number;
		loaded.push_back(std::move(region));
	}
	std::reverse(loaded.begin(), loaded.end());
	Regions = std::move(loaded);
}

void CheckAndCallTriggers(void* subject, const vec3& from, const vec3& to)
{
	const RegionCrossing::Point start{from.x, from.z};
	const RegionCrossing::Point end{to.x, to.z};
	const unsigned generation = Generation;
	for (size_t i = 0; i < Regions.size(); i++) {
		Region& region = Regions[i];
		if (!BoxesOverlap(region, from, to)) continue;
		const int crossed = RegionCrossing::CountCrossedEdges(
			region.Vertices.data(), int(region.Vertices.size()), region.Closed, start, end);
		for (int k = 0; k < crossed && region.Function != NO_FUNCTION; k++) {
			lua_State* L = Script::State();
			if (!L) return;
			Script::CallStatus status = Script::CallStatus::Ok;
			if (!CallTrigger(L, region.Function, subject, &status)) {
				region.Function = NO_FUNCTION;
				break;
			}
			// The trigger may have cleared the regions: region is gone then.
			if (Generation != generation) return;
			if (status == Script::CallStatus::OverLimit) SwitchOff(L, region);
		}
	}
}

void Clear()
{
	Generation++;
	Regions.clear();
	DropFunctionTable();
}

void Close()
{
	Clear();
}

int GetRegionCount()
{
	return int(Regions.size());
}

const Region* GetRegion(int index)
{
	return index >= 0 && index < int(Regions.size()) ? &Regions[index] : nullptr;
}

void SetLoadingTickCallback(void (*tick)())
{
	LoadingTick = tick;
}

} // namespace PolygonRegion
