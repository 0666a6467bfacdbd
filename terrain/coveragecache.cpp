/*
 * Keeps terrain type maps and lightmaps in a file and decides whether that file can be used again.
 * Encoding writes a version byte, the grid count, the source, the grids and a checksum over all of
 * them. Decoding reads the same order, so a change to one needs the same change in the other and a
 * new version. CheckCoverageCache goes from cheap tests to costly ones: file times, version,
 * contents, source, layout. Only a Reuse verdict hands back maps.
 */
#include "terrain/coveragecache.h"

#include "core/binaryreader.h"
#include "core/error.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace TerrainModel {

namespace {

constexpr size_t CHECKSUM_BYTES = 4;
// Lightmaps are never larger than their grid's cells, a little over for tiny grids.
constexpr int64_t MAX_CACHED_SAMPLES = 4 * MAX_GRID_CELLS;

uint32_t Checksum(const uint8_t* data, size_t size)
{
	// 32-bit FNV-1a: xor the byte in, then multiply. Unsigned overflow wraps by definition, and
	// empty input gives the starting value.
	uint32_t h = 2166136261u;
	for (size_t i = 0; i < size; i++) {
		h ^= data[i];
		h *= 16777619u;
	}
	return h;
}

void WriteSource(BinaryWriter& w, const CacheSource& s)
{
	// The low half goes first: 0x0000000500000007 is written as 7, then 5. ReadSource relies on
	// this order.
	w.U32(uint32_t(s.TerrainHash));
	w.U32(uint32_t(s.TerrainHash >> 32));
	w.U8(s.Lighting.NoLighting ? 1 : 0);
	w.U8(s.Lighting.TerrainShadow ? 1 : 0);
	w.Float(s.Lighting.DiffuseFactor);
	w.Float(s.Lighting.ShadowFactor);
	w.Float(s.Lighting.Sun.x);
	w.Float(s.Lighting.Sun.y);
	w.Float(s.Lighting.Sun.z);
}

bool ReadFlag(BinaryReader& r)
{
	const uint8_t v = r.U8();
	// Other values are refused instead of being read as true.
	if (v > 1) r.Fail("a lighting flag that is neither 0 nor 1");
	return v == 1;
}

CacheSource ReadSource(BinaryReader& r)
{
	CacheSource s;
	// Separate statements fix the reading order, and the 64-bit type makes the shift by 32 valid.
	const uint64_t low = r.U32();
	const uint64_t high = r.U32();
	s.TerrainHash = low | (high << 32);
	s.Lighting.NoLighting = ReadFlag(r);
	s.Lighting.TerrainShadow = ReadFlag(r);
	s.Lighting.DiffuseFactor = r.Float();
	s.Lighting.ShadowFactor = r.Float();
	s.Lighting.Sun.x = r.Float();
	s.Lighting.Sun.y = r.Float();
	s.Lighting.Sun.z = r.Float();
	return s;
}

// Modification time in nanoseconds; false when the file cannot be examined.
bool ModificationTime(const std::string& path, int64_t* out)
{
	struct stat st;
	// On failure out keeps its old value.
	if (stat(path.c_str(), &st) != 0) return false;
	*out = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
	return true;
}

} // namespace

bool CacheSource::operator==(const CacheSource& o) const
{
	return TerrainHash == o.TerrainHash && Lighting == o.Lighting;
}

uint64_t HashBytes(const uint8_t* data, size_t size)
{
	// The 64-bit form of FNV-1a, the same loop as in Checksum.
	uint64_t h = 14695981039346656037ull;
	for (size_t i = 0; i < size; i++) {
		h ^= data[i];
		h *= 1099511628211ull;
	}
	return h;
}

std::vector<uint8_t> EncodeCoverageCache(const CoverageCache& cache)
{
	// The decoder applies the same limit, so a file it would refuse is never produced.
	if (cache.Grids.size() > size_t(MAX_GRIDS)) throw Error::Format("Can't cache %zu grids", cache.Grids.size());
	BinaryWriter w;
	// Must stay the first byte, because CheckCoverageCache reads it before anything else.
	w.U8(COVERAGE_CACHE_VERSION);
	w.U32(uint32_t(cache.Grids.size()));
	WriteSource(w, cache.Source);
	for (const CachedGridMaps& grid : cache.Grids) {
		const RunLengthTypeMap& types = grid.Types;
		// The lightmap's size is not stored; the decoder derives it from rows and columns. A
		// mismatch would shift everything after it.
		if (grid.Lightmap.size() != size_t(types.Rows()) * types.Columns()) {
			throw Error::Format("Can't cache a lightmap of %zu bytes for %d x %d samples", grid.Lightmap.size(),
				types.Columns(), types.Rows());
		}
		// Both sides must fit in 16 bits.
		w.U16(uint16_t(types.Rows()));
		w.U16(uint16_t(types.Columns()));
		// Written without a count: the decoder expects exactly one offset per row.
		for (uint32_t offset : types.RowOffsets()) w.U32(offset);
		w.U32(uint32_t(types.Data().size()));
		w.Write(types.Data().data(), types.Data().size());
		w.Write(grid.Lightmap.data(), grid.Lightmap.size());
	}
	w.U32(Checksum(w.Data().data(), w.Size()));
	return w.Data();
}

CoverageCache DecodeCoverageCache(BinaryReader& r)
{
	const uint8_t stamp = r.U8();
	// Tested before the checksum, since another version may be laid out differently.
	if (stamp != COVERAGE_CACHE_VERSION) {
		throw Error::Format("%s: coverage cache version %d, expected %d", r.Name().c_str(), stamp,
			COVERAGE_CACHE_VERSION);
	}
	// At least 5 bytes are needed. For a 3-byte file the unsigned subtraction below would wrap
	// round.
	if (r.Size() < 1 + CHECKSUM_BYTES) r.Fail("no room for the checksum");
	const size_t checksumAt = r.Size() - CHECKSUM_BYTES;
	// The position after the version byte is kept while the whole content is summed from 0. Taking
	// those bytes leaves the reader at the stored checksum; the last seek returns to the body.
	const size_t body = r.Tell();
	r.Seek(0);
	const uint32_t computed = Checksum(r.Take(checksumAt), checksumAt);
	const uint32_t stored = r.U32();
	if (computed != stored) r.Fail("checksum does not match the contents");
	r.Seek(body);

	CoverageCache cache;
	// Counts go through r.Count before they size a container. The smallest grid takes 8 bytes: two
	// 16-bit sides and a 32-bit length.
	const uint32_t count = r.Count(r.U32(), MAX_GRIDS, 8, "grid count");
	cache.Source = ReadSource(r);
	cache.Grids.resize(count);
	for (CachedGridMaps& grid : cache.Grids) {
		const int rows = r.U16();
		const int columns = r.U16();
		std::vector<uint32_t> offsets(r.Count(rows, MAX_MAP_SIDE, 4, "row offsets"));
		for (uint32_t& offset : offsets) offset = r.U32();
		const uint32_t length = r.Count(r.U32(), UINT32_MAX, 1, "type map data");
		const uint8_t* data = r.Take(length);
		// The map gets its own copy of the bytes and so can outlive the reader.
		grid.Types = RunLengthTypeMap::FromParts(rows, columns, std::move(offsets),
			std::vector<uint8_t>(data, data + length), r.Name().c_str());
		// Multiplied in 64 bits: 65535 x 65535 is 4294836225, too large for an int.
		grid.Lightmap.resize(r.Count(int64_t(rows) * columns, MAX_CACHED_SAMPLES, 1, "lightmap samples"));
		r.Read(grid.Lightmap.data(), grid.Lightmap.size());
	}
	// Catches leftover bytes as well as a last grid that ran on into the checksum.
	if (r.Tell() != checksumAt) r.Fail("bytes after the last grid");
	return cache;
}

const char* CacheVerdictName(CacheVerdict verdict)
{
	switch (verdict) {
	case CacheVerdict::Reuse: return "reused";
	case CacheVerdict::Missing: return "missing";
	case CacheVerdict::NotNewer: return "not newer than the data file";
	case CacheVerdict::BadStamp: return "another version";
	case CacheVerdict::Damaged: return "damaged";
	case CacheVerdict::OtherSource: return "built from other terrain or lighting";
	case CacheVerdict::OtherLayout: return "built for other grids";
	}
	return "unknown";
}

CacheCheck CheckCoverageCache(const std::string& cachePath, const std::string& dataPath, const CacheSource& source,
	const std::vector<GridLayout>& layouts)
{
	CacheCheck check;
	int64_t cacheTime = 0, dataTime = 0;
	if (!ModificationTime(cachePath, &cacheTime)) {
		check.Verdict = CacheVerdict::Missing;
		return check;
	}
	// The cache must be strictly newer; equal times count as stale, as the data could have changed
	// just after the cache was written. A data file that cannot be examined gives the same
	// verdict.
	if (!ModificationTime(dataPath, &dataTime) || dataTime >= cacheTime) {
		check.Verdict = CacheVerdict::NotNewer;
		return check;
	}
	try {
		BinaryReader reader = BinaryReader::FromFile(cachePath, MAX_COVERAGE_CACHE_BYTES);
		// Checked here so that another version is reported as such and not as damage. An empty
		// file skips this and is left to the decoder.
		if (reader.Size() > 0 && reader.U8() != COVERAGE_CACHE_VERSION) {
			check.Verdict = CacheVerdict::BadStamp;
			return check;
		}
		// The decoder reads the version byte itself.
		reader.Seek(0);
		check.Cache = DecodeCoverageCache(reader);
	} catch (const Error& e) {
		check.Verdict = CacheVerdict::Damaged;
		check.Problem = e.GetMessage();
		check.Cache = CoverageCache();
		return check;
	}
	if (!(check.Cache.Source == source)) {
		check.Verdict = CacheVerdict::OtherSource;
	} else if (check.Cache.Grids.size() != layouts.size()) {
		check.Verdict = CacheVerdict::OtherLayout;
	} else {
		check.Verdict = CacheVerdict::Reuse;
		// Grids and layouts are matched by position, so the same sizes in another order do not
		// pass.
		for (size_t i = 0; i < layouts.size(); i++) {
			const RunLengthTypeMap& types = check.Cache.Grids[i].Types;
			if (types.Rows() != layouts[i].Rows || types.Columns() != layouts[i].Columns)
				check.Verdict = CacheVerdict::OtherLayout;
		}
	}
	// Emptied so that a caller cannot pick up maps that belong to other terrain.
	if (check.Verdict != CacheVerdict::Reuse) check.Cache = CoverageCache();
	return check;
}

void WriteCoverageCache(const std::string& path, const CoverageCache& cache)
{
	// Encoding finishes before the file is touched, so if it throws, the existing cache stays.
	WriteFileAtomically(path, EncodeCoverageCache(cache));
}

std::string DescribeCoverageCacheFile(const std::string& path)
{
	// Unlike CheckCoverageCache, this lets errors for damage or another version reach the caller.
	BinaryReader reader = BinaryReader::FromFile(path, MAX_COVERAGE_CACHE_BYTES);
	const CoverageCache cache = DecodeCoverageCache(reader);
	const LightingSettings& l = cache.Source.Lighting;
	char line[200];
	std::snprintf(line, sizeof line,
		"coverage cache version %d, %zu %s, terrain %016llx, %s, diffuse %g, shadows %s (%g), sun (%g, %g, %g)",
		COVERAGE_CACHE_VERSION, cache.Grids.size(), cache.Grids.size() == 1 ? "grid" : "grids",
		(unsigned long long)cache.Source.TerrainHash, l.NoLighting ? "unlit" : "lit", l.DiffuseFactor,
		l.TerrainShadow ? "on" : "off", l.ShadowFactor, l.Sun.x, l.Sun.y, l.Sun.z);
	// Copied out because the loop reuses the buffer.
	std::string text = line;
	for (size_t i = 0; i < cache.Grids.size(); i++) {
		// Two grids read ": 64 x 32 samples; 16 x 16 samples", columns first.
		std::snprintf(line, sizeof line, "%s %d x %d samples", i ? ";" : ":", cache.Grids[i].Types.Columns(),
			cache.Grids[i].Types.Rows());
		text += line;
	}
	return text;
}

} // namespace TerrainModel
