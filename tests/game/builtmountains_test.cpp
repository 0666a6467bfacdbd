// The mountains of the data build, loaded the way the program loads them.
#include "game/builtmountains.h"
#include "game/gamefixture.h"
#include "terrain/polygonregion.h"

namespace {
// Run names and finish lines of a load, for comparing two loads.
struct Runs {
	// Each entry is the run's name and its info text joined by " / ".
	std::vector<std::string> Names;
	std::vector<int> EndTriggerRuns;
	int CheckCode = 0;
	bool operator==(const Runs&) const = default;
};

// Reads the game's global state, so it describes whichever mountain is loaded at the moment of the
// call.
Runs RunsNow()
{
	Runs r;
	for (int i = 0; i < Game::GetRunCount(); i++) r.Names.push_back(Game::GetRunName(i) + " / " + Game::GetRunInfoText(i));
	for (int i = 0; i < Game::GetEndTriggerCount(); i++) r.EndTriggerRuns.push_back(Game::GetEndTriggerRunNumber(i));
	r.CheckCode = Game::GetLastLoadReport().CheckCode;
	return r;
}
} // namespace
// Gives each test its own data tree in a temporary directory, makes that the working directory and
// opens the game's modules on a recording object store. Tests then load mountains by name and
// compare the global counts that result.
class BuiltMountainsTest : public ScriptTest {
protected:
	void SetUp() override
	{
		ScriptTest::SetUp();
		// The skip returns from SetUp at once, leaving Tree null; TearDown still runs and takes
		// that as the sign that no modules were opened.
		if (!BuiltMountains::Exists("testing")) GTEST_SKIP() << "the data build made no mountain \"testing\"";
		Config::SetDefaults();
		Tree = std::make_unique<BuiltMountains::DataTree>(Root.Path());
		// The tree has to be built first, since its data directory is the one entered here.
		InData = std::make_unique<ScopedChdir>(Tree->DataDir());
		BuiltMountains::OpenModules(&Store);
		Game::SetLoadingScreen(&Quiet);
	}

	void TearDown() override
	{
		if (Tree) {
			// Closing clears the mountain and detaches the store, so it has to happen while Store
			// and Quiet still exist.
			BuiltMountains::CloseModules();
			Game::SetLoadingScreen(nullptr);
		}
		InData.reset();
		ScriptTest::TearDown();
	}

	// What a load leaves behind, as counts and run texts. Equality does not compare the objects
	// themselves, so two loads with equal counts and runs pass as the same.
	struct State {
		std::string Mountain;
		int Nodes = 0;
		int Grids = 0;
		size_t StaticObjects = 0;
		int DynamicObjects = 0;
		int GModels = 0;
		int SModels = 0;
		int Regions = 0;
		Runs RunList;
		bool operator==(const State&) const = default;
		// GoogleTest finds this by argument lookup and uses it to print both states when a
		// comparison fails.
		friend void PrintTo(const State& s, std::ostream* out)
		{
			*out << s.Mountain << ": " << s.Nodes << " nodes, " << s.Grids << " grids, " << s.StaticObjects
				 << " static and " << s.DynamicObjects << " dynamic objects, " << s.GModels << " models, " << s.SModels
				 << " solids, " << s.Regions << " regions, check code " << s.RunList.CheckCode << ", runs";
			for (const std::string& run : s.RunList.Names) *out << " [" << run << "]";
			*out << ", end triggers of runs";
			for (int run : s.RunList.EndTriggerRuns) *out << " " << run;
		}
	};
	State Now() const
	{
		State s;
		// With no mountain loaded the name is null, which a std::string can't be built from.
		s.Mountain = Game::GetCurrentMountain() ? Game::GetCurrentMountain() : "(none)";
		s.Nodes = TerrainMesh::GetNodesTotalCount();
		s.Grids = TerrainModel::GetGridCount();
		s.StaticObjects = Store.Objects.size();
		for (MObject* o = Model::GetDynamicObjects(0); o; o = o->Next) s.DynamicObjects++;
		s.GModels = Model::GetGModelCount();
		s.SModels = Model::GetSModelCount();
		s.Regions = PolygonRegion::GetRegionCount();
		s.RunList = RunsNow();
		return s;
	}

	void Load(const char* name)
	{
		// A failed assertion here leaves only this helper; the calling test goes on to its next
		// line.
		ASSERT_EQ(ErrorOf([&] { Game::LoadMountain(name); }), "") << name;
	}
	class QuietScreen : public Game::LoadingScreen {
	public:
		void Begin(const char*, const char*) override {}
		void SetMessage(const char*) override {}
		void DrawFrame(int) override {}
		void End() override {}
	} Quiet;
	// Declared before Tree and InData so that it is destroyed after them.
	TempDir Root;
	std::unique_ptr<BuiltMountains::DataTree> Tree;
	std::unique_ptr<ScopedChdir> InData;
	RecordingStore Store;
};
TEST_F(BuiltMountainsTest, TestingLoadsWithItsRunsInTheirLanguage)
{
	Load("testing");
	EXPECT_STREQ(Game::GetCurrentMountain(), "testing");
	EXPECT_GT(TerrainMesh::GetNodesTotalCount(), 1000);
	EXPECT_GT(TerrainModel::GetGridCount(), 0);
	EXPECT_GT(Store.Objects.size(), 10u);
	EXPECT_EQ(RunsNow().Names, (std::vector<std::string>{"Test Slope / A gentle run straight down the middle.",
									 "Test Park / Two jumps."}));
	ASSERT_GE(Game::GetEndTriggerCount(), 2);
	// Each run falls from its start to its finish.
	for (int i = 0; i < Game::GetRunCount(); i++) EXPECT_GT(Game::GetRunVerticalDrop(i), 50) << i;
	// The data tree leaves out the build's .dat caches, so this first load has to write one.
	EXPECT_TRUE(Game::GetLastLoadReport().CacheWritten);
	Game::ClearMountain();
	// The language changes between the two loads, and the cache must still be reused: it may not
	// depend on the language.
	Run("Language = 'de'");
	Load("testing");
	EXPECT_EQ(Game::GetRunName(0), "Testhang");
	EXPECT_EQ(Game::GetLastLoadReport().CacheVerdict, TerrainModel::CacheVerdict::Reuse);
}

TEST_F(BuiltMountainsTest, AnotherMountainAndBackLeavesTheStateOfAFreshLoad)
{
	Load("testing");
	const State fresh = Now();
	if (BuiltMountains::Exists("tujunga")) {
		Load("tujunga");
		EXPECT_STREQ(Game::GetCurrentMountain(), "tujunga");
		// Shows that the state really moved away, so the equality below is not met by a load that
		// did nothing.
		EXPECT_NE(Now().Nodes, fresh.Nodes);
		EXPECT_GT(Game::GetRunCount(), 0);
	} else {
		Game::ClearMountain();
	}
	Load("testing");
	EXPECT_EQ(Now(), fresh);
	// This time the mountain replaces itself with no clear in between, so leftovers would show as
	// doubled counts.
	Load("testing");
	EXPECT_EQ(Now(), fresh);
}

// The testing mountain's finish gate spans x -15 .. 15 at z 470. A mover going down
// run 1's last stretch in steps of every length the game loop makes, one of them
// ending on the gate, fires its script once; clearing the mountain takes it away.
TEST_F(BuiltMountainsTest, TheTestingGateFiresOnceAsAMoverCrossesIt)
{
	Load("testing");
	ASSERT_EQ(PolygonRegion::GetRegionCount(), 1);
	ASSERT_NE(PolygonRegion::GetRegion(0)->Function, PolygonRegion::NO_FUNCTION);
	auto gateLines = [] {
		int count = 0;
		// Counts over the whole console history, so the totals checked below add up: 1 after the
		// ride, 2 after the way back.
		for (int back = 1; back < Console::OUTPUT_LINES; back++)
			count += std::string(Console::GetLine(back)) == "finish gate crossed";
		return count;
	};
	int mover = 0;
	const int stepsMs[] = {16, 1, 100, 33, 5, 47};
	vec3 at(2, 0, 400);
	for (int i = 0; at.z < 520; i++) {
		// At 15 units a second a 100 ms step covers 1.5 units and a 1 ms step 0.015. The sideways
		// drift brings x from 2 to about -5 at the gate, well inside its span.
		vec3 next = at + vec3(-0.05f, 0, 15.0f * stepsMs[i % 6] / 1000.0f);
		// Makes one step end exactly on the gate and the next start there, where a careless test
		// of sides would fire twice or not at all.
		if (at.z < 470 && next.z > 470) next.z = 470;
		PolygonRegion::CheckAndCallTriggers(&mover, at, next);
		at = next;
	}
	EXPECT_EQ(gateLines(), 1);
	// Riding back up through it fires again; beside it nothing.
	PolygonRegion::CheckAndCallTriggers(&mover, vec3(0, 0, 480), vec3(0, 0, 460));
	PolygonRegion::CheckAndCallTriggers(&mover, vec3(20, 0, 460), vec3(20, 0, 480));
	EXPECT_EQ(gateLines(), 2);
	Game::ClearMountain();
	EXPECT_EQ(PolygonRegion::GetRegionCount(), 0);
	// The same line through the gate's middle that would have fired before the clear.
	PolygonRegion::CheckAndCallTriggers(&mover, vec3(0, 0, 460), vec3(0, 0, 480));
	EXPECT_EQ(gateLines(), 2);
}
