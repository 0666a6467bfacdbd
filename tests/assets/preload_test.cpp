// The data directory's "preload.lua": it runs in the game's interpreter (base and
// math libraries only) and gives every interface text the game asks for, in English
// and in German.

#include "core/config.h"
#include "core/console.h"
#include "core/scriptfixture.h"
#include "core/scripthost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace {

// Every text id the game looks up, with the English text it falls back to.
const std::map<std::string, std::string> TEXT_IDS = {
	// the rider's bonuses
	{"air_bonus", "air"},
	{"nice_air_bonus", "nice air"},
	{"big_air_bonus", "big air"},
	{"tremendous_air_bonus", "tremendous air"},
	{"degrees_bonus", "degrees"},
	{"flip_bonus", "flip"},
	{"heel_side_grab_bonus", "heel side grab +100"},
	{"toe_side_grab_bonus", "toe side grab +100"},
	{"tail_grab_bonus", "tail grab +100"},
	// loading a mountain
	{"loading_caption", "loading..."},
	{"surface_textures_caption", "surface textures"},
	{"topography_caption", "topography"},
	{"terrain_coverage_caption", "terrain coverage"},
	{"models_caption", "models"},
	{"objects_caption", "objects"},
	{"regions_caption", "regions"},
	{"heli_drop_name", "heli-drop"},
	{"heli_drop_desc", "You're on your own.  Good luck..."},
	// the run cycle
	{"waiting_prompt", "Waiting for other players ..."},
	{"ready_prompt", "Ready"},
	{"set_prompt", "Set"},
	{"go_prompt", "Go!"},
	{"get_ready_prompt", "Get Ready..."},
	{"crash_message", "CRASH"},
	{"rewind", "Rewind & Try Again"},
	{"restart_run", "Restart Run"},
	{"next_run", "Next Run"},
	{"exit", "Exit"},
	{"finished_message", "FINISHED"},
	{"scoresheet_caption", "Scoresheet"},
	{"par_time_caption", "Par Time:"},
	{"your_time_caption", "Your Time:"},
	{"difference_caption", "Difference"},
	{"your_high_caption", "Your High"},
	{"local_high_caption", "Local High"},
	{"run_info_caption", "Run Info:"},
	{"run_drop_caption", "Vertical drop:"},
	// status lines
	{"player_caption", "Player:"},
	{"mountain_caption", "Mountain:"},
	// menus
	{"main_menu", "MAIN MENU"},
	{"change_player", "Change Player"},
	{"change_mountain", "Change Mountain"},
	{"run", "Run"},
	{"carve_now", "Carve now!"},
	{"multi_player", "Multi Player"},
	{"vcr", "VCR"},
	{"heli_drop", "Heli-Drop"},
	{"options", "Options"},
	{"credits", "Credits"},
	{"quit", "Quit"},
	{"select_mountain", "SELECT MOUNTAIN"},
	{"cancel", "    Cancel    "},
	{"choose_a_run", "     Choose a run:                            "},
	{"high_scores_caption", "High Scores"},
	{"yours_caption", "Yours"},
	{"local_caption", "Local"},
	{"multi_player_menu", "MULTI PLAYER"},
	{"one_player", "One Player"},
	{"two_players", "Two Players"},
	{"three_players", "Three Players"},
	{"four_players", "Four Players"},
	{"quit_menu", "QUIT?"},
	{"quit_yes", "Yes"},
	{"quit_no", "No"},
	{"outro1", ""}, // the wording of these three is ours
	{"outro2", ""},
	{"credits_rights_reserved", ""},
	{"options_menu", "OPTIONS"},
	{"display", "Display"},
	{"sound", "Sound"},
	{"weather", "Weather"},
	{"display_menu_caption", "DISPLAY"},
	{"terrain_mesh_detail", "Terrain mesh detail: "},
	{"texture_resolution", "Texture resolution: "},
	{"texture_build_limit", "Texture build limit: "},
	{"detail_texturing", "Detail texturing: "},
	{"clouds", "Clouds: "},
	{"distance_haze", "Distance haze: "},
	{"display_frame_rate", "Display frame rate: "},
	{"sound_menu", "SOUND"},
	{"master_volume", "Master Volume: "},
	{"sfx_volume", "SFX Volume: "},
	{"cd_audio_volume", "CD-Audio Volume: "},
	{"weather_menu", "WEATHER"},
	{"clear", "Clear"},
	{"partly_cloudy", "Partly cloudy"},
	{"sunset", "Sunset"},
	{"snowing", "Snowing"},
	{"whiteout", "Whiteout"},
	// player and recording screens
	{"new_player", "New Player"},
	{"load_player", "Load Player"},
	{"enter_player_name", "  Enter Player Name  "},
	{"choose_player_menu", "CHOOSE PLAYER"},
	{"choose_a_recording", "     Choose a recording     "},
	{"enter_recording_name", "  Enter Recording Name  "},
	// attract loop
	{"attract_feature1", "no visibility limits"},
	{"attract_feature2", "physics-based gameplay"},
	{"attract_feature3", "real world locations"},
	{"attract_feature4", "find your own route"},
};

const char* const LANGUAGES[] = {"en", "de"};

class DataPreload : public ScriptTest {
protected:
	void SetUp() override
	{
		ScriptTest::SetUp();
		// The source tree from the environment, or from where this file lies.
		const char* source = std::getenv("VELMORA_SOURCE_DIR");
		const std::string root = source && *source
			? std::string(source)
			: std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().string();
		const std::string path = root + "/assets/scripts/preload.lua";
		ASSERT_TRUE(Script::RunFile(path.c_str())) << Console::GetLine(1);
	}

	// The ids of text.<language>.ui as the script left them.
	static std::set<std::string> IdsOf(const char* language)
	{
		lua_State* L = Script::State();
		std::set<std::string> ids;
		lua_getglobal(L, "text");
		if (lua_istable(L, -1) && lua_getfield(L, -1, language) == LUA_TTABLE && lua_getfield(L, -1, "ui") == LUA_TTABLE) {
			lua_pushnil(L);
			while (lua_next(L, -2)) {
				EXPECT_EQ(lua_type(L, -1), LUA_TSTRING) << language << "." << lua_tostring(L, -2);
				ids.insert(lua_tostring(L, -2));
				lua_pop(L, 1);
			}
		}
		lua_settop(L, 0);
		return ids;
	}
};

TEST_F(DataPreload, EachLanguageHasATextForExactlyTheIdsTheGameUses)
{
	std::set<std::string> known;
	for (const auto& [id, fallback] : TEXT_IDS) known.insert(id);
	for (const char* language : LANGUAGES) {
		SCOPED_TRACE(language);
		const std::set<std::string> ids = IdsOf(language);
		for (const std::string& id : known) {
			EXPECT_TRUE(ids.count(id)) << "missing " << id;
			const std::string name = std::string("text.") + language + ".ui." + id;
			const char* value = Config::Get(name.c_str());
			EXPECT_TRUE(value && *value) << name << " is empty";
		}
		for (const std::string& id : ids) EXPECT_TRUE(known.count(id)) << "no such id " << id;
	}
}

TEST_F(DataPreload, EnglishTextsAreTheGamesOwnFallbacks)
{
	// So a missing file and Language "en" look the same, padding of the lists included.
	for (const auto& [id, fallback] : TEXT_IDS) {
		if (fallback.empty()) continue;
		const std::string name = "text.en.ui." + id;
		EXPECT_EQ(Value(name.c_str()), fallback) << id;
	}
}

} // namespace
