/*
 * Gives tests of the game module a rider that does not move by itself, builders for records and
 * small mountains, and two fixtures. PlayLog supplies module hooks that write to one static event
 * list, so the order of calls can be compared as text. RunsFixture places objects directly in the
 * model and game; GameFixture loads mountain files from a temporary data directory and compares
 * snapshots of the state. Both open the modules in SetUp and close them in TearDown, and what a
 * test changes in static hooks or registries has to be put back there.
 */
#pragma once

#include "boarder/startlocation_record.h"
#include "core/binaryreader.h"
#include "core/config.h"
#include "core/multiplayer.h"
#include "core/scriptfixture.h"
#include "core/utility.h"
#include "game/finish.h"
#include "game/finish_record.h"
#include "game/game.h"
#include "game/gamestate.h"
#include "game/gameloadscreen.h"
#include "game/mountainfile.h"
#include "game/startlocation.h"
#include "image/psdread.h"
#include "objects/mdynamic.h"
#include "objects/objectfixture.h"
#include "support/tempdir.h"
#include "terrain/heightfield.h"
#include "terrain/polygonregion_section.h"
#include "terrain/surfaceshader.h"
#include "terrain/terraingrid.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmodel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

// A rider that only remembers where it was put.
class FakeRider : public MDynamic, public UserType {
public:
	// Empty, so Model::Update leaves the rider where the test put it.
	void RunDynamics(const UpdateState&) override {}
	void Reset(const vec3& location, const vec3& facing, const vec3& velocity) override
	{
		SetLocation(location);
		Facing = facing;
		Velocity = velocity;
		Resets++;
	}
	void SetActive(bool active) override { Active = active; }
	int GetResumeCheckpointTicks() override { return 0; }
	void ResumeFromCheckpoint() override {}
	void TimestampCheckpoints(int) override {}

	vec3 Facing;
	int Resets = 0;
	bool Active = true;
};

// The other modules of play as a log of calls, a UI mode and players' progress.
struct PlayLog {
	// Static because the hooks are lambdas without captures; it outlives a test, so the fixtures
	// call Reset in SetUp.
	static inline std::vector<std::string> Events;
	static inline int UIMode = Game::MODE_PLAYING;
	// Indexed by player: the highest run index completed, -1 for none, or NO_PLAYER_OBJECT where
	// the player has no object.
	static inline int Progress[4] = {Game::NO_PLAYER_OBJECT, Game::NO_PLAYER_OBJECT, Game::NO_PLAYER_OBJECT,
		Game::NO_PLAYER_OBJECT};

	static void Note(const char* event) { Events.push_back(event); }

	// Starts from the defaults, so a hook not named here keeps its default behaviour. The two
	// queries, HighestRunCompleted and GetUIMode, answer from the fields above and leave no entry
	// in Events.
	static Game::ModuleHooks Hooks()
	{
		Game::ModuleHooks hooks = Game::DefaultModuleHooks();
		hooks.ClearHighScores = [] { Note("clear high scores"); };
		hooks.ReadHighScores = [] { Note("read high scores"); };
		hooks.ClearRecording = [] { Note("clear recording"); };
		hooks.MountainInitUI = [] { Note("UI init"); };
		hooks.MountainClearUI = [] { Note("UI clear"); };
		hooks.SavePlayers = [] { Note("save players"); };
		hooks.HighestRunCompleted = [](int player, const char*) { return Progress[player]; };
		hooks.CompletedRun = [](int run) { Events.push_back("completed " + std::to_string(run)); };
		hooks.GetUIMode = [] { return UIMode; };
		// The mode is stored as well as logged: mode 16 at tick 4321 gives "mode 16 at 4321", and
		// later GetUIMode calls return 16.
		hooks.SetUIMode = [](int mode, int ticks) {
			UIMode = mode;
			Events.push_back("mode " + std::to_string(mode) + " at " + std::to_string(ticks));
		};
		return hooks;
	}

	static void Reset()
	{
		Events.clear();
		UIMode = Game::MODE_PLAYING;
		for (int& p : Progress) p = Game::NO_PLAYER_OBJECT;
	}
};

// runNumber counts from 1 as in the file, and 0 means no run: StartLocation turns 2 into RunIndex
// 1 and 0 into -1. par is in seconds; 60 becomes 60000 ticks.
inline StartLocationRecord StartRecord(int runNumber, const std::string& name, const vec3& at, float heading = 0,
	int par = 60)
{
	StartLocationRecord r;
	r.Location = LocationRecord::FromWorld(at, 0, 0);
	r.RunNumber = runNumber;
	r.Name = name;
	r.Description = name + " described";
	r.Heading.HeadingDegrees = heading;
	r.ParSeconds = par;
	return r;
}

inline FinishLineRecord FinishRecord(int runNumber, const vec3& at)
{
	FinishLineRecord r;
	r.Location = LocationRecord::FromWorld(at, 0, 0);
	r.RunNumber = runNumber;
	return r;
}

// A mountain small enough to load in a blink: a coarse slope falling south, one
// small grid, no models, the given start locations, finish lines and regions.
struct SmallMountain {
	std::vector<StartLocationRecord> Starts;
	std::vector<FinishLineRecord> Finishes;
	std::vector<PolygonRegionSection::Region> Regions;

	struct Built {
		std::vector<uint8_t> Bytes;
		// Byte offset of each section in Bytes, indexed by MountainFile::Section, for tests that
		// cut the file inside a chosen section.
		size_t SectionStart[MountainFile::SECTION_COUNT] = {};
		uint16_t CheckCode = 0;
	};

	// Both functions depend on their arguments alone, so a second call gives the same tree and a
	// test can count its nodes. Integer division makes steps: z 0 to 19 give 2000 * 16 = 32000, z
	// 20 gives 1999 * 16 = 31984.
	static Heightfield::Tree Terrain()
	{
		return Heightfield::BuildTree([](int, int z) { return uint16_t((2000 - z / 20) * 16); },
			[](const Heightfield::NodeBox& b) { return b.Level >= 10; });
	}

	// Writes the header and then six sections in the order of MountainFile::Section. Each offset
	// is taken just before its section is written, so a section added or moved here must follow
	// the enum, or SectionStart points tests at the wrong bytes.
	Built Build() const
	{
		Built built;
		BinaryWriter w;
		MountainFile::WriteHeader(w);
		const Heightfield::Tree terrain = Terrain();
		built.CheckCode = uint16_t(Heightfield::ComputeCheckCode(terrain));
		size_t section = 0;
		built.SectionStart[section++] = w.Size();
		Heightfield::WriteHeightfield(w, terrain);
		built.SectionStart[section++] = w.Size();
		TerrainModel::GridCells grid(8, 6, 4090, 4090, 3, 4); // 64 x 48 m just off the centre
		grid.Fill(0, 0, 4, 3, 2);
		TerrainModel::WriteGridSection(w, {grid});
		built.SectionStart[section++] = w.Size();
		Model::SectionWriter(w).Finish(); // no models
		built.SectionStart[section++] = w.Size();
		Model::SectionWriter(w).Finish(); // no solids
		built.SectionStart[section++] = w.Size();
		// Start locations come before finish lines, so a rider factory gets its calls before the
		// first finish line is read.
		Model::SectionWriter objects(w);
		for (const StartLocationRecord& start : Starts) {
			BinaryWriter& record = objects.Record();
			Model::WriteObjectType(record, StartLocationRecord::TYPE_ID);
			start.Write(record);
		}
		for (const FinishLineRecord& finish : Finishes) {
			BinaryWriter& record = objects.Record();
			Model::WriteObjectType(record, FinishLineRecord::TYPE_ID);
			finish.Write(record);
		}
		objects.Finish();
		built.SectionStart[section++] = w.Size();
		PolygonRegionSection::WriteSection(w, Regions);
		built.Bytes = w.Data();
		return built;
	}
};

// Three runs registered out of order (file run numbers 3, 1, 2), two finish lines for
// run 1 and one for run 2, and a region with a trigger script.
inline SmallMountain ThreeRuns()
{
	// Sorted by number, the runs become First, Second and Third at indexes 0, 1 and 2, with starts
	// at x 10, 20 and 30 to tell them apart. Nowhere, with number 0, is placed but takes no index.
	SmallMountain m;
	m.Starts = {StartRecord(3, "Third", vec3(30, 2100, -300)), StartRecord(1, "First", vec3(10, 2100, -300), 90, 45),
		StartRecord(0, "Nowhere", vec3(0, 2100, 0)), StartRecord(2, "Second", vec3(20, 2100, -300))};
	m.Finishes = {FinishRecord(1, vec3(10, 2010, 300)), FinishRecord(2, vec3(20, 2012, 300)),
		FinishRecord(1, vec3(15, 2025, 200))};
	PolygonRegionSection::Region region;
	region.Vertices = {{32768, 33000}, {32800, 33000}};
	region.Script = "return function(rider) end";
	m.Regions = {region};
	return m;
}

// The game with the object registry and the other modules of play as a log, no
// files: for the run list and the run objects.
class RunsFixture : public ScriptTest {
protected:
	void SetUp() override
	{
		ScriptTest::SetUp();
		Config::SetDefaults();
		PlayLog::Reset();
		Model::Open();
		Model::SetStaticObjectStore(&Store);
		InitStartLocation::Init();
		InitFinishLine::Init();
		Game::SetModuleHooks(PlayLog::Hooks());
		// The game keeps functions added with AddInitFunction and the like, so those of an earlier
		// test are dropped here.
		Game::ResetHookFunctionsForTesting();
		Game::Open();
	}

	// Clears while the model is open and the log hooks are still set, then closes. The store is
	// detached after the model has closed because Store is a member and goes away with the
	// fixture.
	void TearDown() override
	{
		Game::ClearMountain();
		Game::Close();
		Game::ResetHookFunctionsForTesting();
		Game::SetModuleHooks(Game::DefaultModuleHooks());
		Model::Close();
		Model::SetStaticObjectStore(nullptr);
		MultiPlayer::SetCurrentPlayerIndex(0);
		ScriptTest::TearDown();
	}

	// A start location placed and registered as the loader would.
	StartLocation* AddStart(const StartLocationRecord& record)
	{
		auto* start = new StartLocation(record);
		Model::AddStaticObject(start);
		// A record with run number 0 has RunIndex -1: it stands in the world but adds no run.
		if (start->RunIndex >= 0) Game::RegisterRunStarter(start, start->RunIndex);
		return start;
	}

	// runIndex counts from 0, one below the number in a file record. Call Game::SetCurrentRun
	// afterwards to switch on the lines of the run under test.
	FinishLine* AddFinish(int runIndex, const vec3& at)
	{
		auto* line = new FinishLine;
		line->SetLocation(at);
		Model::AddDynamicObject(line);
		Game::RegisterRunEndTrigger(line, runIndex);
		return line;
	}

	FakeRider* AddRider(const vec3& at = vec3())
	{
		auto* rider = new FakeRider;
		rider->SetLocation(at);
		Model::AddDynamicObject(rider);
		Game::RegisterUser(rider);
		return rider;
	}

	RecordingStore Store;
};

// The game over a fresh data directory in a temporary tree (the working directory,
// as the program has it), with tiny surface images, the start location and finish
// line loaders, a recording object store and the other modules of play as a log.
class GameFixture : public ScriptTest {
protected:
	// The data directory has to exist before the change into it. The surface images are written
	// under the table's own names, so they follow that change, and they come before
	// OpenSurfaceShader.
	void SetUp() override
	{
		ScriptTest::SetUp();
		Config::SetDefaults();
		std::filesystem::create_directories(DataDir());
		InData = std::make_unique<ScopedChdir>(DataDir());
		WriteSurfaceImages();
		// Lets a mountain's Lua script write to the log, so its place among the hook calls can be
		// checked. Returning 0 tells Lua that there are no results.
		Script::Register("note", [](lua_State* L) {
			PlayLog::Note(luaL_checkstring(L, 1));
			return 0;
		});
		PlayLog::Reset();
		Model::Open();
		Model::SetStaticObjectStore(&Store);
		InitStartLocation::Init();
		InitFinishLine::Init();
		TerrainMesh::Open();
		TerrainModel::Open();
		Surface::OpenSurfaceShader();
		Game::SetModuleHooks(PlayLog::Hooks());
		Game::ResetHookFunctionsForTesting();
		Game::Open();
		// Taken once all modules are open, so whatever they count with no mountain loaded is part
		// of the reference.
		Nothing = Snapshot();
	}

	// The game goes first, while the modules it uses are still open; they then close in the
	// reverse order of SetUp. InData is dropped before the base class closes down, to leave the
	// temporary tree.
	void TearDown() override
	{
		Game::ClearMountain();
		Game::Close();
		Game::ResetHookFunctionsForTesting();
		Game::SetModuleHooks(Game::DefaultModuleHooks());
		Game::SetLoadingScreen(nullptr);
		Game::SetLoadHost(nullptr);
		InitStartLocation::SetRiderFactory(nullptr);
		Surface::CloseSurfaceShader();
		TerrainModel::Close();
		TerrainMesh::Close();
		Model::Close();
		Model::SetStaticObjectStore(nullptr);
		Utility::SetDefaultPath("");
		InData.reset();
		ScriptTest::TearDown();
	}

	std::string DataDir() const { return Root / "data"; }
	std::string MountainPath(const std::string& name, const std::string& file) const
	{
		return DataDir() + "/" + name + "/" + file;
	}

	SmallMountain::Built WriteMountain(const std::string& name, const SmallMountain& mountain)
	{
		SmallMountain::Built built = mountain.Build();
		WriteBytes(MountainPath(name, name + ".vmt"), built.Bytes);
		return built;
	}

	// Creates missing directories and replaces an existing file whole. A failed assertion returns
	// from this function alone, and the calling test goes on.
	static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
	{
		std::filesystem::create_directories(std::filesystem::path(path).parent_path());
		FILE* f = std::fopen(path.c_str(), "wb");
		ASSERT_TRUE(f) << path;
		std::fwrite(bytes.data(), 1, bytes.size(), f);
		std::fclose(f);
	}

	// Everything a load leaves behind, to compare with nothing loaded or another load.
	struct Loaded {
		std::string Mountain;
		int Nodes = 0;
		int Grids = 0;
		size_t StaticObjects = 0;
		int DynamicObjects = 0;
		int GModels = 0;
		int SModels = 0;
		std::vector<std::string> Runs;
		int EndTriggers = 0;
		bool HasUser = false;
		std::string DefaultPath;

		// Compares all members, so a field added to Loaded also has to be filled in Snapshot and
		// printed in PrintTo.
		bool operator==(const Loaded&) const = default;
		friend void PrintTo(const Loaded& s, std::ostream* out)
		{
			*out << s.Mountain << ": " << s.Nodes << " nodes, " << s.Grids << " grids, " << s.StaticObjects
				 << " static and " << s.DynamicObjects << " dynamic objects, " << s.GModels << " models, " << s.SModels
				 << " solids, " << s.EndTriggers << " end triggers, " << (s.HasUser ? "a rider" : "no rider")
				 << ", default path '" << s.DefaultPath << "', runs";
			for (const std::string& run : s.Runs) *out << " [" << run << "]";
		}
	};

	Loaded Snapshot() const
	{
		Loaded s;
		// A null name becomes text, since a std::string cannot be made from a null pointer.
		s.Mountain = Game::GetCurrentMountain() ? Game::GetCurrentMountain() : "(none)";
		s.Nodes = TerrainMesh::GetNodesTotalCount();
		s.Grids = TerrainModel::GetGridCount();
		s.StaticObjects = Store.Objects.size();
		for (MObject* o = Model::GetDynamicObjects(0); o; o = o->Next) s.DynamicObjects++;
		s.GModels = Model::GetGModelCount();
		s.SModels = Model::GetSModelCount();
		for (int i = 0; i < Game::GetRunCount(); i++)
			s.Runs.push_back(std::to_string(Game::GetRunNumber(i)) + " " + Game::GetRunName(i));
		s.EndTriggers = Game::GetEndTriggerCount();
		s.HasUser = Game::GetUser() != nullptr;
		s.DefaultPath = Utility::GetDefaultPath();
		return s;
	}

	TempDir Root;
	std::unique_ptr<ScopedChdir> InData;
	RecordingStore Store;
	Loaded Nothing; // before any load: what a clear and every failed load must leave

private:
	static void WriteSurfaceImages()
	{
		std::vector<uint32_t> pixels(16 * 16, 0xFF808080u);
		// The table ends at the entry whose FirstImage is null. Both images of an entry get the
		// same 16 x 16 pixels of one colour.
		for (const Surface::SurfaceInitInfo* t = Surface::SurfaceInitTable; t->FirstImage; t++) {
			ASSERT_TRUE(PSDRead::WriteImageData32(t->FirstImage, pixels.data(), 16, 16, false));
			ASSERT_TRUE(PSDRead::WriteImageData32(t->SecondImage, pixels.data(), 16, 16, false));
		}
	}
};
