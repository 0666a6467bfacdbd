/*
 * Checks the coverage cache as a format and as a decision. The format tests encode a small cache
 * built by hand and decode it whole, cut, lengthened or with a byte changed. The decision tests
 * write a small mountain to a temporary directory, load it, spoil something and load again,
 * looking at the verdict, at whether a cache was written and, through surface.heightCalls, at
 * whether lighting ran. File times are set by hand there, because a cache is reused only when
 * newer than its data.
 */
#include "terrain/terrainmodel_fixture.h"

#include "core/console.h"
#include "core/error.h"
#include "game/mountainfile.h"
#include "support/tempdir.h"
#include "terrain/coveragecache.h"

#include <filesystem>

using namespace TerrainModel;

namespace {

// Two grids, 2 rows of 10 and 1 row of 3. In the first the run of fourteen 3s crosses from row 0
// (five of them) into row 1 (nine), so run lengths can't be mistaken for row lengths.
CoverageCache SmallCache()
{
	CoverageCache cache;
	cache.Source.TerrainHash = 0x0123456789ABCDEFull;
	cache.Source.Lighting.TerrainShadow = true;
	cache.Source.Lighting.Sun = vec3(0.6f, -0.8f, 0);
	const uint8_t a[] = {1, 1, 1, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 9};
	const uint8_t b[] = {4, 5, 6};
	CachedGridMaps first{RunLengthTypeMap::Encode(a, 2, 10), {}};
	// The values go up to 19 * 13 = 247, so they fit a byte and all differ: a shifted or swapped
	// byte shows.
	for (int i = 0; i < 20; i++) first.Lightmap.push_back(uint8_t(i * 13));
	CachedGridMaps second{RunLengthTypeMap::Encode(b, 1, 3), {7, 8, 9}};
	cache.Grids = {first, second};
	return cache;
}

// Returns the error's message, or an empty string when the bytes decode. The name given to the
// reader is what the tests look for in the message.
std::string DecodeError(std::vector<uint8_t> bytes)
{
	BinaryReader reader(std::move(bytes), "mountain.dat");
	try {
		DecodeCoverageCache(reader);
	} catch (const Error& e) {
		return e.GetMessage();
	}
	return "";
}

// Setting the time directly spares the tests from sleeping until two files differ in age.
void SetAge(const std::string& path, int secondsAgo)
{
	std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
}

std::vector<uint8_t> Bytes(const std::string& path)
{
	const std::string text = TempDir::Read(path);
	return std::vector<uint8_t>(text.begin(), text.end());
}

// Built from iterators, so zero bytes inside the data are kept.
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

} // namespace

TEST(CoverageCacheFormat, RoundTripKeepsSourceAndMaps)
{
	const CoverageCache written = SmallCache();
	BinaryReader reader(EncodeCoverageCache(written), "mountain.dat");
	const CoverageCache read = DecodeCoverageCache(reader);
	EXPECT_TRUE(read.Source == written.Source);
	ASSERT_EQ(read.Grids.size(), 2u);
	for (size_t i = 0; i < 2; i++) {
		EXPECT_TRUE(read.Grids[i].Types == written.Grids[i].Types);
		EXPECT_EQ(read.Grids[i].Types.Decode(), written.Grids[i].Types.Decode());
		EXPECT_EQ(read.Grids[i].Lightmap, written.Grids[i].Lightmap);
	}
	// The last cell comes after the run that crosses the rows, so it is right only if that run was
	// counted in full.
	EXPECT_EQ(read.Grids[0].Types.Get(1, 9), 9);
}

TEST(CoverageCacheFormat, EveryPrefixAndEveryChangedByteIsRefused)
{
	const std::vector<uint8_t> whole = EncodeCoverageCache(SmallCache());
	// Starts at length 0, the empty file, and stops one byte short of the whole.
	for (size_t length = 0; length < whole.size(); length++) {
		const std::string message = DecodeError(std::vector<uint8_t>(whole.begin(), whole.begin() + length));
		EXPECT_NE(message.find("mountain.dat"), std::string::npos) << "prefix of " << length << ": " << message;
	}
	for (size_t at = 0; at < whole.size(); at++) {
		std::vector<uint8_t> changed = whole;
		// Flips a single bit, so the byte is sure to differ whatever it held.
		changed[at] ^= 0x10;
		EXPECT_NE(DecodeError(changed), "") << "byte " << at;
	}
	// Bytes left over after a complete cache are refused as well.
	std::vector<uint8_t> longer = whole;
	longer.push_back(0);
	EXPECT_NE(DecodeError(longer), "");
}

TEST(CoverageCacheFormat, CheckerDescribesACacheFile)
{
	TempDir dir;
	const std::vector<uint8_t> bytes = EncodeCoverageCache(SmallCache());
	const std::string path = dir.Write("peak.dat", Text(bytes));
	// Sizes are printed columns first, so 2 rows of 10 read "10 x 2". SmallCache doesn't set the
	// factors 1.2 and 0.5: they are the defaults of the lighting settings, and changing those
	// changes this text.
	EXPECT_EQ(DescribeCoverageCacheFile(path),
		"coverage cache version 1, 2 grids, terrain 0123456789abcdef, lit, diffuse 1.2, shadows on (0.5), "
		"sun (0.6, -0.8, 0): 10 x 2 samples; 3 x 1 samples");
	const std::string cut = dir.Write("cut.dat", Text(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)));
	EXPECT_THROW(DescribeCoverageCacheFile(cut), Error);
}

TEST(CoverageCacheFormat, SourcesDifferInAnySetting)
{
	const CacheSource base = SmallCache().Source;
	// Each copy differs from base in one field, so a field left out of the comparison fails at its
	// own index.
	std::vector<CacheSource> others(7, base);
	others[0].TerrainHash ^= 1;
	others[1].Lighting.NoLighting = true;
	others[2].Lighting.TerrainShadow = false;
	others[3].Lighting.DiffuseFactor = 1.25f;
	others[4].Lighting.ShadowFactor = 0.4f;
	// This is the float next above 0.6f, so a comparison with a tolerance would fail here.
	others[5].Lighting.Sun.x = 0.6000001f;
	others[6].Lighting.Sun.z = -0.0f; // another bit pattern than 0
	for (size_t i = 0; i < others.size(); i++) EXPECT_FALSE(others[i] == base) << i;
	EXPECT_TRUE(base == SmallCache().Source);
}

// The decision between reusing and rebuilding, on files of a small mountain.
class CoverageCacheDecision : public TerrainModelTest {
protected:
	void SetUp() override
	{
		TerrainModelTest::SetUp();
		surface.height = [](float x, float z) { return 20 * std::sin(x / 40) + 10 * std::cos(z / 30); };
		grids = {RandomGrid(12, 10, 40, 40, 4, 21, 8), RandomGrid(30, 20, 170, 170, 2, 22, 8)};
		dataFile = dir.Write("peak/peak.vmt", Text(SectionBytes(grids)));
		files.DataPath = dataFile;
		// Only the path is set; no cache exists yet, so a test's first load finds none.
		files.CachePath = dir / "peak/peak.dat";
	}

	// The cells are read from dataFile, while the cache decision gets its paths from files. A test
	// can therefore point files.DataPath at nothing and still load the mountain.
	LoadResult LoadFromData()
	{
		BinaryReader reader = BinaryReader::FromFile(dataFile, MountainFile::MAX_FILE_BYTES);
		return Load(reader, &files);
	}

	// Copies the maps, so they can be compared after the model has been cleared and loaded again.
	std::vector<std::vector<uint8_t>> Lightmaps() const
	{
		std::vector<std::vector<uint8_t>> maps;
		for (const Grid& g : GetGrids()) maps.push_back(g.Lightmap);
		return maps;
	}

public: // for the table of spoilers
	TempDir dir;
	std::vector<GridCells> grids;
	std::string dataFile;
	CacheFiles files;
};

TEST_F(CoverageCacheDecision, ASecondLoadReusesTheCacheWithoutLighting)
{
	const LoadResult first = LoadFromData();
	EXPECT_EQ(first.Verdict, CacheVerdict::Missing);
	EXPECT_TRUE(first.CacheWritten);
	EXPECT_GT(surface.heightCalls, 0);
	const std::vector<std::vector<uint8_t>> computed = Lightmaps();
	const std::vector<uint8_t> cacheBytes = Bytes(files.CachePath);
	// Both files were written moments ago and may carry the same time, which counts as not newer.
	// Moving the data back 60 seconds makes the cache clearly the newer one.
	SetAge(files.DataPath, 60);

	// Reset after the first load, so the count below belongs to the second one alone.
	surface.heightCalls = 0;
	Clear();
	const LoadResult second = LoadFromData();
	EXPECT_EQ(second.Verdict, CacheVerdict::Reuse) << second.Problem;
	EXPECT_FALSE(second.CacheWritten);
	EXPECT_EQ(surface.heightCalls, 0) << "the lighting pass ran again";
	EXPECT_EQ(Lightmaps(), computed);
	EXPECT_EQ(Bytes(files.CachePath), cacheBytes);
}

TEST_F(CoverageCacheDecision, AStaleOrForeignCacheIsRebuilt)
{
	// Each case spoils one thing between a good load and the next. spoil gets the fixture as an
	// argument because the lambdas capture nothing.
	struct Case {
		const char* name;
		std::function<void(CoverageCacheDecision&)> spoil;
		CacheVerdict verdict;
	};
	const Case cases[] = {
		{"missing", [](CoverageCacheDecision& t) { std::filesystem::remove(t.files.CachePath); }, CacheVerdict::Missing},
		{"older than the data", [](CoverageCacheDecision& t) { SetAge(t.files.CachePath, 120); }, CacheVerdict::NotNewer},
		{"as old as the data",
			[](CoverageCacheDecision& t) {
				// Equal times aren't enough for reuse: the cache must be strictly newer.
				std::filesystem::last_write_time(t.files.CachePath, std::filesystem::last_write_time(t.files.DataPath));
			},
			CacheVerdict::NotNewer},
		{"data file gone", [](CoverageCacheDecision& t) { t.files.DataPath += ".gone"; }, CacheVerdict::NotNewer},
		{"stamp of the first format",
			[](CoverageCacheDecision& t) {
				std::vector<uint8_t> bytes = Bytes(t.files.CachePath);
				bytes[0] = 0;
				// Writing the file also renews its time, so it stays newer than the data and the
				// verdict comes from its contents.
				t.dir.Write("peak/peak.dat", Text(bytes));
			},
			CacheVerdict::BadStamp},
		{"cut short",
			[](CoverageCacheDecision& t) {
				std::vector<uint8_t> bytes = Bytes(t.files.CachePath);
				bytes.resize(bytes.size() / 2);
				t.dir.Write("peak/peak.dat", Text(bytes));
			},
			CacheVerdict::Damaged},
		{"empty", [](CoverageCacheDecision& t) { t.dir.Write("peak/peak.dat", ""); }, CacheVerdict::Damaged},
		{"other diffuse factor", [](CoverageCacheDecision& t) { t.Run("DiffuseLightingFactor = 1.3"); },
			CacheVerdict::OtherSource},
		{"shadows turned on", [](CoverageCacheDecision& t) { t.Run("TerrainShadow = 1"); }, CacheVerdict::OtherSource},
		{"lighting turned off", [](CoverageCacheDecision& t) { t.Run("NoLighting = 1"); }, CacheVerdict::OtherSource},
		{"other shadow factor", [](CoverageCacheDecision& t) { t.Run("ShadowLightingFactor = 0.25"); },
			CacheVerdict::OtherSource},
		{"other sun",
			[](CoverageCacheDecision&) { SetSun(vec3(-1, -3, 0)); },
			CacheVerdict::OtherSource},
		{"other cells",
			[](CoverageCacheDecision& t) {
				t.grids[1].Set(3, 3, uint8_t(t.grids[1].At(3, 3) ^ 1));
				t.dir.Write("peak/peak.vmt", Text(SectionBytes(t.grids)));
				// Rewriting the data made it newer than the cache. Without this the verdict would
				// be NotNewer and the changed cells would go untested.
				SetAge(t.files.DataPath, 60);
			},
			CacheVerdict::OtherSource},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// Puts the cache and the settings back before each case, so that one case's changes to
		// them don't decide the next one's verdict.
		std::filesystem::remove(files.CachePath);
		Config::SetDefaults();
		Config::Set("NoLighting", nullptr);
		LoadFromData();
		SetAge(files.DataPath, 60);
		// Kept because a case may change the paths in files, as "data file gone" does.
		const CacheFiles original = files;
		c.spoil(*this);

		surface.heightCalls = 0;
		const LoadResult result = LoadFromData();
		EXPECT_EQ(result.Verdict, c.verdict) << CacheVerdictName(result.Verdict) << " " << result.Problem;
		EXPECT_TRUE(result.CacheWritten) << "a rebuilt cache is written";
		const std::vector<std::vector<uint8_t>> rebuilt = Lightmaps();

		// The rewritten cache is reused next time, with exactly the same maps.
		files = original;
		SetAge(files.DataPath, 30);
		Clear();
		surface.heightCalls = 0;
		// The settings a case changed are still in force, so the rebuilt cache has to match them,
		// not the defaults.
		const LoadResult again = LoadFromData();
		EXPECT_EQ(again.Verdict, CacheVerdict::Reuse) << CacheVerdictName(again.Verdict) << " " << again.Problem;
		EXPECT_EQ(surface.heightCalls, 0);
		EXPECT_EQ(Lightmaps(), rebuilt);
	}
}

TEST_F(CoverageCacheDecision, ACacheOfOtherGridsWithAGoodChecksumIsNotTrusted)
{
	LoadFromData();
	// A well-formed cache whose second grid's types differ from the cells.
	BinaryReader reader = BinaryReader::FromFile(files.CachePath, MAX_COVERAGE_CACHE_BYTES);
	CoverageCache cache = DecodeCoverageCache(reader);
	std::vector<uint8_t> types = cache.Grids[1].Types.Decode();
	// Changes one type and encodes again with the same rows and columns. The source is untouched,
	// so only a comparison with the grid's own types can tell.
	types[5] ^= 1;
	cache.Grids[1].Types = RunLengthTypeMap::Encode(types.data(), cache.Grids[1].Types.Rows(), cache.Grids[1].Types.Columns());
	WriteCoverageCache(files.CachePath, cache);
	SetAge(files.DataPath, 60);
	EXPECT_EQ(LoadFromData().Verdict, CacheVerdict::OtherLayout);

	// One grid fewer.
	cache.Grids.pop_back();
	// Replaces whatever the load above left at this path. The altered second grid is the one
	// removed, so the remaining grid is intact and only the count is wrong.
	WriteCoverageCache(files.CachePath, cache);
	EXPECT_EQ(LoadFromData().Verdict, CacheVerdict::OtherLayout);
}

TEST_F(CoverageCacheDecision, ACacheThatCannotBeWrittenIsNoError)
{
	// The parent directory doesn't exist, so the write fails; the mountain must load all the same
	// and the console must name the file.
	files.CachePath = dir / "no such directory/peak.dat";
	const LoadResult result = LoadFromData();
	EXPECT_FALSE(result.CacheWritten);
	EXPECT_EQ(GetGridCount(), 2);
	EXPECT_NE(std::string(Console::GetLine(1)).find("peak.dat"), std::string::npos) << Console::GetLine(1);
}

TEST_F(CoverageCacheDecision, WithoutCacheFilesNothingIsWritten)
{
	BinaryReader reader = BinaryReader::FromFile(dataFile, MountainFile::MAX_FILE_BYTES);
	// Null in place of the paths turns the cache off. The check below looks where SetUp would have
	// put one.
	const LoadResult result = Load(reader, nullptr);
	EXPECT_FALSE(result.CacheWritten);
	EXPECT_FALSE(std::filesystem::exists(files.CachePath));
	EXPECT_EQ(GetGridCount(), 2);
}
