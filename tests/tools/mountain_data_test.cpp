// The mountains the data build makes, read back through the game's own readers and
// held to the placement rules: starts 1 m above the snow and clear of every solid,
// finishes within the trigger's reach of the snow at the run's end, lifts complete
// with their tops clear of every base, trees never on a run.
#include "core/config.h"
#include "boarder/startlocation_record.h"
#include "core/binaryreader.h"
#include "core/scripthost.h"
#include "game/finish_record.h"
#include "game/mountainfile.h"
#include "objects/lift_record.h"
#include "objects/model.h"
#include "objects/sbox.h"
#include "objects/scylinder.h"
#include "terrain/polygonregion_section.h"
#include "terrain/terraingrid.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmodel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Surface types as TypeAt returns them, that is, the low four bits of a grid cell.
constexpr int HARDPACK = 3, POWDER = 4, GRANULAR = 2, ASPHALT = 7;
// Added to a solid's own radius when a start's clearance is checked: a solid of radius 3 needs
// more than 4 m.
constexpr float RIDER_RADIUS = 1.0f;

// The environment variable wins when it is set and not empty. Otherwise the folder is found from
// the running program, two levels up: /b/tests/prog gives /b, and so /b/run/data/.
std::string DataDirectory()
{
	std::string binary;
	if (const char* dir = std::getenv("VELMORA_BINARY_DIR"); dir && *dir) {
		binary = dir;
	} else {
		binary = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().string();
	}
	return binary + "/run/data/";
}

struct Placed {
	LocationRecord Location;
	OrientationRecord Heading;
};

// What the object section holds, collected by loaders that use the record readers.
struct Objects {
	std::vector<StartLocationRecord> Starts;
	std::vector<FinishLineRecord> Finishes;
	std::vector<LiftRecords::LiftRecord> Lifts;
	std::vector<Placed> Statics;
	std::vector<LocationRecord> Trees;
};
// The loaders receive nothing but the reader, so they hand their records over through this global.
// ReadFile empties it before loading and moves it out afterwards.
Objects Collected;

// Each loader appends an empty record and fills it in place, so the lists keep the order of the
// file. The preload test depends on that order for the starts.
void LoadStart(BinaryReader& r) { Collected.Starts.emplace_back().Read(r); }
void LoadFinish(BinaryReader& r) { Collected.Finishes.emplace_back().Read(r); }
void LoadBase(BinaryReader& r) { Collected.Lifts.emplace_back().Read(r, LiftRecords::Kind::Base); }
void LoadSupport(BinaryReader& r) { Collected.Lifts.emplace_back().Read(r, LiftRecords::Kind::Support); }
void LoadTop(BinaryReader& r) { Collected.Lifts.emplace_back().Read(r, LiftRecords::Kind::Top); }
void LoadTree(BinaryReader& r) { Collected.Trees.emplace_back().Read(r); }
void LoadStatic(BinaryReader& r)
{
	// The location comes before the heading in the file, so these two reads can't be swapped.
	Placed& p = Collected.Statics.emplace_back();
	p.Location.Read(r);
	p.Heading.Read(r);
}

// One mountain file as plain data. The terrain heights are not in here: they live in TerrainMesh,
// which holds one terrain at a time.
struct Mountain {
	std::vector<TerrainModel::GridCells> Grids;
	std::vector<Model::GModelRecord> Models;
	std::vector<float> SolidRadius; // by SModel index, 0 for none
	Objects Records;
	std::vector<PolygonRegionSection::Region> Regions;
	bool ReadToTheEnd = false;

	// The surface type in the finest grid over a point; -1 outside every grid.
	int TypeAt(float x, float z) const
	{
		// The starting shift is larger than a real one, so the first grid that covers the point is
		// taken.
		int best = -1, shift = 99;
		for (const TerrainModel::GridCells& g : Grids) {
			// Moves the coordinate into positive range, then shifts it down to a cell number. With
			// x = -100 and shift 3, 32668 >> 3 gives cell 4083, from which the grid's origin is
			// taken.
			const int cx = (int(std::floor(x + 32768)) >> g.Header.Shift) - g.Header.OriginX;
			const int cz = (int(std::floor(z + 32768)) >> g.Header.Shift) - g.Header.OriginZ;
			// A smaller shift means smaller cells, so a grid replaces the best one so far only
			// when it is finer; at equal shifts the earlier grid stays.
			if (cx < 0 || cz < 0 || cx >= g.Header.Width || cz >= g.Header.Height || g.Header.Shift >= shift) continue;
			best = g.At(cx, cz) & 15;
			shift = g.Header.Shift;
		}
		return best;
	}
	float RadiusOf(const LocationRecord& r) const
	{
		// Index 0 means no solid. An index beyond the table also gives 0, which the clearance
		// check treats as nothing to hit.
		return r.SolidIndex > 0 && r.SolidIndex < int(SolidRadius.size()) ? SolidRadius[r.SolidIndex] : 0;
	}
};

// Reads every section in order; the terrain stays loaded for height queries.
Mountain ReadFile(const std::string& name)
{
	const std::string path = DataDirectory() + name + "/" + name + ".vmt";
	BinaryReader reader = BinaryReader::FromFile(path, MountainFile::MAX_FILE_BYTES);
	Mountain m;
	// All sections come from one reader with no seeking between them, so each call must follow the
	// order in the file; leaving one out would make the next read the wrong bytes.
	MountainFile::ReadHeader(reader, name + ".vmt");
	TerrainMesh::Load(reader);
	m.Grids = TerrainModel::ReadGridSection(reader);
	m.Models = Model::ReadGModelSection(reader);
	Model::Open();
	InitSBox::Init();
	InitSCylinder::Init();
	Model::LoadSModels(reader);
	m.SolidRadius.assign(Model::GetSModelCount(), 0);
	// Starts at 1 because index 0 stands for no solid.
	for (int i = 1; i < Model::GetSModelCount(); i++) {
		SModel* solid = Model::GetSModel(i);
		// The circle through the box's corner covers the box at every heading when it is centred
		// on its origin: a Max of 3 by 4 gives radius 5.
		if (auto* box = dynamic_cast<SBox*>(solid)) m.SolidRadius[i] = std::hypot(box->Max.x, box->Max.z);
		if (auto* cylinder = dynamic_cast<SCylinder*>(solid)) m.SolidRadius[i] = cylinder->Shape.Radius;
	}
	Collected = Objects{};
	// The loaders have to be in place before LoadObjects, which hands each object to the one
	// registered for its type number.
	Model::AddObjectLoader(1, LoadTree);
	Model::AddObjectLoader(StartLocationRecord::TYPE_ID, LoadStart);
	Model::AddObjectLoader(FinishLineRecord::TYPE_ID, LoadFinish);
	Model::AddObjectLoader(4, LoadStatic);
	Model::AddObjectLoader(LiftRecords::BASE_TYPE_ID, LoadBase);
	Model::AddObjectLoader(LiftRecords::SUPPORT_TYPE_ID, LoadSupport);
	Model::AddObjectLoader(LiftRecords::TOP_TYPE_ID, LoadTop);
	Model::LoadObjects(reader);
	m.Records = std::move(Collected);
	// The radii were copied out as plain numbers above, so nothing in m depends on the models that
	// are dropped here.
	Model::Clear();
	Model::Open();
	m.Regions = PolygonRegionSection::ReadSection(reader);
	// Bytes left over after the last section would mean that some section was read too short or
	// isn't known here.
	m.ReadToTheEnd = reader.AtEnd();
	return m;
}

// Each mountain is read once; its terrain is loaded again when another test has
// replaced it.
const Mountain& Read(const std::string& name)
{
	// A std::map doesn't move its elements, so the references handed out stay valid while other
	// mountains are added.
	static std::map<std::string, Mountain> cache;
	static std::map<std::string, int> nodes;
	auto found = cache.find(name);
	if (found == cache.end()) {
		found = cache.emplace(name, ReadFile(name)).first;
		// ReadFile has just loaded this mountain's terrain, and its node count serves to recognise
		// it later.
		nodes[name] = TerrainMesh::GetNodesTotalCount();
	} else if (TerrainMesh::GetNodesTotalCount() != nodes[name]) {
		// Only the header and the heightfield are read again; the records still come from the
		// cache.
		BinaryReader reader = BinaryReader::FromFile(DataDirectory() + name + "/" + name + ".vmt", MountainFile::MAX_FILE_BYTES);
		MountainFile::ReadHeader(reader, name + ".vmt");
		TerrainMesh::Load(reader);
	}
	return found->second;
}

// Answers from whichever terrain is loaded, so a test calls Read for its mountain first.
float Ground(const vec3& p)
{
	return TerrainMesh::GetHeight(p.x, p.z);
}

// Distance on the map, with the height difference left out.
float Horizontal(const vec3& a, const vec3& b)
{
	return std::hypot(a.x - b.x, a.z - b.z);
}

// The least a mountain must hold; a file with more runs, lifts or trees passes as well.
struct Expectation {
	const char* name;
	size_t minRuns, minLifts, minTrees;
};

class MountainDataTest : public ::testing::TestWithParam<Expectation> {};

TEST_P(MountainDataTest, EverySectionReadsBackWithTheGamesReaders)
{
	const Expectation e = GetParam();
	const Mountain& m = Read(e.name);
	EXPECT_TRUE(m.ReadToTheEnd);
	EXPECT_GT(TerrainMesh::GetNodesTotalCount(), 1000);
	// The heap keeps room for the nodes the level-of-detail update makes on demand.
	EXPECT_LE(TerrainMesh::GetNodesTotalCount(), 700000);
	// Stops the test here when the grids are missing, because the next check indexes the first
	// one.
	ASSERT_GE(m.Grids.size(), 2u);
	// Cells times cell size: 256 cells at shift 4 would span 4096.
	EXPECT_EQ(m.Grids[0].Header.Width << m.Grids[0].Header.Shift, TerrainModel::MAP_SIZE); // the whole map
	EXPECT_GE(m.Records.Starts.size(), e.minRuns);
	EXPECT_GE(m.Records.Trees.size(), e.minTrees);
	for (const Model::GModelRecord& model : m.Models) EXPECT_NO_THROW(Model::CheckPlainName(model.FileName.c_str(), "model"));
}

TEST_P(MountainDataTest, StartsStandAboveTheSnowClearOfSolidsWithReachableFinishes)
{
	const Mountain& m = Read(GetParam().name);
	// Statics, lift parts and trees all become a position with a radius, so one loop can check
	// them against each start.
	std::vector<std::pair<vec3, float>> solids;
	for (const Placed& p : m.Records.Statics) solids.push_back({p.Location.WorldLocation(), m.RadiusOf(p.Location)});
	for (const LiftRecords::LiftRecord& l : m.Records.Lifts) solids.push_back({l.Location.WorldLocation(), m.RadiusOf(l.Location)});
	for (const LocationRecord& t : m.Records.Trees) solids.push_back({t.WorldLocation(), m.RadiusOf(t)});

	std::set<int> runNumbers;
	for (const StartLocationRecord& s : m.Records.Starts) {
		const vec3 start = s.Location.WorldLocation();
		SCOPED_TRACE(s.Name);
		// insert reports false for a number already seen. Run numbers must be unique because
		// finishes are matched to starts by them.
		EXPECT_TRUE(runNumbers.insert(s.RunNumber).second);
		EXPECT_GE(s.RunIndex(), 0);
		EXPECT_NEAR(start.y - Ground(start), 1.0f, 0.05f);
		EXPECT_GT(s.ParSeconds, 0);
		for (const auto& [at, radius] : solids) {
			// Objects without a solid are skipped; otherwise they too would have to keep a rider's
			// radius away.
			if (radius > 0) {
				EXPECT_GT(Horizontal(start, at), radius + RIDER_RADIUS);
			}
		}
		const int type = m.TypeAt(start.x, start.z);
		EXPECT_TRUE(type == HARDPACK || type == POWDER || type == GRANULAR) << type;
		int finishes = 0;
		for (const FinishLineRecord& f : m.Records.Finishes) {
			// A run may have several finishes. Each is checked, and the count afterwards demands
			// at least one.
			if (f.RunNumber != s.RunNumber) continue;
			finishes++;
			const vec3 finish = f.Location.WorldLocation();
			// A rider on the snow at the finish is inside the trigger.
			EXPECT_LT(std::fabs(finish.y - (Ground(finish) + 1.0f)), FinishLineRecord::TRIGGER_RADIUS / 2);
			EXPECT_LT(finish.y, start.y);
			EXPECT_GT(Horizontal(start, finish), 100);
		}
		EXPECT_GE(finishes, 1);
	}
}

TEST_P(MountainDataTest, LiftsAreCompleteAndTheirTopsClearOfEveryBase)
{
	const Mountain& m = Read(GetParam().name);
	// Indexed by the lift part's kind, then by lift id. The pointers lead into the cached
	// mountain, which doesn't change during the test.
	std::map<int, std::vector<const LiftRecords::LiftRecord*>> byId[3];
	std::vector<vec3> bases;
	for (const LiftRecords::LiftRecord& l : m.Records.Lifts) {
		byId[int(l.Type)][l.LiftID].push_back(&l);
		if (l.Type == LiftRecords::Kind::Base) bases.push_back(l.Location.WorldLocation());
	}
	EXPECT_GE(bases.size(), GetParam().minLifts);
	for (const auto& [id, list] : byId[int(LiftRecords::Kind::Base)]) {
		SCOPED_TRACE(id);
		ASSERT_EQ(list.size(), 1u);
		// A lift without a top gets an empty list from operator[], so the size check fails before
		// element 0 is touched.
		ASSERT_EQ(byId[int(LiftRecords::Kind::Top)][id].size(), 1u);
		const vec3 base = list[0]->Location.WorldLocation();
		const vec3 top = byId[int(LiftRecords::Kind::Top)][id][0]->Location.WorldLocation();
		EXPECT_GT(top.y, base.y);
		EXPECT_NEAR(top.y - Ground(top), 1.0f, 0.05f);
		// The list includes the lift's own base, so a very short lift fails here too.
		for (const vec3& other : bases) EXPECT_GT(Horizontal(top, other), LiftRecords::BOARDING_RADIUS);
		const auto& towers = byId[int(LiftRecords::Kind::Support)][id];
		EXPECT_GE(towers.size(), 1u);
		const vec3 line = top - base;
		for (const LiftRecords::LiftRecord* tower : towers) {
			const vec3 p = tower->Location.WorldLocation();
			// Projects the tower onto the line from base to top: 0 is the base, 1 the top, and 0.5
			// halfway. A tower must lie strictly between the two.
			const float along = (p - base).dot(line) / line.dot(line);
			EXPECT_GT(along, 0);
			EXPECT_LT(along, 1);
			// Towers stand on the ground itself, while the top is placed 1 m above it.
			EXPECT_NEAR(p.y, Ground(p), 0.05f);
		}
	}
}

TEST_P(MountainDataTest, TreesStandOnTheGroundAndNeverOnARun)
{
	const Mountain& m = Read(GetParam().name);
	for (const LocationRecord& tree : m.Records.Trees) {
		const vec3 p = tree.WorldLocation();
		const int type = m.TypeAt(p.x, p.z);
		// ASSERT ends the test at the first misplaced tree instead of printing a message for each
		// of a thousand or more.
		ASSERT_NE(type, HARDPACK) << p.x << ", " << p.z;
		ASSERT_NE(type, ASPHALT) << p.x << ", " << p.z;
		ASSERT_NEAR(p.y, Ground(p), 0.05f);
		for (const StartLocationRecord& s : m.Records.Starts) ASSERT_GT(Horizontal(p, s.Location.WorldLocation()), 10);
	}
}

TEST_P(MountainDataTest, PreloadScriptGivesTheRunTextsAndHeliDropCentreInTheMountainsScope)
{
	const Expectation e = GetParam();
	const Mountain& m = Read(e.name);
	// Closing first drops whatever an earlier test left open, also one that stopped at an ASSERT
	// before its own clean-up.
	Config::Close();
	Config::Open();
	Config::SetLocalScope(e.name);
	ASSERT_TRUE(Script::RunFile((DataDirectory() + e.name + "/preload.lua").c_str()));
	for (size_t i = 0; i < m.Records.Starts.size(); i++) {
		// The texts count from 1 and the list from 0, so Starts[0] belongs to text.en.run.1.name.
		// The starts must therefore be stored in the order of the texts.
		const char* name = Config::Get(("text.en.run." + std::to_string(i + 1) + ".name").c_str());
		// Has to stop on null, because the next line compares a std::string with this pointer.
		ASSERT_NE(name, nullptr);
		EXPECT_EQ(m.Records.Starts[i].Name, name);
	}
	EXPECT_GT(Config::GetFloat("HelicamCenterX"), 0);
	EXPECT_TRUE(Script::RunFile((DataDirectory() + e.name + "/postload.lua").c_str()));
	Config::SetLocalScope(nullptr);
	Config::Close();
}

// The numbers are the least runs, lifts and trees. The lambda makes the mountain's name the test's
// suffix, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Built, MountainDataTest,
	::testing::Values(Expectation{"testing", 2, 1, 100}, Expectation{"tujunga", 6, 2, 1000}),
	[](const auto& info) { return std::string(info.param.name); });

TEST(TujungaTest, RunsDifferInDifficultyAndLength)
{
	const Mountain& m = Read("tujunga");
	ASSERT_GE(m.Records.Starts.size(), 6u);
	std::set<std::string> names;
	// The minimums start above and the maximums below what a run can give, so the first run sets
	// all four.
	float minGrade = 90, maxGrade = 0, minLength = 1e9f, maxLength = 0;
	for (const StartLocationRecord& s : m.Records.Starts) {
		names.insert(s.Name);
		for (const FinishLineRecord& f : m.Records.Finishes) {
			if (f.RunNumber != s.RunNumber) continue;
			const vec3 a = s.Location.WorldLocation(), b = f.Location.WorldLocation();
			const float length = Horizontal(a, b);
			// Average slope in degrees, 57.3 being degrees per radian: a drop of 100 m over 400 m
			// gives about 14.
			const float grade = std::atan((a.y - b.y) / length) * 57.3f;
			minGrade = std::min(minGrade, grade), maxGrade = std::max(maxGrade, grade);
			minLength = std::min(minLength, length), maxLength = std::max(maxLength, length);
		}
	}
	// The set drops duplicates, so equal sizes mean that no two runs share a name.
	EXPECT_EQ(names.size(), m.Records.Starts.size());
	EXPECT_GT(maxGrade - minGrade, 6);
	EXPECT_GT(maxLength, 2 * minLength);
}

TEST(TestingMountainTest, GridsLoadThroughTheTerrainModelAndRegionsKeepTheirScript)
{
	const Mountain& m = Read("testing");
	ASSERT_EQ(m.Regions.size(), 1u);
	EXPECT_NE(m.Regions[0].Script.find("return function"), std::string::npos);
	// The full grid loader, lightmaps and all, over the same bytes.
	const std::string path = DataDirectory() + "testing/testing.vmt";
	// A new reader starts at the beginning of the file, so the header and the heightfield must be
	// read again to reach the grids.
	BinaryReader reader = BinaryReader::FromFile(path, MountainFile::MAX_FILE_BYTES);
	MountainFile::ReadHeader(reader, "testing.vmt");
	TerrainMesh::Load(reader);
	TerrainModel::Open();
	TerrainModel::Load(reader, nullptr);
	EXPECT_EQ(TerrainModel::GetGridCount(), int(m.Grids.size()));
	const StartLocationRecord& start = m.Records.Starts[0];
	// Asks the game's own lookup rather than TypeAt, over the grids just loaded.
	EXPECT_EQ(TerrainModel::GetType(start.Location.WorldLocation()), HARDPACK);
	TerrainModel::Close();
	TerrainMesh::Clear();
}

} // namespace
