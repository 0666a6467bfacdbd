/*
 * Turns a mountain description into its data file and two scripts. The description, elevation
 * model and run corridors give the terrain shape, from which the terrain tree is built and
 * written; that section is then loaded back into TerrainMesh, and the ground heights for placing
 * objects come from there. The finished layout supplies the model, solid, object and region
 * sections, whose records refer to one another by position. Output files are written after all
 * sections are in memory, and the optional overview follows them.
 */
#include "mountainbuild.h"

#include "corridors.h"
#include "description.h"
#include "elevation.h"
#include "overview.h"
#include "placement.h"
#include "quadtreebuild.h"
#include "scripts.h"
#include "surfacetypes.h"
#include "terrainshape.h"

#include "core/binaryreader.h"
#include "core/error.h"
#include "game/mountainfile.h"
#include "objects/gstamp.h"
#include "objects/model.h"
#include "objects/orientedstatic.h"
#include "objects/sbox.h"
#include "objects/scylinder.h"
#include "objects/tree.h"
#include "terrain/heightfield.h"
#include "terrain/terraingrid.h"
#include "terrain/terrainmesh.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace Mountain {

namespace {

// Corridors reach this far beyond a run's width for the queries that need it.
constexpr double CORRIDOR_REACH = 60;

// Starts counting when constructed. The steady clock is not moved by changes to the system time.
class Stopwatch {
public:
	double Seconds() const
	{
		return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
	}

private:
	std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();
};

// Makes one corridor per run in the order of d.Runs. PlaceObjects relies on that order when it
// takes corridor i for run i.
CorridorIndex MakeCorridors(const Description& d)
{
	std::vector<Corridor> corridors;
	for (const Run& run : d.Runs) {
		Corridor c;
		c.Line = SmoothLine(run.Path, 10);
		// Corridors are measured from the centre line, so a 40 m wide run has a half width of 20.
		c.HalfWidth = run.Width / 2;
		c.Groomed = run.Groomed;
		corridors.push_back(std::move(c));
	}
	return CorridorIndex(std::move(corridors), CORRIDOR_REACH);
}

// Gives the bounding rectangle of the runs, lifts, objects and base area, widened by the terrain
// margin. BuildMountain passes it on to the tree, the grids and the overview.
Rect RiddenArea(const Description& d, const CorridorIndex& runs)
{
	// The rectangle starts inside out, so the first point added sets all four sides.
	Rect r{1e30, 1e30, -1e30, -1e30};
	auto add = [&r](double x, double z, double radius) {
		r.X0 = std::min(r.X0, x - radius), r.Z0 = std::min(r.Z0, z - radius);
		r.X1 = std::max(r.X1, x + radius), r.Z1 = std::max(r.Z1, z + radius);
	};
	for (const Corridor& c : runs.Corridors())
		for (const Point& p : c.Line.Points) add(p.x, p.z, c.HalfWidth);
	for (const Lift& lift : d.Lifts) add(lift.Base.x, lift.Base.z, 20), add(lift.Top.x, lift.Top.z, 20);
	for (const PlacedObject& o : d.Objects) add(o.At.x, o.At.z, 20);
	if (d.HasBaseArea) add(d.BaseAreaCentre.x, d.BaseAreaCentre.z, d.BaseAreaRadius);
	const double m = d.Terrain.Margin;
	return Rect{r.X0 - m, r.Z0 - m, r.X1 + m, r.Z1 + m};
}

// Writes the model files and then the solids in layout order. ModelIndex and SolidIndex handed out
// 1-based positions in these lists, and the placed objects carry those numbers, so skipping or
// reordering a record would give objects the wrong model or solid.
void WriteModelSections(BinaryWriter& out, const MountainLayout& layout)
{
	Model::SectionWriter models(out);
	for (const std::string& file : layout.ModelFiles) {
		Model::GModelRecord record;
		// The test is case-sensitive and wants at least one character before the suffix: "a.psd"
		// is a stamp, ".psd" alone is not.
		const bool stamp = file.size() > 4 && file.compare(file.size() - 4, 4, ".psd") == 0;
		if (stamp) {
			record = Stamp::ModelRecord(file);
		} else {
			record.Label = "model";
			record.FileName = file;
		}
		record.Write(models.Record());
	}
	models.Finish();

	Model::SectionWriter solids(out);
	for (const SolidModel& solid : layout.Solids) {
		Model::SModelHeader header;
		header.Label = solid.Label;
		BinaryWriter& w = solids.Record();
		if (solid.Kind == PlacedObject::Solid::Cylinder) {
			header.Type = SCylinder::TYPE;
			header.Write(w);
			// For a cylinder SizeX is the radius and SizeY the height; SizeZ is not written.
			SCylinder::WriteRecord(w, float(solid.SizeX), float(solid.SizeY));
		} else {
			header.Type = SBox::TYPE;
			header.Write(w);
			SBox::WriteRecord(w, vec3(float(solid.SizeX), float(solid.SizeY), float(solid.SizeZ)));
		}
	}
	solids.Finish();
}

// Writes the placed things as one section, with a type id in front of each record's data. Lift
// records keep their layout order of base, towers, top for one lift after another.
void WriteObjectSection(BinaryWriter& out, const MountainLayout& layout)
{
	Model::SectionWriter objects(out);
	for (const StartLocationRecord& s : layout.Starts) {
		BinaryWriter& w = objects.Record();
		Model::WriteObjectType(w, StartLocationRecord::TYPE_ID);
		s.Write(w);
	}
	for (const FinishLineRecord& f : layout.Finishes) {
		BinaryWriter& w = objects.Record();
		Model::WriteObjectType(w, FinishLineRecord::TYPE_ID);
		f.Write(w);
	}
	for (const LiftRecords::LiftRecord& lift : layout.Lifts) {
		BinaryWriter& w = objects.Record();
		Model::WriteObjectType(w, lift.TypeId());
		lift.Write(w);
	}
	for (const StaticObject& object : layout.Statics) {
		BinaryWriter& w = objects.Record();
		Model::WriteObjectType(w, OrientedStatic::TYPE_ID);
		OrientedStatic::WriteRecord(w, object.Location, object.Heading);
	}
	for (const LocationRecord& tree : layout.Trees) {
		BinaryWriter& w = objects.Record();
		Model::WriteObjectType(w, Tree::TYPE_ID);
		Tree::WriteRecord(w, tree);
	}
	objects.Finish();
}

// Every output is written beside its final name, then all are renamed together.
void WriteOutputs(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files)
{
	std::vector<std::string> written;
	auto removeWritten = [&written] {
		for (const std::string& path : written) std::remove(path.c_str());
	};
	try {
		for (const auto& [path, bytes] : files) {
			const std::string staging = path + ".new";
			// Writing the staging files is the step most likely to fail, on a full disk for
			// instance, and it touches none of the final names.
			WriteFileAtomically(staging, bytes);
			// A path is listed once its file is complete, so the clean-up removes the staging
			// files made so far.
			written.push_back(staging);
		}
	} catch (...) {
		removeWritten();
		throw;
	}
	for (const auto& [path, bytes] : files) {
		if (std::rename((path + ".new").c_str(), path.c_str()) != 0) {
			removeWritten();
			throw Error::Format("Cannot rename '%.200s.new' into place", path.c_str());
		}
	}
}

// Copies the characters without a terminating zero, so a script file ends with its own last
// character.
std::vector<uint8_t> Bytes(const std::string& text)
{
	return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace

void BuildMountain(const BuildOptions& options)
{
	const Stopwatch total;
	const Description d = ReadDescription(options.DescriptionPath);
	const ElevationModel model = LoadElevation(d.Elevation.Path, d.Elevation.CellSize, d.Elevation.VerticalScale);
	const CorridorIndex runs = MakeCorridors(d);
	const TerrainShape shape(d, model, runs);
	// Points off the model and lifts that are too short are refused before the tree is built.
	// PlaceLift divides by a lift's length and depends on this check.
	CheckDescriptionPoints(d, shape);
	const Rect ridden = RiddenArea(d, runs);

	const Stopwatch treeClock;
	const TerrainTree tree = BuildTerrainTree(shape, d, ridden);
	BinaryWriter out;
	MountainFile::WriteHeader(out);
	// Remembers where the heightfield begins, so that it can be cut out below without the file
	// header before it.
	const size_t heightfieldStart = out.Size();
	Heightfield::WriteHeightfield(out, tree.Tree);
	const double treeSeconds = treeClock.Seconds();

	// Objects stand on the terrain as the game will load it, not on the finer truth.
	{
		std::vector<uint8_t> section(out.Data().begin() + heightfieldStart, out.Data().end());
		BinaryReader reader(std::move(section), MountainFile::DataFileName(d.Name));
		// Load fills state shared by the whole program, which GetHeight reads through the ground
		// function. Ground must therefore not be called before this point or after
		// TerrainMesh::Clear below.
		TerrainMesh::Load(reader);
	}
	const GroundHeight ground = [](double x, double z) { return double(TerrainMesh::GetHeight(float(x), float(z))); };

	const Stopwatch gridClock;
	const SurfaceClassifier surfaces(d, shape, runs);
	const std::vector<TerrainModel::GridCells> grids = BuildGrids(d, surfaces, shape, ridden);
	TerrainModel::WriteGridSection(out, grids);
	const double gridSeconds = gridClock.Seconds();

	MountainLayout layout = PlaceObjects(d, shape, runs, surfaces, ground);
	// Without a given centre the helicopter drop is centred on the ridden rectangle: X from -500
	// to 1500 gives 500.
	layout.HeliDropCentre = d.HasHeliDropCentre ? d.HeliDropCentre
		: Point{(ridden.X0 + ridden.X1) / 2, (ridden.Z0 + ridden.Z1) / 2};
	// The layout must be complete here, since placing objects is what registers models and solids.
	// The sections go out in a fixed order: heightfield, grids, models, solids, objects, regions.
	WriteModelSections(out, layout);
	WriteObjectSection(out, layout);
	PolygonRegionSection::WriteSection(out, layout.Regions);
	TerrainMesh::Clear();

	std::error_code error;
	std::filesystem::create_directories(options.OutputDirectory, error);
	// An existing directory is no error, so a mountain can be built again into the same place.
	if (error) throw Error::Format("Cannot make the directory '%.200s'", options.OutputDirectory.c_str());
	const std::string dir = options.OutputDirectory + "/";
	WriteOutputs({
		{dir + MountainFile::DataFileName(d.Name), out.Data()},
		{dir + "preload.lua", Bytes(PreloadScript(d, layout))},
		{dir + "postload.lua", Bytes(PostloadScript(d))},
	});

	std::string overview;
	if (!options.OverviewPath.empty()) {
		// The map is drawn after the mountain is in place, so a failure here still ends the build
		// with an error but leaves the new mountain files written.
		overview = WriteOverview(options.OverviewPath, d, shape, surfaces, layout, ridden);
	}
	if (!options.Quiet) {
		size_t cells = 0;
		// Each grid holds its own cells, so the total for the report is summed over them.
		for (const TerrainModel::GridCells& g : grids) cells += g.Cells.size();
		std::printf("%s: %zu bytes; %zu nodes at %.2f m tolerance (%.1f s); %zu grids, %zu cells (%.1f s); "
					"%zu runs, %zu lift objects, %zu objects, %zu trees, %zu regions; %.1f s in all\n",
			MountainFile::DataFileName(d.Name).c_str(), out.Size(), tree.Tree.Nodes.size(), tree.Tolerance,
			treeSeconds, grids.size(), cells, gridSeconds, layout.Starts.size(), layout.Lifts.size(),
			layout.Statics.size(), layout.Trees.size(), layout.Regions.size(), total.Seconds());
		if (model.FilledVoids > 0) std::printf("  %d no-data samples filled\n", model.FilledVoids);
		if (!overview.empty()) std::printf("  %s: %s\n", options.OverviewPath.c_str(), overview.c_str());
	}
}

} // namespace Mountain
