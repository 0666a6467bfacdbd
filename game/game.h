#pragma once

#include "core/updatestate.h"
#include "math/geometry.h"
#include "terrain/coveragecache.h"

#include <cstddef>
#include <string>

class BinaryReader;
class MDynamic;
class RunEndTrigger;
class RunStarter;

// The state of play on one mountain: which mountain is loaded, its runs (start
// locations and end triggers, registered by their object loaders), the rider, the
// run timer and each local player's score. It loads a mountain from its data file,
// runs the mountain's scripts around the load and clears it again through the clear
// hooks. Main thread only.
namespace Game {

constexpr int MAX_RUNS = 20;
constexpr int MAX_END_TRIGGERS = 50;
constexpr int MAX_HOOK_FUNCTIONS = 100;
// The name goes into "<name>/<name>.vmt" and "../data/<name>/postload.lua" paths of
// 256 characters.
constexpr size_t MAX_MOUNTAIN_NAME = 251;
constexpr int HELI_DROP_RUN = -1;

// The UI mode values the run objects look at (UI::Mode).
constexpr int MODE_PLAYING = 12;
constexpr int MODE_SHOWREWIND = 15;
constexpr int MODE_SHOWFINISH = 16;
constexpr int MODE_PLAYBACK = 30;

// Player progress answered for a local player without a player object.
constexpr int NO_PLAYER_OBJECT = -2;

// Clears the run list and registers "game_get_current_run" and "game_run_completed"
// (the configuration store must be open).
void Open();
// Saves the players and forgets the mountain's state; the objects themselves belong
// to the object registry, which closes after this module.
void Close();

// Loads the mountain `name` (its directory under the data directory, the working
// directory). A name that is empty, longer than MAX_MOUNTAIN_NAME, or holds "/" or
// ".." is refused before any file is opened. A mountain still loaded is cleared
// first. Any failure clears whatever was loaded, so no mountain remains, and the
// error passes on; inputs are unpaused either way.
void LoadMountain(const char* name);
// LoadMountain, reporting a failure on the console and standard error instead of
// throwing: false then, with no mountain loaded.
bool TryLoadMountain(const char* name);
// Throws Error unless name may name a mountain directory.
void CheckMountainName(const char* name);
void ClearMountain();

// Hooks run around every load, in registration order: the init functions before the
// data file is read, the post-load functions after it, the clear functions first when
// a mountain is cleared. At most MAX_HOOK_FUNCTIONS each.
void AddInitFunction(void (*function)());
void AddPostLoadFunction(void (*function)());
void AddClearFunction(void (*function)());

// By the object loaders while the object list is read. Run numbers here are the
// file's minus 1; runs are kept in ascending run number, equal numbers in
// registration order.
void RegisterRunStarter(RunStarter* starter, int runNumber);
void RegisterRunEndTrigger(RunEndTrigger* trigger, int runNumber);
void RegisterUser(MDynamic* user);
MDynamic* GetUser();
// Switches the rider's simulation when it is a UserType.
void SetUserActive(bool active);

// Null when no mountain is loaded.
const char* GetCurrentMountain();
int GetRunCount();
int GetCurrentRun();
int GetActiveRun();
void SetActiveRun(int run);
// Ignored unless HELI_DROP_RUN <= index < GetRunCount(). Activates exactly the end
// triggers of that run (none for the heli-drop).
void SetCurrentRun(int index);
// Re-activates the triggers of the current run, then puts the rider at the start of
// run `index` (the heli-drop vectors for HELI_DROP_RUN).
void ResetRun(int index);
// Tells the current local player's object that the current run was completed.
void RunCompleted(int run);

RunStarter* GetRunStarter(int index); // null outside the list
int GetRunNumber(int index);          // -1 outside the list
int GetEndTriggerCount();
RunEndTrigger* GetEndTrigger(int index);
int GetEndTriggerRunNumber(int index);

// The starter's texts and par time; the heli-drop's for HELI_DROP_RUN; "---",
// "-- no info --" and 0 for anything else.
std::string GetRunName(int index);
std::string GetRunInfoText(int index);
int GetRunParTicks(int index);
// Start height minus the height of the run's highest end trigger; 0 when either is
// missing.
float GetRunVerticalDrop(int index);

void SetHeliDropInfo(const vec3& location, const vec3& direction, const vec3& velocity);
const vec3& GetHeliDropLocation();

int GetTimer();
void SetTimer(int ticks);
bool GetTimerActive();
void SetTimerActive(bool active);

// The current local player's score.
int GetScore();
void SetScore(int score);
void AddScore(int points);
int GetTotalScore();

// Advances the run timer while it is active; records the game's state while a run is
// recorded and shows the recorded one while a recording plays (game/gamestatechunk.h).
void Update(const UpdateState& state);

// The loading screen (game/gameloadscreen.h): at most one frame per 100 ms unless
// forced. Section readers tick while they work.
void LoadingTick(bool force);
void LoadingMessage(const char* text);

// What the last successful LoadMountain found.
struct LoadReport {
	int CheckCode = 0;
	std::string DataPath;
	std::string CachePath;
	TerrainModel::CacheVerdict CacheVerdict = TerrainModel::CacheVerdict::Missing;
	bool CacheWritten = false;
	int ElapsedTicks = 0;
};
const LoadReport& GetLastLoadReport();

// The localised text of a UI string id: the configuration value
// "text.<Language>.ui.<id>", else the fallback (as UI::String gives it).
std::string LocalisedText(const char* id, const char* fallback);

// Calls into the modules of play that are not this one. An entry that is null is a
// step skipped: each module sets its entries when it joins the program.
struct ModuleHooks {
	void (*OpenHighScores)();
	void (*CloseHighScores)();
	void (*ClearHighScores)();          // before the init functions
	void (*ReadHighScores)();           // once the run is chosen
	void (*ClearRecording)();
	void (*ResetWeather)();
	void (*MountainInitUI)();           // after the init functions
	void (*MountainClearUI)();
	void (*ClearBoarders)();
	void (*ClearOverlays)();
	void (*LoadPolygonRegions)(BinaryReader& reader); // the last section
	void (*ClearPolygonRegions)();
	void (*SavePlayers)();
	// The highest run local player `player` completed on the mountain, -1 for none,
	// NO_PLAYER_OBJECT without a player object.
	int (*HighestRunCompleted)(int player, const char* mountain);
	// The current local player's object completed `run`.
	void (*CompletedRun)(int run);
	// The current local player's UI mode, and a switch of it at `ticks`.
	int (*GetUIMode)();
	void (*SetUIMode)(int mode, int ticks);
};
// What the program has today: the local high scores, the players' profiles
// (game/gameplayers.h), the weather reset and the polygon regions.
ModuleHooks DefaultModuleHooks();
void SetModuleHooks(const ModuleHooks& hooks);
const ModuleHooks& GetModuleHooks();

} // namespace Game
