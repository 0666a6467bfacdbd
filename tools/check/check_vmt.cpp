/*
 * Reads a mountain file in one pass, each section starting where the reader stopped, and yields a
 * summary line or the section ends. Object records reach the functions here as loaders registered
 * with Model; these receive only a reader, so their tallies go into file-wide counts that are
 * reset for each read. The model tables and tree data are static as well, and are cleared before
 * the summary is made or an error from the solids, objects or regions goes on to the caller.
 */
#include "checkers.h"
#include "countingstore.h"

#include "boarder/startlocation_record.h"
#include "core/binaryreader.h"
#include "core/error.h"
#include "game/finish_record.h"
#include "game/mountainfile.h"
#include "objects/lift_record.h"
#include "objects/model.h"
#include "objects/orientedstatic.h"
#include "objects/sbox.h"
#include "objects/scylinder.h"
#include "objects/tree.h"
#include "terrain/polygonregion_section.h"
#include "terrain/terraingrid.h"
#include "terrain/terrainmesh.h"

#include <cstdio>

namespace {

// The records whose game loaders come with later work are read with their record
// readers; lifts are also held to the loader's one base and one top per lift.
struct RecordCounts {
	int Runs = 0;
	int Finishes = 0;
	int Supports = 0;
	bool HasBase[LiftRecords::MAX_LIFTS] = {};
	bool HasTop[LiftRecords::MAX_LIFTS] = {};
};
// Shared by all the record loaders below, so only one mountain can be read at a time.
RecordCounts Counts;

void ReadStart(BinaryReader& reader)
{
	StartLocationRecord record;
	record.Read(reader);
	// A start location with a negative run index is read but not counted as a run.
	if (record.RunIndex() >= 0) Counts.Runs++;
}

void ReadFinish(BinaryReader& reader)
{
	FinishLineRecord record;
	record.Read(reader);
	Counts.Finishes++;
}

void ReadLift(BinaryReader& reader, LiftRecords::Kind kind)
{
	LiftRecords::LiftRecord record;
	record.Read(reader, kind);
	const int i = record.LiftIndex();
	if (kind == LiftRecords::Kind::Base) {
		// A second base or top for the same lift is refused, while supports are just counted,
		// since a lift may have several.
		if (Counts.HasBase[i]) throw Error::Format("Error loading lift base: Redefinition of lift # %d", record.LiftID);
		Counts.HasBase[i] = true;
	} else if (kind == LiftRecords::Kind::Top) {
		if (Counts.HasTop[i]) throw Error::Format("Error loading lift top: Redefinition of lift # %d", record.LiftID);
		Counts.HasTop[i] = true;
	} else {
		Counts.Supports++;
	}
}

// A registered loader takes nothing but the reader, so each lift type ID gets a wrapper that fixes
// the kind.
void ReadLiftBase(BinaryReader& reader) { ReadLift(reader, LiftRecords::Kind::Base); }
void ReadLiftSupport(BinaryReader& reader) { ReadLift(reader, LiftRecords::Kind::Support); }
void ReadLiftTop(BinaryReader& reader) { ReadLift(reader, LiftRecords::Kind::Top); }

// A whole mountain data file, section by section with the game's readers: the
// header, the heightfield into the terrain heap, the grids, the model and solid
// tables, every object record and the polygon regions. Model files are not opened.
// *ends (may be null) receives where the header and each section end.
std::string ReadMountain(const std::string& path, std::vector<size_t>* ends)
{
	std::vector<size_t> sectionEnds;
	BinaryReader reader = BinaryReader::FromFile(path, MountainFile::MAX_FILE_BYTES);
	const size_t slash = path.rfind('/');
	MountainFile::ReadHeader(reader, slash == std::string::npos ? path : path.substr(slash + 1));
	sectionEnds.push_back(reader.Tell());

	const int checkCode = TerrainMesh::Load(reader);
	// Has to be read before Clear empties the terrain mesh.
	const int nodes = TerrainMesh::GetNodesTotalCount();
	TerrainMesh::Clear();
	sectionEnds.push_back(reader.Tell());
	const std::vector<TerrainModel::GridCells> grids = TerrainModel::ReadGridSection(reader);
	sectionEnds.push_back(reader.Tell());
	const std::vector<Model::GModelRecord> models = Model::ReadGModelSection(reader);
	for (const Model::GModelRecord& model : models) Model::CheckPlainName(model.FileName.c_str(), "Model file name");
	sectionEnds.push_back(reader.Tell());

	CountingStore store;
	// Without this reset, totals from an earlier file would be added in and its lifts would be
	// reported as redefinitions.
	Counts = RecordCounts{};
	Model::Open();
	InitSBox::Init();
	InitSCylinder::Init();
	InitOrientedStatic::Init();
	InitTreeClump::Init();
	InitTreeClump::DataInit();
	Model::AddObjectLoader(StartLocationRecord::TYPE_ID, ReadStart);
	Model::AddObjectLoader(FinishLineRecord::TYPE_ID, ReadFinish);
	Model::AddObjectLoader(LiftRecords::BASE_TYPE_ID, ReadLiftBase);
	Model::AddObjectLoader(LiftRecords::SUPPORT_TYPE_ID, ReadLiftSupport);
	Model::AddObjectLoader(LiftRecords::TOP_TYPE_ID, ReadLiftTop);
	Model::SetStaticObjectStore(&store);
	// The store is a local of this function, so Model's pointer to it has to be withdrawn on both
	// ways out.
	const auto cleanUp = [] {
		InitTreeClump::DataClear();
		Model::Clear();
		Model::SetStaticObjectStore(nullptr);
		Model::Open();
	};
	int solids = 0;
	std::vector<PolygonRegionSection::Region> regions;
	try {
		Model::LoadSModels(reader);
		// Index 0 is not counted as a solid, so a count of 6 means 5 solids.
		solids = Model::GetSModelCount() - 1;
		sectionEnds.push_back(reader.Tell());
		Model::LoadObjects(reader);
		InitTreeClump::PostLoad();
		sectionEnds.push_back(reader.Tell());
		regions = PolygonRegionSection::ReadSection(reader);
		sectionEnds.push_back(reader.Tell());
	} catch (...) {
		cleanUp();
		throw;
	}
	cleanUp();
	int lifts = 0;
	for (int i = 0; i < LiftRecords::MAX_LIFTS; i++) {
		// Checked only after all objects are read, because a base and its top may come in either
		// order. Index 2 with a base alone reports "lift 3 has a base but no top".
		if (Counts.HasBase[i] != Counts.HasTop[i]) {
			throw Error::Format("%.200s: lift %d has a %s but no %s", path.c_str(), i + 1,
				Counts.HasBase[i] ? "base" : "top", Counts.HasBase[i] ? "top" : "base");
		}
		lifts += Counts.HasBase[i];
	}
	char text[300];
	// Bytes after the last section are mentioned at the end of the line rather than refused.
	std::snprintf(text, sizeof text,
		"mountain file v%d: %d nodes (check code %d), %zu grids, %zu models, %d solids, %d runs, %d finish lines, "
		"%d lifts with %d towers, %d static objects, %zu regions%s",
		MountainFile::VERSION, nodes, checkCode, grids.size(), models.size(), solids, Counts.Runs, Counts.Finishes,
		lifts, Counts.Supports, store.Count, regions.size(), reader.AtEnd() ? "" : ", bytes after the last section");
	// Assigned only at the end, so a read that throws leaves the caller's vector as it was.
	if (ends) *ends = sectionEnds;
	return text;
}

} // namespace

std::string SummarizeMountain(const std::string& path)
{
	return ReadMountain(path, nullptr);
}

std::vector<size_t> MountainSectionEnds(const std::string& path)
{
	// After a successful read this holds seven offsets: header, heightfield, grids, models,
	// solids, objects and regions.
	std::vector<size_t> ends;
	ReadMountain(path, &ends);
	return ends;
}
