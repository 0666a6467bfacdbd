#pragma once

#include <cstdint>
#include <string>
#include <vector>

class BinaryReader;
class BinaryWriter;

// The polygon regions section, the last of the mountain data file: polylines and
// polygons on the ground plan, each with an optional trigger script (a Lua chunk
// that returns the function to call when a rider crosses an edge).
//
// Layout, little-endian: the region count (int32; 0, or the end of the file here,
// means none); per region a reserved int32, the vertex count n (int32; at n <= 0 the
// record ends), n pairs of float x, z in map metres (world + 32768), the closed byte,
// the script length (uint16) and the script bytes (no terminator).
namespace PolygonRegionSection {

constexpr size_t MAX_SCRIPT_BYTES = 4999; // the loader's 5000-byte buffer and its terminator
constexpr float FILE_ORIGIN = 32768.0f;
constexpr uint32_t MAX_REGIONS = 1 << 20;
// A regions section on its own is part of a mountain file and no larger than one.
constexpr uint64_t MAX_SECTION_FILE_BYTES = uint64_t(1) << 30;

struct Vertex {
	float X = 0; // map metres
	float Z = 0;
};

struct Region {
	int32_t Reserved = 0;
	std::vector<Vertex> Vertices; // empty: the record is only the reserved field and n
	bool Closed = false;
	std::string Script; // empty: no script
};

// Reads the section at the reader's position (the end of the file counts as no
// regions) and leaves the reader just past it. Throws Error for a truncated
// section, a count or vertex count that cannot fit, coordinates that are not
// finite, and "Trigger script exceeds 5000-char limit." for a longer script.
std::vector<Region> ReadSection(BinaryReader& reader);
// Throws Error for a region it could not be read back as (script too long,
// coordinates not finite).
void WriteSection(BinaryWriter& writer, const std::vector<Region>& regions);

} // namespace PolygonRegionSection
