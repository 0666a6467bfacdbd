/*
 * Judges the type of the ground at a point and fills grids of cells with the answers. BuildGrids
 * chooses the areas and cell sizes, Classified asks Classify at each cell's centre, and Classify
 * turns to IsForest once the other types are ruled out. The classifier only refers to the
 * description, shape and runs, so they must outlive it, and it is called from several threads at
 * once, so its methods must stay free of writes.
 */
#include "surfacetypes.h"

#include "parallel.h"

#include <algorithm>
#include <cmath>

namespace Mountain {

namespace {

constexpr double DEGREES = 57.29577951308232;
constexpr double CURVATURE_SPACING = 30;
constexpr double SAND_BAND = 60;     // metres below the snow line where bare ground begins
constexpr double TREE_LINE_JITTER = 40;

// A deterministic value in 0..1 for a point: ragged edges for the tree line.
double PointNoise(double x, double z)
{
	// Points in the same 25 m square share one value. The step through int32_t matters, since
	// converting a negative double straight to unsigned is undefined.
	uint32_t h = uint32_t(int32_t(std::floor(x / 25))) * 0x8DA6B343u ^ uint32_t(int32_t(std::floor(z / 25))) * 0xD8163841u;
	h ^= h >> 13;
	h *= 0x5BD1E995u;
	h ^= h >> 15;
	return h / 4294967295.0;
}

int MapCell(double world, int shift)
{
	// Moves the origin from the map's centre to its corner; 130 m from the low edge with shift 6
	// is cell 2. Floor keeps points before the edge negative, for the caller to clamp.
	return static_cast<int>(std::floor((world + TerrainModel::MAP_SIZE / 2) / (1 << shift)));
}

TerrainModel::GridCells Classified(const SurfaceClassifier& classifier, double x0, double z0, double x1, double z1,
	int shift)
{
	const int cell = 1 << shift;
	const int maxCell = TerrainModel::MAP_SIZE >> shift;
	const int c0 = std::clamp(MapCell(x0, shift), 0, maxCell - 1);
	const int r0 = std::clamp(MapCell(z0, shift), 0, maxCell - 1);
	// c1 and r1 are one past the last cell. The lower bound of c0 + 1 leaves at least one cell
	// even for an area off the map.
	const int c1 = std::clamp(MapCell(x1, shift) + 1, c0 + 1, maxCell);
	const int r1 = std::clamp(MapCell(z1, shift) + 1, r0 + 1, maxCell);
	TerrainModel::GridCells grid(c1 - c0, r1 - r0, c0, r0, shift);
	// Workers get separate rows, so no cell is written by two of them.
	ParallelFor(size_t(r1 - r0), [&](size_t begin, size_t end) {
		for (int r = r0 + int(begin); r < r0 + int(end); r++) {
			const double z = (r + 0.5) * cell - TerrainModel::MAP_SIZE / 2;
			for (int c = c0; c < c1; c++) {
				const double x = (c + 0.5) * cell - TerrainModel::MAP_SIZE / 2;
				grid.Set(c - c0, r - r0, classifier.Classify(x, z, cell));
			}
		}
	});
	return grid;
}

} // namespace

// Even-odd rule: each edge crossed on the way towards +x flips the answer. Comparing with > on
// both ends counts a shared vertex once and rules out level edges, whose division would be by
// zero. An empty polygon contains nothing.
bool PointInPolygon(const std::vector<Point>& polygon, double x, double z)
{
	bool inside = false;
	for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
		const Point& a = polygon[i];
		const Point& b = polygon[j];
		if ((a.z > z) != (b.z > z) && x < (b.x - a.x) * (z - a.z) / (b.z - a.z) + a.x) inside = !inside;
	}
	return inside;
}

SurfaceClassifier::SurfaceClassifier(const Description& description, const TerrainShape& shape,
	const CorridorIndex& runs)
	: Desc(description), Shape(shape), Runs(runs)
{
}

// Central differences on both axes; a rise of 10 m between points 16 m apart (spacing 8) is
// atan(0.625), about 32 degrees. With detail, noise, grooming and jumps count too.
double SurfaceClassifier::SlopeDegrees(double x, double z, double spacing, bool withDetail) const
{
	auto h = [&](double px, double pz) { return withDetail ? Shape.Height(px, pz) : Shape.LandHeight(px, pz); };
	const double gx = (h(x + spacing, z) - h(x - spacing, z)) / (2 * spacing);
	const double gz = (h(x, z + spacing) - h(x, z - spacing)) / (2 * spacing);
	return std::atan(std::hypot(gx, gz)) * DEGREES;
}

// Positive in hollows: four neighbours each 9 m higher at spacing 30 give 36 / 900 = 0.04.
double SurfaceClassifier::Curvature(double x, double z, double spacing) const
{
	const double c = Shape.LandHeight(x, z);
	const double sum = Shape.LandHeight(x + spacing, z) + Shape.LandHeight(x - spacing, z) +
		Shape.LandHeight(x, z + spacing) + Shape.LandHeight(x, z - spacing);
	return (sum - 4 * c) / (spacing * spacing);
}

bool SurfaceClassifier::InBaseArea(double x, double z) const
{
	return Desc.HasBaseArea && std::hypot(x - Desc.BaseAreaCentre.x, z - Desc.BaseAreaCentre.z) <= Desc.BaseAreaRadius;
}

bool SurfaceClassifier::InForestArea(double x, double z) const
{
	for (const ForestArea& area : Desc.Trees.Areas)
		if (area.Density > 0 && PointInPolygon(area.Polygon, x, z)) return true;
	return false;
}

bool SurfaceClassifier::IsForest(double x, double z) const
{
	if (!Shape.InsideModel(x, z) || InBaseArea(x, z)) return false;
	if (Runs.OnRun(x, z, Desc.Trees.Clearance)) return false;
	const bool area = InForestArea(x, z);
	// A drawn area replaces the tree line and the Automatic switch, but not the slope and hollow
	// tests below. The jitter only lowers the line: 1800 becomes 1760 to 1800.
	if (!area) {
		if (!Desc.Trees.Automatic) return false;
		const double line = Desc.TreeLine - TREE_LINE_JITTER * PointNoise(x, z);
		if (Shape.LandHeight(x, z) >= line) return false;
	}
	const double slope = SlopeDegrees(x, z, 8, false);
	if (slope > Desc.Surfaces.TreeMaxSlope || slope > Desc.Surfaces.RockSlope) return false;
	if (slope < Desc.Surfaces.WaterSlope && Curvature(x, z, CURVATURE_SPACING) > Desc.Surfaces.WaterCurvature) {
		return false;
	}
	return true;
}

// The tests run in order of priority and the first match wins, so the base area beats a run, and a
// run beats every natural type.
SurfaceType SurfaceClassifier::Classify(double x, double z, double cellSize) const
{
	if (InBaseArea(x, z)) return ASPHALT;
	const CorridorHit hit = Runs.Nearest(x, z);
	// A negative Corridor means no run was found and must be tested before it is used as an index.
	const bool onRun = hit.Corridor >= 0 && hit.Distance <= Runs.Corridors()[hit.Corridor].HalfWidth;
	const double height = Shape.LandHeight(x, z);
	// A run is snow the rider can ride: groomed, or powder left as it fell.
	if (onRun) return Runs.Corridors()[hit.Corridor].Groomed ? HARDPACK : height < Desc.SnowLine ? GRANULAR : POWDER;

	const double fine = std::max(cellSize / 2, 2.0);
	const double slope = SlopeDegrees(x, z, fine, cellSize <= 8);
	// Measured over at least 15 m on the land form alone, so small bumps do not decide between
	// water and ice.
	const double landSlope = SlopeDegrees(x, z, std::max(fine, CURVATURE_SPACING / 2), false);
	const double curvature = Curvature(x, z, std::max(cellSize, CURVATURE_SPACING));
	const SurfaceRules& rules = Desc.Surfaces;

	if (landSlope < rules.WaterSlope && curvature > rules.WaterCurvature) return WATER;
	if (slope > rules.RockSlope) return ROCK;
	const double iceAltitude = rules.IceAltitude > 0 ? rules.IceAltitude : Desc.SnowLine;
	if (curvature < -rules.IceCurvature && height > iceAltitude && landSlope > 12) return ICE;
	// With a snow line of 1500, ground at 1430 is sand and at 1460 granular.
	if (height < Desc.SnowLine) return height < Desc.SnowLine - SAND_BAND ? SAND : GRANULAR;
	if (IsForest(x, z)) return FOREST;
	return POWDER;
}

std::vector<TerrainModel::GridCells> BuildGrids(const Description& description, const SurfaceClassifier& classifier,
	const TerrainShape& shape, const Rect& ridden)
{
	const GridPlan& plan = description.Grids;
	const double half = TerrainModel::MAP_SIZE / 2;
	std::vector<TerrainModel::GridCells> grids;
	grids.push_back(Classified(classifier, -half, -half, half - 1, half - 1, plan.CoarseShift));
	grids.push_back(Classified(classifier, shape.MinX(), shape.MinZ(), shape.MaxX(), shape.MaxZ(), plan.MediumShift));
	const double m = plan.FineMargin;
	const double fx0 = std::max(ridden.X0 - m, shape.MinX()), fz0 = std::max(ridden.Z0 - m, shape.MinZ());
	const double fx1 = std::min(ridden.X1 + m, shape.MaxX()), fz1 = std::min(ridden.Z1 + m, shape.MaxZ());
	// When the ridden area with its margin misses the model, only two grids are returned.
	if (fx1 > fx0 && fz1 > fz0) grids.push_back(Classified(classifier, fx0, fz0, fx1, fz1, plan.FineShift));
	return grids;
}

} // namespace Mountain
