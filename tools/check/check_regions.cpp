#include "checkers.h"

#include "core/binaryreader.h"
#include "terrain/polygonregion_section.h"

#include <lua.hpp>

#include <cstdio>
#include <memory>

namespace {

// Compiles a trigger script without running it, in an interpreter of its own.
bool Compiles(const std::string& script)
{
	const std::unique_ptr<lua_State, void (*)(lua_State*)> L(luaL_newstate(), lua_close);
	return L && luaL_loadbufferx(L.get(), script.data(), script.size(), "=region", "t") == LUA_OK;
}

} // namespace

// A polygon regions section written on its own: shapes counted, trigger scripts
// compiled (not run). A script that does not compile loads as a shape without a
// trigger, so it is named in the summary rather than refused.
std::string SummarizeRegionSection(const std::string& path)
{
	BinaryReader reader = BinaryReader::FromFile(path, PolygonRegionSection::MAX_SECTION_FILE_BYTES);
	const std::vector<PolygonRegionSection::Region> regions = PolygonRegionSection::ReadSection(reader);
	if (!reader.AtEnd()) reader.Fail("bytes after the last region");
	size_t closed = 0, vertices = 0, scripts = 0;
	int firstBroken = 0, broken = 0;
	for (size_t i = 0; i < regions.size(); i++) {
		const PolygonRegionSection::Region& r = regions[i];
		closed += r.Closed;
		vertices += r.Vertices.size();
		if (r.Script.empty()) continue;
		scripts++;
		if (Compiles(r.Script)) continue;
		if (!broken++) firstBroken = int(i) + 1;
	}
	char text[160];
	int length = std::snprintf(text, sizeof text, "polygon regions section, %zu regions (%zu closed), %zu vertices, %zu scripts",
		regions.size(), closed, vertices, scripts);
	if (broken) std::snprintf(text + length, sizeof text - length, ", %d not compiling (first: region %d)", broken, firstBroken);
	return text;
}
