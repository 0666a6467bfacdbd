#pragma once

#include "terrain/terraingridlayout.h"
#include "terrain/terraingridlight.h"
#include "terrain/terraingridtypemap.h"

#include <cstdint>
#include <string>
#include <vector>

class BinaryReader;

// The terrain coverage cache: the derived maps of every grid, stored beside the
// mountain (its name followed by ".dat") because the lighting pass is slow. It
// records what it was built from, so a cache of other terrain or other lighting is
// rebuilt rather than trusted, and it is replaced only by a complete new file.
//
// Layout, little-endian: the version stamp byte; the grid count (32 bits); the
// source: the terrain hash (64 bits as low and high 32-bit halves), NoLighting and
// TerrainShadow (a byte each), the diffuse and shadow factors and the sun's x, y, z
// (floats); per grid in file order: rows and columns (16 bits each), a 32-bit data
// offset per row, the data length (32 bits), the run-length data, columns x rows
// lightmap bytes; last, a 32-bit FNV-1a checksum of every byte before it.
namespace TerrainModel {

constexpr uint8_t COVERAGE_CACHE_VERSION = 1;
// A larger cache is never read: the game builds the maps again instead (and the
// checker refuses it).
constexpr uint64_t MAX_COVERAGE_CACHE_BYTES = uint64_t(1) << 30;

// What a cache was built from. Floats compare by their bits: a cache is reused only
// for exactly the settings it was made with.
struct CacheSource {
	uint64_t TerrainHash = 0; // the heightfield and grid sections the maps came from
	LightingSettings Lighting;

	bool operator==(const CacheSource& other) const;
};

// 64-bit FNV-1a, the terrain hash of CacheSource.
uint64_t HashBytes(const uint8_t* data, size_t size);

// One grid's entry.
struct CachedGridMaps {
	RunLengthTypeMap Types;
	std::vector<uint8_t> Lightmap; // Types.Rows() x Types.Columns()
};

struct CoverageCache {
	CacheSource Source;
	std::vector<CachedGridMaps> Grids;
};

// The whole file. Encode throws Error for maps it could not read back.
std::vector<uint8_t> EncodeCoverageCache(const CoverageCache& cache);
// Checks the stamp, the checksum, every size and run, and that nothing follows.
// Throws Error naming the file otherwise.
CoverageCache DecodeCoverageCache(BinaryReader& reader);

// Why a cache is or is not used.
enum class CacheVerdict {
	Reuse,
	Missing,      // no cache file
	NotNewer,     // the data file is as new as the cache or newer (or has no time)
	BadStamp,     // another version of the format
	Damaged,      // short, checksum wrong, a bad size or run
	OtherSource,  // built from other terrain or lighting
	OtherLayout,  // its grids are not the mountain's grids
};
const char* CacheVerdictName(CacheVerdict verdict);

struct CacheCheck {
	CacheVerdict Verdict = CacheVerdict::Missing;
	std::string Problem;  // the reader's message for Damaged
	CoverageCache Cache;  // filled for Reuse
};

// Decides whether cachePath may stand in for the lighting pass over the grids laid
// out as layouts, built from source, out of the data file dataPath.
CacheCheck CheckCoverageCache(const std::string& cachePath, const std::string& dataPath, const CacheSource& source,
	const std::vector<GridLayout>& layouts);

// Through a temporary file and a rename; throws Error when it cannot be written.
void WriteCoverageCache(const std::string& path, const CoverageCache& cache);

// One line about a cache file for velmora-check; throws Error when it is damaged.
std::string DescribeCoverageCacheFile(const std::string& path);

} // namespace TerrainModel
