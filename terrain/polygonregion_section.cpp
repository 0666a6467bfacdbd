/*
 * Turns the regions section into records and back, with reader and writer keeping the same field
 * order and the same limits on script length and coordinates. Scripts pass through as plain bytes,
 * and coordinates stay in map metres.
 */
#include "terrain/polygonregion_section.h"

#include "core/binaryreader.h"
#include "core/error.h"

#include <cmath>

namespace PolygonRegionSection {

namespace {

constexpr const char* SCRIPT_TOO_LONG = "Trigger script exceeds 5000-char limit.";
// The smallest record is its reserved field and vertex count; a vertex is two floats.
constexpr size_t MIN_REGION_BYTES = 8;
constexpr size_t VERTEX_BYTES = 8;

} // namespace

std::vector<Region> ReadSection(BinaryReader& reader)
{
	std::vector<Region> regions;
	if (reader.AtEnd()) return regions;
	const uint32_t count = reader.Count(reader.I32(), MAX_REGIONS, MIN_REGION_BYTES, "region count");
	regions.resize(count);
	for (Region& region : regions) {
		region.Reserved = reader.I32();
		const int32_t n = reader.I32();
		// Nothing follows the count in such a record, so Closed stays false and Script empty, and
		// the next record starts 8 bytes after the start of this one.
		if (n <= 0) continue;
		region.Vertices.resize(reader.Count(n, UINT32_MAX, VERTEX_BYTES, "region vertex count"));
		for (Vertex& v : region.Vertices) {
			v.X = reader.Float();
			v.Z = reader.Float();
			if (!std::isfinite(v.X) || !std::isfinite(v.Z)) reader.Fail("region vertex is not finite");
		}
		region.Closed = reader.U8() != 0;
		const uint16_t length = reader.U16();
		// 4999 bytes pass and 5000 are refused, before any of the script is taken.
		if (length > MAX_SCRIPT_BYTES) throw Error(SCRIPT_TOO_LONG);
		const uint8_t* script = reader.Take(length);
		region.Script.assign(reinterpret_cast<const char*>(script), length);
	}
	return regions;
}

void WriteSection(BinaryWriter& writer, const std::vector<Region>& regions)
{
	writer.I32(static_cast<int32_t>(regions.size()));
	for (const Region& region : regions) {
		// This limit also keeps the length within the 16 bits written below.
		if (region.Script.size() > MAX_SCRIPT_BYTES) throw Error(SCRIPT_TOO_LONG);
		writer.I32(region.Reserved);
		writer.I32(static_cast<int32_t>(region.Vertices.size()));
		if (region.Vertices.empty()) {
			// The record ends at its count: a script here could not be read back.
			if (!region.Script.empty()) throw Error("Polygon region without vertices cannot hold a script");
			// Closed is not stored for such a region and reads back as false.
			continue;
		}
		for (const Vertex& v : region.Vertices) {
			if (!std::isfinite(v.X) || !std::isfinite(v.Z)) throw Error("Polygon region vertex is not finite");
			writer.Float(v.X);
			writer.Float(v.Z);
		}
		writer.U8(region.Closed ? 1 : 0);
		writer.U16(static_cast<uint16_t>(region.Script.size()));
		writer.Write(region.Script.data(), region.Script.size());
	}
}

} // namespace PolygonRegionSection
