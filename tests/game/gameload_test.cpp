/*
 * Runs whole mountain loads against small files on disk: the order of scripts, hooks and sections,
 * the search for the data file, refused names, cut files, the coverage cache, the choice of the
 * run and the loading screen. Loads are judged by PlayLog::Events for order, by Snapshot for what
 * stays behind and by Game::GetLastLoadReport for paths and cache. A load that fails while reading
 * must end equal to Nothing, whereas a refused name leaves the mountain loaded before in place.
 * GameLoadTest installs CreateRider, so the rider arrives with the first start location.
 */
#include "game/gamefixture.h"

#include "core/timer.h"
#include "terrain/coveragecache.h"

#include <chrono>
#include <cstring>

using TerrainModel::CacheVerdict;

namespace {

// Notes from these tests go into the same list as the hooks' notes, so one comparison covers the
// order of both.
void PushEvent(const std::string& event)
{
	PlayLog::Events.push_back(event);
}

// The first start location read brings the rider, as the rider module will.
void CreateRider(StartLocation& start, const StartLocationRecord&)
{
	// ThreeRuns has four start records but gets one rider: the later calls stop here.
	if (Game::GetUser()) return;
	auto* rider = new FakeRider;
	Model::AddDynamicObject(rider);
	Game::RegisterUser(rider);
	// Puts the rider at the start being read, which with ThreeRuns is Third at x 30; a finished
	// load has moved it on to the current run's start.
	start.ResetUser(rider);
	PushEvent("rider");
}

std::vector<bool> ActiveTriggers()
{
	std::vector<bool> active;
	for (int i = 0; i < Game::GetEndTriggerCount(); i++)
		active.push_back(dynamic_cast<FinishLine*>(Game::GetEndTrigger(i))->Active);
	return active;
}

std::filesystem::file_time_type ModifiedAt(const std::string& path)
{
	return std::filesystem::last_write_time(path);
}

void SetModified(const std::string& path, std::filesystem::file_time_type when)
{
	std::filesystem::last_write_time(path, when);
}

} // namespace

class GameLoadTest : public GameFixture {
protected:
	void SetUp() override
	{
		GameFixture::SetUp();
		InitStartLocation::SetRiderFactory(&CreateRider);
	}

	// ErrorOf gives the message of a thrown error, or an empty string. A failed assertion here
	// ends Load, not the test that called it.
	void Load(const char* name)
	{
		ASSERT_EQ(ErrorOf([&] { Game::LoadMountain(name); }), "") << name;
	}
};

// The notes show the sequence: preload.lua runs before the init functions, the rider comes with
// the object section, and post-load functions already see all three runs.
TEST_F(GameLoadTest, LoadsScriptsHooksAndSectionsInOrder)
{
	const SmallMountain::Built built = WriteMountain("small", ThreeRuns());
	Root.Write("data/small/preload.lua", "note('preload')");
	Root.Write("data/small/postload.lua", "note('postload')");
	Root.Write("data/cloudy.lua", "note('cloudy')");
	Game::AddInitFunction([] { PushEvent("init A"); });
	Game::AddInitFunction([] { PushEvent("init B"); });
	Game::AddPostLoadFunction([] { PushEvent("post-load with " + std::to_string(Game::GetRunCount()) + " runs"); });

	Load("small");

	EXPECT_EQ(PlayLog::Events, (std::vector<std::string>{"preload", "clear high scores", "clear recording", "init A",
								   "init B", "UI init", "rider", "post-load with 3 runs", "read high scores",
								   "postload", "cloudy"}));
	Loaded expected;
	expected.Mountain = "small";
	// Terrain() builds the same tree again, so its node count is the one in the file.
	expected.Nodes = int(SmallMountain::Terrain().Nodes.size());
	expected.Grids = 1;
	expected.StaticObjects = 4; // the start location of no run too
	expected.DynamicObjects = 4; // three finish lines and the rider
	expected.GModels = 1; // the empty entry 0
	expected.SModels = 1;
	expected.Runs = {"0 First", "1 Second", "2 Third"};
	expected.EndTriggers = 3;
	expected.HasUser = true;
	expected.DefaultPath = "small/";
	EXPECT_EQ(Snapshot(), expected);

	const Game::LoadReport& report = Game::GetLastLoadReport();
	EXPECT_EQ(report.CheckCode, built.CheckCode);
	EXPECT_EQ(report.DataPath, "small/small.vmt");
	EXPECT_EQ(report.CachePath, "small/small.dat");
	EXPECT_EQ(report.CacheVerdict, CacheVerdict::Missing);
	EXPECT_TRUE(report.CacheWritten);

	// The first run is current: its two finish lines are on, the other run's is off,
	// and the rider stands at its start facing the heading (90 degrees: north).
	EXPECT_EQ(Game::GetCurrentRun(), 0);
	EXPECT_EQ(ActiveTriggers(), (std::vector<bool>{true, false, true}));
	const auto* rider = dynamic_cast<FakeRider*>(Game::GetUser());
	ASSERT_TRUE(rider);
	EXPECT_FLOAT_EQ(rider->GetLocation().x, 10);
	EXPECT_FLOAT_EQ(rider->GetLocation().z, -300);
	EXPECT_NEAR(rider->Facing.z, -1, 1e-6);
	EXPECT_NEAR(rider->Velocity.x, 0, 1e-6);
	// Velocity is (0, 1, -2) for a facing of -1 in z: 2 along the facing and 1 up.
	EXPECT_NEAR(rider->Velocity.y, 1, 1e-6);
	EXPECT_NEAR(rider->Velocity.z, -2, 1e-6);
	EXPECT_EQ(Game::GetRunParTicks(0), 45000);
}

// Clear functions run in the order added and before the runs go: B still sees three. Saving the
// players comes ahead of both.
TEST_F(GameLoadTest, ClearRunsTheClearHooksAndLeavesNothing)
{
	WriteMountain("small", ThreeRuns());
	// Flavour sits in a table named after the mountain and is found by its bare name while small
	// is loaded; after the clear the same lookup gives (null).
	Root.Write("data/small/preload.lua", "small = {Flavour = 'small only'}");
	Game::AddClearFunction([] { PushEvent("clear A"); });
	Game::AddClearFunction([] { PushEvent("clear B with " + std::to_string(Game::GetRunCount()) + " runs"); });
	Load("small");
	EXPECT_EQ(Value("Flavour"), "small only");
	PlayLog::Events.clear();

	Game::ClearMountain();

	EXPECT_EQ(PlayLog::Events, (std::vector<std::string>{"save players", "clear A", "clear B with 3 runs", "UI clear"}));
	EXPECT_EQ(Snapshot(), Nothing);
	EXPECT_EQ(Value("Flavour"), "(null)");
	EXPECT_EQ(Game::GetCurrentRun(), 0);
	EXPECT_FALSE(Game::GetTimerActive());
}

TEST_F(GameLoadTest, LoadingAgainClearsFirstAndGivesTheSameState)
{
	WriteMountain("small", ThreeRuns());
	Load("small");
	const Loaded first = Snapshot();
	const int firstCheckCode = Game::GetLastLoadReport().CheckCode;
	// There is no ClearMountain between the loads: anything left over from the first would show in
	// the counts, such as 6 runs instead of 3.
	Load("small");
	EXPECT_EQ(Snapshot(), first);
	EXPECT_EQ(Game::GetLastLoadReport().CheckCode, firstCheckCode);
	// The first load wrote small.dat after small.vmt, so the cache is the newer file.
	EXPECT_EQ(Game::GetLastLoadReport().CacheVerdict, CacheVerdict::Reuse);
}

TEST_F(GameLoadTest, FindsTheDataFileWhereTheUtilityModuleWould)
{
	// The cache takes the spelling of the requested name and the directory of the data file:
	// Small.VMT still gets small.dat.
	const struct {
		const char* file;
		const char* expectedCache;
	} cases[] = {
		{"small/small.vmt", "small/small.dat"},
		{"small/Small.VMT", "small/small.dat"},
		{"small.vmt", "small.dat"}, // beside the mountains, not in a directory of its own
	};
	const SmallMountain::Built built = ThreeRuns().Build();
	for (const auto& c : cases) {
		SCOPED_TRACE(c.file);
		// One candidate at a time, or the file of an earlier case could be found instead.
		std::filesystem::remove_all(DataDir() + "/small");
		std::filesystem::remove(DataDir() + "/small.vmt");
		std::filesystem::remove(DataDir() + "/small.dat");
		WriteBytes(DataDir() + "/" + c.file, built.Bytes);
		Load("small");
		EXPECT_EQ(Game::GetLastLoadReport().DataPath, c.file);
		EXPECT_EQ(Game::GetLastLoadReport().CachePath, c.expectedCache);
		EXPECT_TRUE(std::filesystem::exists(c.expectedCache));
		Game::ClearMountain();
	}
}

TEST_F(GameLoadTest, HeaderErrorsNameTheFileAndLeaveNothingLoaded)
{
	// Four bytes follow the two numbers, so a case fails on the values and not because the file
	// ends.
	auto header = [](int32_t signature, int32_t version) {
		BinaryWriter w;
		w.I32(signature);
		w.I32(version);
		w.Write("more", 4);
		return w.Data();
	};
	// A signature of -1 passes, and then version 11 is too old and 13 too new. The signature case
	// carries version 12, so the signature alone is what fails there.
	const struct {
		const char* name;
		std::vector<uint8_t> bytes;
		bool write;
		const char* message;
	} cases[] = {
		{"missing", {}, false, "Can't open mountain data file 'small.vmt' for input."},
		{"signature", header(0x54524556, 12), true, "Input file 'small.vmt' is not a Velmora terrain."},
		{"old", header(-1, 11), true, "Input file 'small.vmt' is an old version.  Resave from latest Drafton."},
		{"new", header(-1, 13), true,
			"Input file 'small.vmt' is in a new format.  You need an updated velmora.exe in order to load it."},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		std::filesystem::remove_all(DataDir() + "/small");
		if (c.write) WriteBytes(MountainPath("small", "small.vmt"), c.bytes);
		EXPECT_EQ(ErrorOf([] { Game::LoadMountain("small"); }), c.message);
		EXPECT_EQ(Snapshot(), Nothing);
	}
}

TEST_F(GameLoadTest, BadMountainNamesAreRefusedBeforeAnyFileIsOpened)
{
	// A trap where each name would lead: a mountain that notes its scripts.
	Root.Write("trap/preload.lua", "note('trap preload')");
	WriteBytes(Root / "trap.vmt", ThreeRuns().Build().Bytes);
	WriteMountain("small", ThreeRuns());
	// A loaded mountain is needed to show that a refusal comes before the old one is cleared.
	Load("small");
	const Loaded small = Snapshot();
	Game::AddInitFunction([] { PushEvent("init"); });
	PlayLog::Events.clear();

	// One character over the limit; further down a name of exactly MAX_MOUNTAIN_NAME passes.
	const std::string tooLong(Game::MAX_MOUNTAIN_NAME + 1, 'm');
	const struct {
		const char* name;
		const char* message;
	} cases[] = {
		{"", "Game::LoadMountain: no mountain name."},
		{"../trap", "Game::LoadMountain: '../trap' is not a mountain name."},
		{"../data/../trap", "Game::LoadMountain: '../data/../trap' is not a mountain name."},
		{"small/../../trap", "Game::LoadMountain: 'small/../../trap' is not a mountain name."},
		{"a/b", "Game::LoadMountain: 'a/b' is not a mountain name."},
		{"..", "Game::LoadMountain: '..' is not a mountain name."},
		{"x..y", "Game::LoadMountain: 'x..y' is not a mountain name."},
		{".", "Game::LoadMountain: '.' is not a mountain name."},
		{tooLong.c_str(), "Game::LoadMountain: mountain name too long."},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(ErrorOf([&] { Game::LoadMountain(c.name); }), c.message);
		EXPECT_EQ(ErrorOf([&] { Game::CheckMountainName(c.name); }), c.message);
	}
	EXPECT_EQ(ErrorOf([] { Game::LoadMountain(nullptr); }), "Game::LoadMountain: no mountain name.");
	// Nothing ran and the mountain loaded before stays.
	EXPECT_EQ(PlayLog::Events, std::vector<std::string>{});
	EXPECT_EQ(Snapshot(), small);
	EXPECT_EQ(ErrorOf([] { Game::CheckMountainName(std::string(Game::MAX_MOUNTAIN_NAME, 'm').c_str()); }), "");
	// Spaces and a single dot inside a name are allowed; the refused ones have a slash, two dots
	// in a row or nothing but a dot.
	EXPECT_EQ(ErrorOf([] { Game::CheckMountainName("Big Tujunga 2.0"); }), "");
}

TEST_F(GameLoadTest, ATruncatedFileLeavesNothingLoaded)
{
	const SmallMountain::Built built = WriteMountain("small", ThreeRuns());
	Game::AddClearFunction([] { PushEvent("clear"); });
	using Section = MountainFile::Section;
	// Turns an offset within a section into a file length, so the cuts stay in their section when
	// an earlier one changes size.
	auto inside = [&](Section s, size_t offset) { return built.SectionStart[int(s)] + offset; };
	const struct {
		const char* name;
		// Bytes kept from the front. 6 ends inside the second of the header's two 32-bit numbers;
		// an offset of 2 ends inside a table that has no entries.
		size_t length;
	} cases[] = {
		{"header", 6},
		{"heightfield", inside(Section::Heightfield, 700)},
		{"grids", inside(Section::TerrainGrids, 30)},
		{"model table", inside(Section::GModels, 2)},
		{"solid table", inside(Section::SModels, 2)},
		// After the first start location: a run and the rider are registered already.
		{"object list", inside(Section::Objects, 80)},
		{"regions", built.Bytes.size() - 3},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_LT(c.length, built.Bytes.size());
		Load("small"); // the cut mountain replaces a good one
		WriteBytes(MountainPath("cut", "cut.vmt"), std::vector<uint8_t>(built.Bytes.begin(), built.Bytes.begin() + c.length));
		PlayLog::Events.clear();

		const std::string error = ErrorOf([] { Game::LoadMountain("cut"); });

		// The wording may differ with the section that runs short, so just the file name is looked
		// for.
		EXPECT_NE(error.find("cut.vmt"), std::string::npos) << error;
		EXPECT_EQ(Snapshot(), Nothing);
		EXPECT_EQ(Game::GetLastLoadReport().DataPath, "");
		// The clear hooks ran for the good mountain and again for the half-loaded one.
		EXPECT_EQ(std::count(PlayLog::Events.begin(), PlayLog::Events.end(), "clear"), 2);
	}
	// And the whole file loads after all that.
	WriteBytes(MountainPath("cut", "cut.vmt"), built.Bytes);
	Load("cut");
	EXPECT_EQ(Game::GetRunCount(), 3);
}

TEST_F(GameLoadTest, TryLoadMountainReportsAndGoesOnWithoutAMountain)
{
	// The message that LoadMountain would throw goes to the console, and the caller gets false.
	EXPECT_FALSE(Game::TryLoadMountain("nowhere"));
	EXPECT_EQ(Console::GetLine(1), std::string("Can't open mountain data file 'nowhere.vmt' for input."));
	EXPECT_EQ(Snapshot(), Nothing);
	WriteMountain("small", ThreeRuns());
	EXPECT_TRUE(Game::TryLoadMountain("small"));
	EXPECT_EQ(Game::GetRunCount(), 3);
}

// From the loader's side: which cache files stand in for the lighting pass, and that
// every rebuild leaves a cache the next load takes.
TEST_F(GameLoadTest, CoverageCacheIsReusedOnlyWhenNewerAndBuiltFromTheSameTerrainAndLight)
{
	using namespace std::chrono_literals;
	const std::string data = MountainPath("small", "small.vmt");
	const std::string cache = MountainPath("small", "small.dat");
	// Moves the data file back an hour from the cache, a gap wide enough for coarse file times.
	auto dataOlderThanCache = [=] { SetModified(data, ModifiedAt(cache) - 1h); };
	// Leaves the first keep bytes, SIZE_MAX meaning all of them, and replaces byte 0 unless
	// firstByte is negative. The file is written anew and gets a fresh time, which is why the
	// cases call dataOlderThanCache after it.
	auto rewriteCache = [=, this](size_t keep, int firstByte) {
		std::string bytes = TempDir::Read(cache);
		bytes.resize(std::min(keep, bytes.size()));
		if (firstByte >= 0) bytes[0] = char(firstByte);
		std::filesystem::remove(cache);
		Root.Write("data/small/small.dat", bytes);
	};
	const struct {
		const char* name;
		// Runs between two loads, with nothing loaded and a good cache on disk.
		std::function<void()> prepare;
		CacheVerdict verdict;
		bool written;
	} cases[] = {
		{"missing", [=] { std::filesystem::remove(cache); }, CacheVerdict::Missing, true},
		{"older than the data", [=] { SetModified(cache, ModifiedAt(data) - 1h); }, CacheVerdict::NotNewer, true},
		{"as old as the data", [=] { SetModified(cache, ModifiedAt(data)); }, CacheVerdict::NotNewer, true},
		{"newer", dataOlderThanCache, CacheVerdict::Reuse, false},
		{"stamp byte wrong",
			[=] {
				rewriteCache(SIZE_MAX, 0);
				dataOlderThanCache();
			},
			CacheVerdict::BadStamp, true},
		{"built with other lighting",
			[=] {
				dataOlderThanCache();
				// Stays set for the two loads that follow, so the rebuilt cache matches it and is
				// reused; SetDefaults undoes it in the next case.
				Config::SetFloat("DiffuseLightingFactor", 0.9f);
			},
			CacheVerdict::OtherSource, true},
		{"cut short, as an interrupted write would leave it",
			[=] {
				rewriteCache(TempDir::Read(cache).size() / 2, -1);
				dataOlderThanCache();
			},
			CacheVerdict::Damaged, true},
		{"an interrupted rebuild's temporary file beside it",
			[=, this] {
				// The cache itself is untouched, so the leftover beside it must make no
				// difference.
				Root.Write("data/small/small.dat.tmp1", TempDir::Read(cache).substr(0, 20));
				dataOlderThanCache();
			},
			CacheVerdict::Reuse, false},
	};
	WriteMountain("small", ThreeRuns());
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		// Comes before the load because the lighting case changed the factor. The load then makes
		// sure that the case starts from a good cache.
		Config::SetDefaults();
		Load("small");
		ASSERT_TRUE(std::filesystem::exists(cache));
		Game::ClearMountain();
		c.prepare();

		Load("small");

		EXPECT_EQ(Game::GetLastLoadReport().CacheVerdict, c.verdict)
			<< TerrainModel::CacheVerdictName(Game::GetLastLoadReport().CacheVerdict);
		EXPECT_EQ(Game::GetLastLoadReport().CacheWritten, c.written);
		EXPECT_EQ(TerrainModel::GetGridCount(), 1);
		// What is there now is whole and is taken next time.
		EXPECT_EQ(ErrorOf([&] { TerrainModel::DescribeCoverageCacheFile(cache); }), "");
		Game::ClearMountain();
		// The rebuilt cache could share the data file's time, and an equal time counts as
		// NotNewer.
		dataOlderThanCache();
		Load("small");
		EXPECT_EQ(Game::GetLastLoadReport().CacheVerdict, CacheVerdict::Reuse);
		Game::ClearMountain();
	}
}

TEST_F(GameLoadTest, ACacheThatCannotBeWrittenIsNoError)
{
	WriteMountain("small", ThreeRuns());
	// A directory with something in it takes the cache's name, so no file can be put there.
	std::filesystem::create_directories(MountainPath("small", "small.dat/in the way"));
	Load("small");
	EXPECT_FALSE(Game::GetLastLoadReport().CacheWritten);
	EXPECT_EQ(TerrainModel::GetGridCount(), 1);
	EXPECT_EQ(Game::GetRunCount(), 3);
}

TEST_F(GameLoadTest, PlayersProgressChoosesTheRunAndTheRiderStartsThere)
{
	constexpr int N = Game::NO_PLAYER_OBJECT;
	const struct {
		const char* name;
		// Highest run index completed by each player, -1 for none. The last player with an object
		// decides, and the run after that one is chosen: 0 gives 1, 1 gives 2. After 2 there is no
		// run 3, so the choice stays at 0. With {1, -1, N, N} the second player's -1 gives 0.
		int progress[4];
		int run;
	} cases[] = {
		{"no player objects", {N, N, N, N}, 0},
		{"completed nothing here", {-1, N, N, N}, 0},
		{"completed the first", {0, N, N, N}, 1},
		{"completed the second", {1, N, N, N}, 2},
		{"completed the last: stays", {2, N, N, N}, 0},
		{"the last local player decides", {1, -1, N, N}, 0},
		{"the last one with a player object", {N, 0, N, N}, 1},
	};
	WriteMountain("small", ThreeRuns());
	// By run index, not by file order, which has x 30, 10, 0, 20.
	const float startX[] = {10, 20, 30};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		std::copy(std::begin(c.progress), std::end(c.progress), PlayLog::Progress);
		Load("small");
		EXPECT_EQ(Game::GetCurrentRun(), c.run);
		EXPECT_EQ(Game::GetActiveRun(), c.run);
		// The triggers belong to runs 0, 1 and 0; run 2 has none, so all three are off for it.
		std::vector<bool> expected = {c.run == 0, c.run == 1, c.run == 0};
		EXPECT_EQ(ActiveTriggers(), expected);
		EXPECT_FLOAT_EQ(Game::GetUser()->GetLocation().x, startX[c.run]);
		Game::ClearMountain();
	}
}

namespace {

// Steps holds the texts. Frame times go to Deltas, apart from them, so the number of frames drawn
// does not disturb a comparison of steps.
class RecordingScreen : public Game::LoadingScreen {
public:
	void Begin(const char* mountain, const char* caption) override
	{
		Steps.push_back(std::string("begin ") + mountain + ": " + caption);
	}
	void SetMessage(const char* text) override { Steps.push_back(text); }
	void DrawFrame(int deltaTicks) override { Deltas.push_back(deltaTicks); }
	void End() override { Steps.push_back("end"); }

	std::vector<std::string> Steps;
	std::vector<int> Deltas;
};

// A host that records what a load asks of it and reports a quit at a chosen tick.
class RecordingHost : public Game::LoadHost {
public:
	void PauseInputs() override { Calls.push_back("pause"); }
	void UnpauseInputs() override { Calls.push_back("unpause"); }
	void CheckQuit() override
	{
		// Counts first, so a QuitAtTick of 1 throws on the first call and 0 never matches.
		if (++Ticks == QuitAtTick) throw Error("quit during the load");
	}
	Game::LoadingScreen& Screen() override { return Shown; }

	std::vector<std::string> Calls;
	int Ticks = 0;
	int QuitAtTick = 0;
	RecordingScreen Shown;
};

// At namespace scope, so that the clock lambda and the init function use it without captures.
int64_t ClockMicroseconds = 0;

} // namespace

TEST_F(GameLoadTest, LoadingScreenShowsEachLocalisedStepAndEndsOnFailureToo)
{
	WriteMountain("small", ThreeRuns());
	RecordingScreen screen;
	Game::SetLoadingScreen(&screen);
	// Two texts are translated; the steps without a translation keep their own wording.
	Run("Language = 'de'; text = {de = {ui = {topography_caption = 'Gelaende', loading_caption = 'laedt...'}}}");
	Load("small");
	EXPECT_EQ(screen.Steps, (std::vector<std::string>{"begin small: laedt...", "surface textures", "Gelaende",
								"terrain coverage", "models", "objects", "regions", "end"}));

	screen.Steps.clear();
	EXPECT_NE(ErrorOf([] { Game::LoadMountain("nowhere"); }), "");
	// The missing data file is noticed after the surface textures step, so that step is still
	// shown before the end.
	EXPECT_EQ(screen.Steps, (std::vector<std::string>{"begin nowhere: laedt...", "surface textures", "end"}));
}

TEST_F(GameLoadTest, LoadingFramesComeAtMostEvery100MsWithTheirStepLimitedTo200)
{
	WriteMountain("small", ThreeRuns());
	RecordingScreen screen;
	Game::SetLoadingScreen(&screen);
	ClockMicroseconds = 0;
	Timer::SetClock([] { return ClockMicroseconds; });
	// Time passes only inside this hook; every other frame of the load is forced.
	Game::AddInitFunction([] {
		// After 50 and 99 ms it is too soon; at 100 ms a frame is drawn with step 100. 99 ms later
		// it is again too soon, and at 99 + 1000 = 1099 ms a frame comes with its step held to
		// 200.
		for (int ms : {50, 49, 1, 99, 1000}) {
			ClockMicroseconds += ms * 1000;
			Game::LoadingTick(false);
		}
		ClockMicroseconds += 30000;
		// A message forces a frame at once, here 30 ms after the last one.
		Game::LoadingMessage("step");
	});
	Load("small");
	Timer::SetClock(nullptr);
	std::vector<int> moving;
	// Forced frames at a standing clock have a step of 0 and are left out.
	for (int delta : screen.Deltas)
		if (delta != 0) moving.push_back(delta);
	EXPECT_EQ(moving, (std::vector<int>{100, 200, 30}));
	EXPECT_GE(screen.Deltas.size(), 8u); // a forced frame for the start and each step
}

TEST_F(GameLoadTest, TheHostHoldsTheInputsForTheWholeLoadShowsItsScreenAndItsQuitEndsTheLoad)
{
	WriteMountain("small", ThreeRuns());
	RecordingHost host;
	Game::SetLoadHost(&host);
	Load("small");
	EXPECT_EQ(host.Calls, (std::vector<std::string>{"pause", "unpause"}));
	// Half of this serves as a quit tick below, and 0 there would mean no quit.
	ASSERT_GT(host.Ticks, 2);
	ASSERT_FALSE(host.Shown.Steps.empty());
	EXPECT_EQ(host.Shown.Steps.front(), "begin small: loading...");
	EXPECT_EQ(host.Shown.Steps.back(), "end");

	// A quit at the first tick or in the middle: the inputs run again, the screen
	// closes, nothing is left.
	for (const int quitAt : {1, host.Ticks / 2}) {
		SCOPED_TRACE(quitAt);
		host.Calls.clear();
		host.Shown.Steps.clear();
		// The loop's list of ticks was worked out before its first pass, so this reset does not
		// change the second value.
		host.Ticks = 0;
		host.QuitAtTick = quitAt;
		EXPECT_EQ(ErrorOf([] { Game::LoadMountain("small"); }), "quit during the load");
		EXPECT_EQ(host.Calls, (std::vector<std::string>{"pause", "unpause"}));
		EXPECT_EQ(host.Shown.Steps.back(), "end");
		EXPECT_EQ(Snapshot(), Nothing);
	}

	// An override still wins over the host's screen.
	RecordingScreen screen;
	Game::SetLoadingScreen(&screen);
	host.QuitAtTick = 0;
	Load("small");
	EXPECT_FALSE(screen.Steps.empty());
	// The host is local to this test, so the game lets go of it before it goes out of scope.
	Game::SetLoadHost(nullptr);
}
