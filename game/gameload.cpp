// Loading and clearing a mountain.
#include "core/binaryreader.h"
#include "core/config.h"
#include "core/console.h"
#include "core/error.h"
#include "core/scripthost.h"
#include "core/timer.h"
#include "core/utility.h"
#include "game/gameloadscreen.h"
#include "game/gamestate.h"
#include "game/mountainfile.h"
#include "game/startlocation.h"
#include "objects/model.h"
#include "terrain/polygonregion.h"
#include "terrain/surface.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmodel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Game {
namespace {

constexpr int LOADING_FRAME_MS = 100;
constexpr int MAX_LOADING_FRAME_DELTA = 200;
constexpr const char* CACHE_EXTENSION = ".dat";

LoadingScreen* ScreenOverride = nullptr;

LoadingScreen& Screen()
{
	return ScreenOverride ? *ScreenOverride : GetLoadHost().Screen();
}
bool ScreenShown = false; // between Begin and End, as LoadingPlayer is set
int LastFrameTicks = 0;
LoadReport LastReport;

void TickFromReader()
{
	LoadingTick(false);
}

// The section readers tick the loading screen only while a load runs.
class ReaderTicks {
public:
	ReaderTicks() { Set(&TickFromReader); }
	~ReaderTicks() { Set(nullptr); }
	ReaderTicks(const ReaderTicks&) = delete;
	ReaderTicks& operator=(const ReaderTicks&) = delete;

private:
	static void Set(void (*tick)())
	{
		TerrainMesh::SetLoadingTickCallback(tick);
		TerrainModel::SetLoadingTickCallback(tick);
		Model::SetLoadingTickCallback(tick);
		Surface::SetLoadingTickCallback(tick);
		PolygonRegion::SetLoadingTickCallback(tick);
	}
};

class PausedInputs {
public:
	PausedInputs() { GetLoadHost().PauseInputs(); }
	~PausedInputs() { GetLoadHost().UnpauseInputs(); }
	PausedInputs(const PausedInputs&) = delete;
	PausedInputs& operator=(const PausedInputs&) = delete;
};

void ShowScreen(const char* mountain)
{
	const std::string caption = LocalisedText("loading_caption", "loading...");
	Screen().Begin(mountain, caption.c_str());
	ScreenShown = true;
	LastFrameTicks = Timer::GetTicks(); // the step of the first frame is 0, not the time since the last load
	LoadingTick(true);
	LoadingTick(false);
}

void HideScreen()
{
	if (!ScreenShown) return;
	ScreenShown = false;
	Screen().End();
}

void Caption(const char* id, const char* fallback)
{
	const std::string text = LocalisedText(id, fallback);
	if (ScreenShown) LoadingMessage(text.c_str());
}

std::string MountainScriptPath(const std::string& mountain, const char* script)
{
	return "../data/" + mountain + "/" + script;
}

std::string DirectoryOf(const std::string& path)
{
	const size_t slash = path.rfind('/');
	return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Beside the data file: an existing cache whatever its case, else the plain name.
std::string CachePathFor(const std::string& dataPath, const std::string& mountain)
{
	const std::string directory = DirectoryOf(dataPath);
	const std::string found = Utility::FindIgnoringCase(directory + mountain + CACHE_EXTENSION);
	return found.empty() ? directory + mountain + CACHE_EXTENSION : found;
}

void ReadMountainFile(const std::string& name, LoadReport* report)
{
	const std::string fileName = MountainFile::DataFileName(name);
	report->DataPath = Utility::ResolveDataPath(fileName.c_str());
	if (report->DataPath.empty()) {
		throw Error::Format("Can't open mountain data file '%.200s' for input.", fileName.c_str());
	}
	Utility::FileOpenNotify(report->DataPath.c_str());
	BinaryReader reader = [&] {
		try {
			return BinaryReader::FromFile(report->DataPath, MountainFile::MAX_FILE_BYTES);
		} catch (const Error& e) {
			throw Error::Format("Can't open mountain data file '%.100s' for input: %s", fileName.c_str(), e.GetMessage());
		}
	}();
	MountainFile::ReadHeader(reader, fileName);

	Caption("topography_caption", "topography");
	report->CheckCode = TerrainMesh::Load(reader);
	if (Config::GetBool("ShowCheckCode")) Console::Printf("checkcode = %d", report->CheckCode);

	// The grid reader decides whether the cache may stand in for the lighting pass
	// and rewrites it whole (temporary file and rename) when not.
	Caption("terrain_coverage_caption", "terrain coverage");
	report->CachePath = CachePathFor(report->DataPath, name);
	const TerrainModel::CacheFiles cache{report->DataPath, report->CachePath};
	const TerrainModel::LoadResult grids = TerrainModel::Load(reader, &cache);
	report->CacheVerdict = grids.Verdict;
	report->CacheWritten = grids.CacheWritten;
	if (!grids.Problem.empty()) Console::Printf("coverage cache rebuilt: %.50s", grids.Problem.c_str());

	Caption("models_caption", "models");
	Model::LoadGModels(reader);
	Model::LoadSModels(reader);

	Caption("objects_caption", "objects");
	Model::LoadObjects(reader);

	Caption("regions_caption", "regions");
	if (GetModuleHooks().LoadPolygonRegions) GetModuleHooks().LoadPolygonRegions(reader);
}

// The run of the players' progress: after the highest run completed on this
// mountain. With several local players the last one decides.
void ChooseRunFromProgress()
{
	const ModuleHooks& hooks = GetModuleHooks();
	if (!hooks.HighestRunCompleted) return;
	for (int p = 0; p < MultiPlayer::MAX_LOCAL_PLAYERS; p++) {
		const int highest = hooks.HighestRunCompleted(p, Current.Mountain->c_str());
		if (highest == NO_PLAYER_OBJECT) continue;
		const int next = highest + 1;
		if (next >= HELI_DROP_RUN && next < Current.RunCount) SetCurrentRun(next);
	}
}

void LoadSteps(const char* name)
{
	const ModuleHooks& hooks = GetModuleHooks();
	ShowScreen(name);

	Current.Mountain = name;
	Utility::SetDefaultPath(name);
	Config::SetLocalScope(name);
	Script::RunFile(MountainScriptPath(name, "preload.lua").c_str(), Script::Trust::Mountain);

	Caption("surface_textures_caption", "surface textures");
	Surface::ResetSurfaceShader();

	if (hooks.ClearHighScores) hooks.ClearHighScores();
	if (hooks.ClearRecording) hooks.ClearRecording();
	if (hooks.ResetWeather) hooks.ResetWeather();
	if (Script::IsRegistered("shadetable_reset")) {
		Script::RunString("shadetable_reset('shadetable.psd')", "=Game::LoadMountain");
	}

	CallAll(Current.InitFunctions);
	if (hooks.MountainInitUI) hooks.MountainInitUI();

	ReadMountainFile(name, &LastReport);

	CallAll(Current.PostLoadFunctions);
	for (int i = 0; i < Current.RunCount; i++) Current.Runs[i].Starter->PostLoad(i);
	ChooseRunFromProgress();
	ResetRun(Current.CurrentRun);
	if (hooks.ReadHighScores) hooks.ReadHighScores();
	HideScreen();

	Script::RunFile(MountainScriptPath(name, "postload.lua").c_str(), Script::Trust::Mountain);
	Script::RunFile("cloudy.lua");
}

} // namespace

void SetLoadingScreen(LoadingScreen* screen)
{
	ScreenOverride = screen;
}

LoadingScreen& GetLoadingScreen()
{
	return Screen();
}

void LoadingTick(bool force)
{
	// A quit asked for during a load ends it (the load then clears what it read).
	GetLoadHost().CheckQuit();
	const int now = Timer::GetTicks();
	if (!force && now - LastFrameTicks < LOADING_FRAME_MS) return;
	const int delta = std::clamp(now - LastFrameTicks, 0, MAX_LOADING_FRAME_DELTA);
	LastFrameTicks = now;
	if (!ScreenShown) return;
	Screen().DrawFrame(delta);
}

void LoadingMessage(const char* text)
{
	if (!ScreenShown) return;
	Screen().SetMessage(text);
	LoadingTick(true);
}

const LoadReport& GetLastLoadReport()
{
	return LastReport;
}

void CheckMountainName(const char* name)
{
	if (!name || !*name) throw Error("Game::LoadMountain: no mountain name.");
	// Every path built from the name must fit in 256 characters.
	if (std::strlen(name) > MAX_MOUNTAIN_NAME) throw Error("Game::LoadMountain: mountain name too long.");
	if (std::strchr(name, '/') || std::strstr(name, "..") || std::strcmp(name, ".") == 0) {
		throw Error::Format("Game::LoadMountain: '%.100s' is not a mountain name.", name);
	}
}

void LoadMountain(const char* name)
{
	CheckMountainName(name);
	const std::string mountain = name; // name may point into state the clear frees
	if (Current.Mountain) ClearMountain();

	PausedInputs paused;
	ReaderTicks ticks;
	const int start = Timer::GetTicks();
	LastReport = LoadReport();
	try {
		LoadSteps(mountain.c_str());
	} catch (...) {
		// Half a mountain is worse than none: the registry would hold objects the
		// run list has lost, and the terrain would not match the grids.
		HideScreen();
		ClearMountain();
		LastReport = LoadReport();
		throw;
	}
	LastReport.ElapsedTicks = Timer::GetTicks() - start;
}

bool TryLoadMountain(const char* name)
{
	try {
		LoadMountain(name);
		return true;
	} catch (const Error& e) {
		std::fprintf(stderr, "%s\n", e.GetMessage());
		Console::Log(e.GetMessage());
		return false;
	}
}

void ClearMountain()
{
	const ModuleHooks& hooks = GetModuleHooks();
	if (hooks.SavePlayers) hooks.SavePlayers();
	CallAll(Current.ClearFunctions);
	if (hooks.MountainClearUI) hooks.MountainClearUI();
	if (hooks.ClearBoarders) hooks.ClearBoarders();
	TerrainMesh::Clear();
	Surface::Clear();
	if (hooks.ClearPolygonRegions) hooks.ClearPolygonRegions();
	TerrainModel::Clear();
	Model::Clear();
	if (hooks.ClearOverlays) hooks.ClearOverlays();
	ResetMountainState();
	Utility::SetDefaultPath("");
	Config::SetLocalScope(nullptr);
}

} // namespace Game
