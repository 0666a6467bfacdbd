// The shipped weather scripts: each runs, sets every weather value (so choosing one
// undoes the one before) and asks for the sun and the sky to be recomputed.
#include "core/scriptfixture.h"

#include "render/snowfall.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string WeatherScript(const char* name)
{
	const char* source = std::getenv("VELMORA_SOURCE_DIR");
	std::string here = __FILE__;
	here.erase(here.find_last_of('/') + 1);
	return (source && *source ? std::string(source) + "/" : here + "../../") + "assets/weather/" + name;
}

int ResetCalls = 0;
int SunCalls = 0;
std::string ResetImage;

int Reset_lua(lua_State* L)
{
	ResetCalls++;
	ResetImage = luaL_optstring(L, 1, "skydome.psd");
	return 0;
}

int Sun_lua(lua_State*)
{
	SunCalls++;
	return 0;
}

class WeatherScripts : public ScriptTest {
protected:
	void SetUp() override
	{
		ScriptTest::SetUp();
		ResetCalls = SunCalls = 0;
		ResetImage.clear();
		// Stand-ins that record the calls: the real ones need the art and a window.
		Script::Register("weather_reset", Reset_lua);
		Script::Register("weather_recalc_sun_direction", Sun_lua);
	}
};

const char* const WEATHER_VALUES[] = {"Fog", "FogDistance", "Clouds", "Cloud0UVRepeat", "Cloud1UVRepeat",
	"Cloud0XSpeed", "Cloud0ZSpeed", "Cloud1XSpeed", "Cloud1ZSpeed", "SnowDensity", "Snowfall", "SunTheta", "SunPhi"};

TEST_F(WeatherScripts, EachSetsEveryValueAndRecomputesSunAndSky)
{
	for (const char* name : {"clear.lua", "cloudy.lua", "sunset.lua", "snowing.lua", "whiteout.lua"}) {
		SCOPED_TRACE(name);
		for (const char* key : WEATHER_VALUES) Config::Set(key, nullptr);
		ResetCalls = SunCalls = 0;
		ASSERT_TRUE(Script::RunFile(WeatherScript(name).c_str())) << Console::GetLine(1);
		for (const char* key : WEATHER_VALUES) EXPECT_NE(Config::Get(key), nullptr) << key;
		EXPECT_EQ(SunCalls, 1);
		EXPECT_EQ(ResetCalls, 1);
		EXPECT_EQ(ResetImage, "skydome.psd");
		// The sky backdrop is drawn only in a far pass, which needs 500 m of fog.
		EXPECT_GE(Config::GetFloat("FogDistance"), 500);
		EXPECT_LE(Config::GetFloat("FogDistance"), 30000);
		EXPECT_GT(Config::GetFloat("SunPhi"), 0);
		EXPECT_LE(Config::GetFloat("SunPhi"), 90);
		EXPECT_LE(Weather::FlakeCountForDensity(Config::GetFloat("SnowDensity")), Weather::MAX_FLAKES);
	}
}

TEST_F(WeatherScripts, SnowFallsOnlyInTheSnowyWeathers)
{
	struct Case {
		const char* name;
		bool snow;
		int cloudLayers;
	};
	for (const Case c : {Case{"clear.lua", false, 0}, Case{"cloudy.lua", false, 2}, Case{"sunset.lua", false, 1},
			 Case{"snowing.lua", true, 2}, Case{"whiteout.lua", true, 2}}) {
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(Script::RunFile(WeatherScript(c.name).c_str())) << Console::GetLine(1);
		EXPECT_EQ(Config::GetBool("Snowfall"), c.snow);
		EXPECT_EQ(Config::GetInt("Clouds"), c.cloudLayers);
	}
}

} // namespace
