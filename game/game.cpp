/*
 * Keeps the state of the loaded mountain in Current and lets other code register, select, reset
 * and describe its runs, and handle the timer and score. Starters are sorted by run number and a
 * run's index is its place in that order, so indices can shift until the last starter is
 * registered. End triggers are matched to runs by number, not by index. Calls into other modules
 * go through Hooks, where an entry that is null is skipped.
 */
#include "game/game.h"

#include "core/binaryreader.h"
#include "core/config.h"
#include "core/error.h"
#include "core/multiplayer.h"
#include "core/scripthost.h"
#include "game/finish.h"
#include "game/gameplayers.h"
#include "game/gamestate.h"
#include "game/gamestatechunk.h"
#include "game/highscore.h"
#include "game/recording.h"
#include "game/startlocation.h"
#include "objects/mdynamic.h"
#include "render/weather.h"
#include "terrain/polygonregion.h"

#include <algorithm>

namespace Game {

State Current;

namespace {

// SetModuleHooks replaces the whole table, so to change one entry, start from a copy of the
// present one.
ModuleHooks Hooks = DefaultModuleHooks();

void Append(HookList& list, void (*function)(), const char* overflowMessage)
{
	// Thrown before anything is written, so a full list stays as it was.
	if (list.Count >= MAX_HOOK_FUNCTIONS) throw Error(overflowMessage);
	list.Functions[list.Count++] = function;
}

bool IsRun(int index)
{
	return index >= 0 && index < Current.RunCount;
}

// An index outside the local players counts as player 0, whose score is then read or changed.
int CurrentPlayer()
{
	const int p = MultiPlayer::CurrentPlayerIndex();
	return p >= 0 && p < MultiPlayer::MAX_LOCAL_PLAYERS ? p : 0;
}

// The triggers of run `index` on, every other one off; all off for the heli-drop.
void ActivateEndTriggers(int index)
{
	const bool isRun = IsRun(index);
	// The number alone would not do for a missing run: a finish line without a run is registered
	// under -1 as well, so isRun is tested again for each trigger. With runs numbered 0, 2 and 5,
	// index 1 switches on the triggers of number 2.
	const int runNumber = isRun ? Current.Runs[index].RunNumber : -1;
	for (int i = 0; i < Current.EndTriggerCount; i++) {
		const EndTriggerEntry& entry = Current.EndTriggers[i];
		entry.Trigger->SetActive(isRun && entry.RunNumber == runNumber);
	}
}

void WeatherReset()
{
	if (Weather::IsOpen()) Weather::Reset();
}

int GetCurrentRun_lua(lua_State* L)
{
	// Scripts count runs from 1, so index 0 is pushed as 1.
	lua_pushinteger(L, Current.CurrentRun + 1);
	return 1;
}

int RunCompleted_lua(lua_State*)
{
	RunCompleted(Current.CurrentRun);
	return 0;
}

} // namespace

// Starters, triggers and the user are forgotten here, not deleted. The hook lists, the scores and
// the heli-drop values are kept.
void ResetMountainState()
{
	Current.Mountain.reset();
	Current.CurrentRun = 0;
	Current.ActiveRun = 0;
	Current.User = nullptr;
	Current.TimerTicks = 0;
	Current.TimerActive = false;
	Current.RunCount = 0;
	Current.EndTriggerCount = 0;
	Current.Runs = {};
	Current.EndTriggers = {};
}

void CallAll(const HookList& list)
{
	for (int i = 0; i < list.Count; i++) list.Functions[i]();
}

ModuleHooks DefaultModuleHooks()
{
	// The braces initialise the entries not assigned below, such as GetUIMode, which callers test
	// before use.
	ModuleHooks hooks{};
	hooks.OpenHighScores = &HighScore::Open;
	hooks.CloseHighScores = &HighScore::Close;
	hooks.ClearHighScores = &HighScore::Clear;
	hooks.ReadHighScores = &HighScore::Read;
	hooks.ResetWeather = &WeatherReset;
	hooks.ClearRecording = &Recording::Clear;
	hooks.LoadPolygonRegions = &PolygonRegion::Load;
	hooks.ClearPolygonRegions = &PolygonRegion::Clear;
	hooks.SavePlayers = &SavePlayers;
	hooks.HighestRunCompleted = &PlayerHighestRunCompleted;
	hooks.CompletedRun = &PlayerCompletedRun;
	return hooks;
}

void SetModuleHooks(const ModuleHooks& hooks)
{
	Hooks = hooks;
}

const ModuleHooks& GetModuleHooks()
{
	return Hooks;
}

void Open()
{
	ResetMountainState();
	Script::Register("game_get_current_run", &GetCurrentRun_lua);
	Script::Register("game_run_completed", &RunCompleted_lua);
	if (Hooks.OpenHighScores) Hooks.OpenHighScores();
}

void Close()
{
	// Saving comes before ReleasePlayers, while the players are still there to be saved.
	if (Hooks.SavePlayers) Hooks.SavePlayers();
	ReleasePlayers();
	if (Hooks.CloseHighScores) Hooks.CloseHighScores();
	if (Hooks.MountainClearUI) Hooks.MountainClearUI();
	ResetMountainState();
}

void AddInitFunction(void (*function)())
{
	Append(Current.InitFunctions, function, "InitFunctionCount exceeded.");
}

void AddPostLoadFunction(void (*function)())
{
	Append(Current.PostLoadFunctions, function, "PostLoadFunctionCount exceeded.");
}

void AddClearFunction(void (*function)())
{
	Append(Current.ClearFunctions, function, "ClearFunctionCount exceeded.");
}

void ResetHookFunctionsForTesting()
{
	Current.InitFunctions = HookList();
	Current.PostLoadFunctions = HookList();
	Current.ClearFunctions = HookList();
}

void RegisterRunStarter(RunStarter* starter, int runNumber)
{
	// Negative numbers are refused; GetRunNumber answers -1 for no run.
	if (runNumber < 0) throw Error::Format("RegisterRunStarter(): invalid run index %d", runNumber);
	if (Current.RunCount >= MAX_RUNS) throw Error::Format("RegisterRunStarter(): MAX_RUNS (%d) exceeded.", MAX_RUNS);
	// Moved forward past every greater run number only, so equal numbers keep the
	// order they were registered in.
	int i = Current.RunCount++;
	// With numbers 1, 3, 5 and a new 3, only the 5 moves up and the new run lands at index 2.
	for (; i > 0 && Current.Runs[i - 1].RunNumber > runNumber; i--) Current.Runs[i] = Current.Runs[i - 1];
	Current.Runs[i] = RunEntry{runNumber, starter};
}

// The number is not checked against the runs, so triggers may come before their starter. One
// registered under -1 is accepted but never switched on.
void RegisterRunEndTrigger(RunEndTrigger* trigger, int runNumber)
{
	if (Current.EndTriggerCount >= MAX_END_TRIGGERS) throw Error("MAX_END_TRIGGERS exceeded");
	Current.EndTriggers[Current.EndTriggerCount++] = EndTriggerEntry{runNumber, trigger};
}

void RegisterUser(MDynamic* user)
{
	Current.User = user;
}

MDynamic* GetUser()
{
	return Current.User;
}

void SetUserActive(bool active)
{
	// Does nothing when there is no user or it is not a UserType, as the cast then gives null.
	if (auto* user = dynamic_cast<UserType*>(Current.User)) user->SetActive(active);
}

const char* GetCurrentMountain()
{
	// The text belongs to Current.Mountain, so the pointer is good only until the mountain is
	// changed or reset.
	return Current.Mountain ? Current.Mountain->c_str() : nullptr;
}

int GetRunCount()
{
	return Current.RunCount;
}

int GetCurrentRun()
{
	return Current.CurrentRun;
}

int GetActiveRun()
{
	return Current.ActiveRun;
}

void SetActiveRun(int run)
{
	// Unlike SetCurrentRun, this checks no range and leaves the end triggers alone.
	Current.ActiveRun = run;
}

void SetCurrentRun(int index)
{
	// An index out of range changes nothing: the previous run and its triggers stay in force.
	if (index < HELI_DROP_RUN || index >= Current.RunCount) return;
	Current.CurrentRun = index;
	Current.ActiveRun = index;
	ActivateEndTriggers(index);
}

void ResetRun(int index)
{
	// The triggers follow the current run, not index, so putting the user at another run's start
	// does not change which lines end the run.
	ActivateEndTriggers(Current.CurrentRun);
	if (index == HELI_DROP_RUN) {
		if (Current.User) Current.User->Reset(Current.HeliDropLocation, Current.HeliDropDirection, Current.HeliDropVelocity);
	} else if (IsRun(index)) {
		Current.Runs[index].Starter->ResetUser(Current.User);
	}
}

// The argument is ignored: it is the current run that is reported as completed.
void RunCompleted(int)
{
	if (Hooks.CompletedRun) Hooks.CompletedRun(Current.CurrentRun);
}

RunStarter* GetRunStarter(int index)
{
	return IsRun(index) ? Current.Runs[index].Starter : nullptr;
}

int GetRunNumber(int index)
{
	return IsRun(index) ? Current.Runs[index].RunNumber : -1;
}

int GetEndTriggerCount()
{
	return Current.EndTriggerCount;
}

RunEndTrigger* GetEndTrigger(int index)
{
	return index >= 0 && index < Current.EndTriggerCount ? Current.EndTriggers[index].Trigger : nullptr;
}

int GetEndTriggerRunNumber(int index)
{
	return index >= 0 && index < Current.EndTriggerCount ? Current.EndTriggers[index].RunNumber : -1;
}

std::string GetRunName(int index)
{
	if (IsRun(index)) {
		const char* name = Current.Runs[index].Starter->GetRunName();
		// Only a null name is replaced; an empty one is returned as it is.
		return name ? name : "---";
	}
	if (index == HELI_DROP_RUN) return LocalisedText("heli_drop_name", "heli-drop");
	return "---";
}

std::string GetRunInfoText(int index)
{
	if (IsRun(index)) {
		const char* text = Current.Runs[index].Starter->GetRunInfoText();
		// Here an empty text counts as missing too.
		return text && *text ? text : "-- no info --";
	}
	if (index == HELI_DROP_RUN) return LocalisedText("heli_drop_desc", "You're on your own.  Good luck...");
	return "-- no info --";
}

int GetRunParTicks(int index)
{
	return IsRun(index) ? Current.Runs[index].Starter->GetRunParTicks() : 0;
}

float GetRunVerticalDrop(int index)
{
	if (!IsRun(index)) return 0;
	const RunEntry& run = Current.Runs[index];
	bool found = false;
	float highest = 0;
	for (int i = 0; i < Current.EndTriggerCount; i++) {
		const EndTriggerEntry& entry = Current.EndTriggers[i];
		if (entry.RunNumber != run.RunNumber) continue;
		const float y = entry.Trigger->GetLocation().y;
		// Without found, the starting 0 would beat triggers that all lie below height 0.
		if (!found || y > highest) highest = y;
		found = true;
	}
	// Measured to the highest trigger: a start at 500 with lines at 120 and 100 gives 380. A run
	// without triggers gives 0, and a line above the start a negative drop.
	return found ? run.Starter->GetLocation().y - highest : 0;
}

void SetHeliDropInfo(const vec3& location, const vec3& direction, const vec3& velocity)
{
	Current.HeliDropLocation = location;
	Current.HeliDropDirection = direction;
	Current.HeliDropVelocity = velocity;
}

const vec3& GetHeliDropLocation()
{
	return Current.HeliDropLocation;
}

int GetTimer()
{
	return Current.TimerTicks;
}

void SetTimer(int ticks)
{
	Current.TimerTicks = ticks;
}

bool GetTimerActive()
{
	return Current.TimerActive;
}

void SetTimerActive(bool active)
{
	Current.TimerActive = active;
}

int GetScore()
{
	return Current.Score[CurrentPlayer()];
}

void SetScore(int score)
{
	Current.Score[CurrentPlayer()] = score;
}

void AddScore(int points)
{
	Current.Score[CurrentPlayer()] += points;
}

int GetTotalScore()
{
	return GetScore();
}

void Update(const UpdateState& state)
{
	// A stopped timer keeps its ticks, while the recording below is updated either way, after the
	// timer has moved.
	if (Current.TimerActive) Current.TimerTicks += state.DeltaTicks;
	GameStateRecording::Update(state);
}

std::string LocalisedText(const char* id, const char* fallback)
{
	// With the configuration closed or no language set, the fallback is used.
	const char* language = Config::IsOpen() ? Config::Get("Language") : nullptr;
	if (!language) return fallback;
	// Language "en" and id "heli_drop_name" look up "text.en.ui.heli_drop_name".
	const std::string key = std::string("text.") + language + ".ui." + id;
	const char* text = Config::Get(key.c_str());
	return text ? text : fallback;
}

} // namespace Game
