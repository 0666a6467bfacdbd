// The terrain lit by the weather's sun, through the real modules: the sun comes from
// "SunTheta" and "SunPhi" as the shipped weather scripts set them, the lightmaps and
// the coverage cache's key follow it, and a weather that keeps the sun costs no
// lighting pass.
#include "core/binaryreader.h"
#include "core/scriptfixture.h"
#include "game/mountainfile.h"
#include "render/weather.h"
#include "support/tempdir.h"
#include "terrain/heightfield.h"
#include "terrain/surfaceshader.h"
#include "terrain/terraingrid.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmodel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace TerrainModel;

std::string WeatherScript(const char* name)
{
	const char* source = std::getenv("VELMORA_SOURCE_DIR");
	std::string here = __FILE__;
	here.erase(here.find_last_of('/') + 1);
	return (source && *source ? std::string(source) + "/" : here + "../../") + "assets/weather/" + name;
}

int RecalcSun_lua(lua_State*)
{
	Weather::RecalcSunDirection();
	return 0;
}
int NoSky_lua(lua_State*) { return 0; }

int Flushes = 0;
void CountFlush() { Flushes++; }

// A 200 m wall running north-south at map x = 2000 m on flat ground at 100 m, and a
// grid of 4 m cells across it from 1792 to 2048 m.
constexpr int WALL_X = 2000 - 32768;

std::string WallMountain()
{
	const Heightfield::Tree tree = Heightfield::BuildTree(
		[](int x, int) { return uint16_t((std::abs(x - WALL_X) <= 8 ? 300 : 100) * 16); },
		[](const Heightfield::NodeBox& b) {
			const bool near = b.OriginX < -30650 && b.OriginX + (2 << b.Level) > -31050 && b.OriginZ < -30700 &&
				b.OriginZ + (2 << b.Level) > -30850;
			return near ? b.Level >= 1 : b.Level >= 9;
		});
	BinaryWriter w;
	Heightfield::WriteHeightfield(w, tree);
	WriteGridSection(w, {GridCells(64, 4, 448, 500, 2)});
	return std::string(w.Data().begin(), w.Data().end());
}

class TerrainUnderTheWeather : public ScriptTest {
protected:
	void SetUp() override
	{
		ScriptTest::SetUp();
		Config::SetDefaults();
		Config::SetBool("TerrainShadow", true);
		// The sky needs a window; the sun is the weather module's own.
		Script::Register("weather_recalc_sun_direction", RecalcSun_lua);
		Script::Register("weather_reset", NoSky_lua);
		TerrainModel::Open();
		Surface::SetFlushCacheFunction(&CountFlush);
		Flushes = 0;
		Files = {Dir.Write("wall.vmt", WallMountain()), Dir / "wall.dat"};
	}
	void TearDown() override
	{
		Surface::SetFlushCacheFunction(nullptr);
		TerrainModel::Close();
		TerrainMesh::Clear();
		ScriptTest::TearDown();
	}

	CacheVerdict Load()
	{
		BinaryReader reader = BinaryReader::FromFile(Files.DataPath, MountainFile::MAX_FILE_BYTES);
		TerrainMesh::Load(reader);
		return TerrainModel::Load(reader, &Files).Verdict;
	}
	void Weather(const char* script)
	{
		ASSERT_TRUE(Script::RunFile(WeatherScript(script).c_str())) << Console::GetLine(1);
	}

	// The middle row's samples west of the wall (well clear of it) and east of it.
	struct Sides {
		std::vector<int> West, East;
	};
	static Sides Light()
	{
		const Grid& g = GetGrids().at(0);
		Sides sides;
		for (int c = 0; c < g.Columns; c++) {
			const float x = float(g.TexelX + (c << g.SampleShift())) * 16.0f / 63.0f - 32768.0f;
			const int v = g.Lightmap[size_t(g.Columns) * (g.Rows / 2) + c];
			if (x < WALL_X - 40) sides.West.push_back(v);
			if (x > WALL_X + 16) sides.East.push_back(v);
		}
		return sides;
	}
	// Flat snow under a sun phi degrees up: n.sun is sin(phi).
	static int FlatLight(float phiDegrees)
	{
		const float facing = std::sin(phiDegrees * 0.017453292f);
		return 255 - int(std::lround((1 - facing) * Config::GetFloat("DiffuseLightingFactor") * 255));
	}

	TempDir Dir;
	CacheFiles Files;
};

TEST_F(TerrainUnderTheWeather, TheDefaultWeatherLightsFlatSnowNearlyFull)
{
	EXPECT_EQ(Load(), CacheVerdict::Missing);
	Weather("cloudy.lua");
	const int full = FlatLight(Config::GetFloat("SunPhi"));
	EXPECT_GE(full, 245);
	const Sides light = Light();
	ASSERT_GT(light.West.size(), 20u);
	for (int v : light.West) EXPECT_NEAR(v, full, 1);
	EXPECT_EQ(Flushes, 0) << "the load was lit by this weather's sun already";
}

TEST_F(TerrainUnderTheWeather, TwoSunsGiveTwoLightmapsWithShadowsAwayFromTheSun)
{
	Load();
	Weather("clear.lua");
	const std::vector<uint8_t> clear = GetGrids().at(0).Lightmap;
	const int flushesBefore = Flushes;

	// The sunset sun, 12 degrees up in the west-south-west: dim snow, and the wall's
	// long shadow over everything east of it.
	Weather("sunset.lua");
	EXPECT_EQ(Flushes, flushesBefore + 1);
	const int low = FlatLight(12);
	const Sides sunset = Light();
	ASSERT_GT(sunset.East.size(), 5u);
	for (int v : sunset.West) EXPECT_NEAR(v, low, 1);
	for (int v : sunset.East) EXPECT_NEAR(v, int(float(low) * Config::GetFloat("ShadowLightingFactor")), 1);
	size_t changed = 0;
	const std::vector<uint8_t>& now = GetGrids().at(0).Lightmap;
	for (size_t i = 0; i < now.size(); i++) changed += now[i] != clear[i];
	EXPECT_GT(changed, now.size() * 9 / 10);

	// Back to the clear sun: the same maps as before.
	Weather("clear.lua");
	EXPECT_EQ(GetGrids().at(0).Lightmap, clear);

	// The console command relights with whatever the settings now say.
	Run("SunPhi = 12 SunTheta = 200 terrain_rebuild_lightmaps()");
	EXPECT_EQ(Light().West, sunset.West);
	EXPECT_EQ(Light().East, sunset.East);
}

TEST_F(TerrainUnderTheWeather, TheCoverageCacheIsKeyedByTheWeathersSun)
{
	EXPECT_EQ(Load(), CacheVerdict::Missing);
	EXPECT_EQ(Load(), CacheVerdict::Reuse);
	Weather("sunset.lua");
	EXPECT_EQ(Load(), CacheVerdict::OtherSource);
	const Sides sunset = Light();
	EXPECT_EQ(Load(), CacheVerdict::Reuse);
	EXPECT_EQ(Light().East, sunset.East) << "the cache holds the sunset's maps now";
}

} // namespace
