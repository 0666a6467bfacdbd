/*
 * Places everything that stands on the mountain and gathers it in a MountainLayout.
 * CheckDescriptionPoints must run first, since the placing code relies on its checks. PlaceObjects
 * then works in an order where each step avoids what earlier steps laid down: objects, lifts with
 * their towers, runs with starts and finishes, and trees last. PlacedSolids is the shared list
 * behind those clearance tests, while ModelIndex and SolidIndex turn models and solids into the
 * numbers that records carry. Tree positions come from a seeded hash, so the same description and
 * ground give the same forest.
 */
#include "placement.h"

#include "core/error.h"

#include <algorithm>
#include <cmath>

namespace Mountain {

namespace {

constexpr double DEGREES = 57.29577951308232;
constexpr double RIDER_RADIUS = 1.0;      // the mover cylinder every dynamic object collides with
constexpr double START_CLEARANCE = 0.5;   // metres beyond touching
constexpr double MIN_RUN_DROP = 5;
constexpr double MIN_LIFT_LENGTH = 30;
constexpr double CABLE_CLEARANCE = 2.5;   // metres of the cable above the snow
constexpr int MAX_TOWERS = 60;
constexpr double TOWER_RADIUS = 0.6;
constexpr double TOWER_HEIGHT = 18;       // solid height, centred on the ground point
constexpr double CLUMP_HALF = 2990;       // tree clumps gather trees within 3000 m of the centre
constexpr size_t MAX_TREES = 200000;

[[noreturn]] void Fail(const Description& d, const std::string& item, const std::string& what)
{
	throw Error::Format("%.100s: %.60s: %.130s", d.File.c_str(), item.c_str(), what.c_str());
}

void CheckInside(const Description& d, const TerrainShape& shape, const Point& p, const std::string& item)
{
	if (!shape.InsideModel(p.x, p.z)) {
		char text[160];
		std::snprintf(text, sizeof text, "(%.0f, %.0f) lies outside the elevation model (x %.0f to %.0f, z %.0f to %.0f)",
			p.x, p.z, shape.MinX(), shape.MaxX(), shape.MinZ(), shape.MaxZ());
		Fail(d, item, text);
	}
}

// Gives the heading in degrees between -180 and 180. A direction of (1, 0) gives 0 and (0, 1)
// gives -90.
double HeadingDegrees(const Point& direction)
{
	// X axis = (cos a, 0, -sin a) must point along the direction.
	return std::atan2(-direction.z, direction.x) * DEGREES;
}

// Mixes two numbers and a seed into 32 bits. Unsigned arithmetic wraps, so the result is the same
// on every run and depends on the arguments alone.
uint32_t Hash(uint32_t a, uint32_t b, uint32_t seed)
{
	uint32_t h = seed ^ (a * 0x9E3779B1u) ^ (b * 0x85EBCA77u);
	h ^= h >> 15;
	h *= 0x2C1B3C6Du;
	h ^= h >> 12;
	h *= 0x297A2D39u;
	h ^= h >> 15;
	return h;
}

// Maps a hash to a fraction from 0 up to but not including 1, by dividing by 2 to the 32nd.
double Unit(uint32_t h)
{
	return h / 4294967296.0;
}

// Distance from a point to the segment, not to the endless line: the clamp holds the nearest point
// between a and b. A segment of zero length counts as the point a.
double SegmentDistance(const Point& a, const Point& b, double x, double z)
{
	const double dx = b.x - a.x, dz = b.z - a.z;
	const double len2 = dx * dx + dz * dz;
	const double t = len2 > 0 ? std::clamp(((x - a.x) * dx + (z - a.z) * dz) / len2, 0.0, 1.0) : 0;
	return std::hypot(x - (a.x + dx * t), z - (a.z + dz * t));
}

struct LiftLine {
	Point Base, Top;
};

// A free place for the rider: no solid within touching distance.
void CheckClear(const Description& d, const MountainLayout& layout, const Point& p, const std::string& item,
	const char* what)
{
	for (const PlacedSolid& s : layout.PlacedSolids) {
		// Distances are level and ignore height. Beside a lift tower the limit is 0.6 + 1.0 + 0.5
		// = 2.1 m from its centre.
		if (std::hypot(p.x - s.At.x, p.z - s.At.z) < s.Radius + RIDER_RADIUS + START_CLEARANCE) {
			Fail(d, item, std::string(what) + " is inside the solid of " + s.Item);
		}
	}
}

LocationRecord Located(double x, double y, double z, int visual, int solid)
{
	return LocationRecord::FromWorld(vec3(float(x), float(y), float(z)), visual, solid);
}

// Lays out one lift as a base, its towers and a top, appended to layout->Lifts in that order,
// which WriteOverview relies on to draw the cable. Stations are distances in metres along the line
// from base to top.
void PlaceLift(const Description& d, const Lift& lift, int liftID, const GroundHeight& ground, MountainLayout* layout)
{
	const double dx = lift.Top.x - lift.Base.x, dz = lift.Top.z - lift.Base.z;
	const double length = std::hypot(dx, dz);
	// Needs a length above zero; CheckDescriptionPoints has refused lifts shorter than 30 m.
	const Point dir{dx / length, dz / length};
	const Point side{-dir.z, dir.x}; // the object's Z axis: X x Y
	OrientationRecord heading;
	heading.HeadingDegrees = float(HeadingDegrees(dir));

	// Towers at even spacing, then more where the straight cable would touch the snow.
	std::vector<double> stations{0, length};
	// Rounding up keeps each span within TowerSpacing: 500 m at a spacing of 120 gives 5 spans of
	// 100 m and so 4 towers.
	const int spans = std::max(1, static_cast<int>(std::ceil(length / lift.TowerSpacing)));
	for (int i = 1; i < spans; i++) stations.push_back(length * i / spans);
	// The top was put in before the towers, so the list must be sorted before neighbours can be
	// read as spans.
	std::sort(stations.begin(), stations.end());
	auto cableHeight = [&](double s) {
		return ground(lift.Base.x + dir.x * s, lift.Base.z + dir.z * s) + LiftRecords::CABLE_HEIGHT;
	};
	// Adds one tower at a time, at the worst point of the first span that is too low, then starts
	// again from the base, because the new tower changes the cable on both sides of it. The loop
	// ends when a whole pass adds nothing.
	for (bool added = true; added;) {
		added = false;
		for (size_t i = 0; i + 1 < stations.size() && !added; i++) {
			const double s0 = stations[i], s1 = stations[i + 1];
			const double h0 = cableHeight(s0), h1 = cableHeight(s1);
			double worst = 0, worstAt = 0;
			// Samples lie 5 m apart and more than 5 m short of the next tower, so a span of 10 m
			// or less has none and is never divided further.
			for (double s = s0 + 5; s < s1 - 5; s += 5) {
				const double cable = h0 + (h1 - h0) * (s - s0) / (s1 - s0);
				// The snow is measured beneath the cable, CABLE_OFFSET to the side of the centre
				// line; the cable's own height comes from the ground at the towers.
				const Point under{lift.Base.x + dir.x * s + side.x * LiftRecords::CABLE_OFFSET,
					lift.Base.z + dir.z * s + side.z * LiftRecords::CABLE_OFFSET};
				// Positive where the cable hangs too low: snow at 100 m and a cable at 101 m fall
				// short by 1.5 m.
				const double shortfall = ground(under.x, under.z) + CABLE_CLEARANCE - cable;
				if (shortfall > worst) {
					worst = shortfall;
					worstAt = s;
				}
			}
			if (worst > 0) {
				// The two ends are stations but not towers, so they are left out of the count.
				if (static_cast<int>(stations.size()) - 2 >= MAX_TOWERS) {
					Fail(d, lift.Item, "the cable cannot be kept above the snow with 60 towers");
				}
				stations.insert(stations.begin() + i + 1, worstAt);
				added = true;
			}
		}
	}

	const int baseModel = layout->ModelIndex(LIFT_BASE);
	const int towerModel = layout->ModelIndex(LIFT_TOWER);
	const int topModel = layout->ModelIndex(LIFT_TOP);
	// All lifts share this one solid, since SolidIndex returns the number already given to an
	// equal one.
	const int towerSolid = layout->SolidIndex(SolidModel{PlacedObject::Solid::Cylinder, TOWER_RADIUS, TOWER_HEIGHT, 0,
		"lift tower"});
	LiftRecords::LiftRecord base;
	base.Type = LiftRecords::Kind::Base;
	base.LiftID = liftID;
	base.Name = lift.Name;
	base.Heading = heading;
	base.Location = Located(lift.Base.x, ground(lift.Base.x, lift.Base.z), lift.Base.z, baseModel, 0);
	layout->Lifts.push_back(base);
	for (size_t i = 1; i + 1 < stations.size(); i++) {
		const double x = lift.Base.x + dir.x * stations[i], z = lift.Base.z + dir.z * stations[i];
		LiftRecords::LiftRecord tower;
		tower.Type = LiftRecords::Kind::Support;
		tower.LiftID = liftID;
		tower.Heading = heading;
		tower.Location = Located(x, ground(x, z), z, towerModel, towerSolid);
		layout->Lifts.push_back(tower);
		// Towers are listed as solids so that lift tops, starts and trees keep clear of them.
		layout->PlacedSolids.push_back(PlacedSolid{Point{x, z}, TOWER_RADIUS, lift.Item + " tower"});
	}
	LiftRecords::LiftRecord top;
	top.Type = LiftRecords::Kind::Top;
	top.LiftID = liftID;
	top.Heading = heading;
	// The rider is put down at the top's location: above the snow like a start.
	top.Location = Located(lift.Top.x, ground(lift.Top.x, lift.Top.z) + START_HEIGHT_ABOVE_SNOW, lift.Top.z, topModel, 0);
	layout->Lifts.push_back(top);
}

// Tries one site per grid cell and keeps those that pass the density draw and then the tests for
// forest ground, runs, lifts, solids and starts. Solids and starts must already be in the layout,
// or trees would grow over them.
void PlaceTrees(const Description& d, const TerrainShape& shape, const CorridorIndex& runs,
	const SurfaceClassifier& surfaces, const GroundHeight& ground, const std::vector<LiftLine>& lifts,
	MountainLayout* layout)
{
	const Forests& f = d.Trees;
	if (!f.Automatic && f.Areas.empty()) return;
	std::vector<int> stamps;
	for (const std::string& stamp : f.Stamps) stamps.push_back(layout->ModelIndex(stamp));
	const int solid = layout->SolidIndex(SolidModel{PlacedObject::Solid::Cylinder, f.SolidRadius, f.SolidHeight, 0, "tree"});

	// Candidate sites on a jittered grid: automatic forests inside the clump square,
	// forest areas wherever they are.
	double x0 = std::max(shape.MinX(), -CLUMP_HALF), z0 = std::max(shape.MinZ(), -CLUMP_HALF);
	double x1 = std::min(shape.MaxX(), CLUMP_HALF), z1 = std::min(shape.MaxZ(), CLUMP_HALF);
	// Without automatic forests the bounds start inside out, so the areas' corners alone set them.
	if (!f.Automatic) x0 = z0 = 1e30, x1 = z1 = -1e30;
	for (const ForestArea& area : f.Areas) {
		for (const Point& p : area.Polygon) {
			x0 = std::min(x0, p.x), z0 = std::min(z0, p.z);
			x1 = std::max(x1, p.x), z1 = std::max(z1, p.z);
		}
	}
	// Area polygons may reach past the elevation model, so the bounds are cut back to it.
	x0 = std::max(x0, shape.MinX()), z0 = std::max(z0, shape.MinZ());
	x1 = std::min(x1, shape.MaxX()), z1 = std::min(z1, shape.MaxZ());
	const double s = f.Spacing;
	const uint32_t seed = d.Detail.Seed * 7919u + 17u;
	// Rounding down rather than toward zero keeps cells the same size on both sides of the origin:
	// -0.5 belongs to cell -1.
	for (int j = int(std::floor(z0 / s)); j <= int(std::floor(z1 / s)); j++) {
		for (int i = int(std::floor(x0 / s)); i <= int(std::floor(x1 / s)); i++) {
			const uint32_t h = Hash(uint32_t(i), uint32_t(j), seed);
			// The site falls between 0.15 and 0.85 of its cell, so trees in neighbouring cells
			// stay at least 0.3 of the spacing apart, 3 m at a spacing of 10. No other test keeps
			// trees from one another.
			const double x = (i + 0.15 + 0.7 * Unit(h)) * s;
			// The numbers 1, 2 and 3 passed with h give separate draws for the z position, the
			// density test and the choice of stamp.
			const double z = (j + 0.15 + 0.7 * Unit(Hash(h, 1, seed))) * s;
			double density = 0;
			// Where areas overlap the densest one counts; densities are not added up.
			for (const ForestArea& area : f.Areas)
				if (PointInPolygon(area.Polygon, x, z)) density = std::max(density, area.Density);
			const bool automatic = f.Automatic && std::fabs(x) <= CLUMP_HALF && std::fabs(z) <= CLUMP_HALF;
			if (automatic) {
				// Stands and clearings: the density swells and thins over a few hundred metres.
				const double patch = 0.5 + 0.5 * std::sin(x / 173.0 + 1.3 * std::sin(z / 211.0)) *
					std::cos(z / 157.0 - 0.7 * std::sin(x / 239.0));
				density = std::max(density, f.Density * (0.3 + 1.1 * patch));
			}
			// The draw keeps a site with a chance equal to its density: 0.25 keeps about one in
			// four, and 1 or more keeps them all.
			if (density <= 0 || Unit(Hash(h, 2, seed)) >= density) continue;
			if (!surfaces.IsForest(x, z)) continue;
			if (runs.OnRun(x, z, f.Clearance)) continue;
			bool clear = true;
			for (const LiftLine& lift : lifts) {
				// The cable runs CABLE_OFFSET beside the centre line, so the cleared strip is
				// widened by that and 3 m more.
				if (SegmentDistance(lift.Base, lift.Top, x, z) < f.Clearance + LiftRecords::CABLE_OFFSET + 3) {
					clear = false;
					break;
				}
			}
			for (size_t k = 0; clear && k < layout->PlacedSolids.size(); k++) {
				const PlacedSolid& solid = layout->PlacedSolids[k];
				clear = std::hypot(x - solid.At.x, z - solid.At.z) >= solid.Radius + f.Clearance;
			}
			for (size_t k = 0; clear && k < layout->Starts.size(); k++) {
				const vec3 start = layout->Starts[k].Location.WorldLocation();
				// Starts get 10 m more than the usual clearance.
				clear = std::hypot(x - start.x, z - start.z) >= f.Clearance + 10;
			}
			if (!clear) continue;
			if (layout->Trees.size() >= MAX_TREES) {
				Fail(d, "forests", "more than 200000 trees: raise forests.spacing or lower the density");
			}
			// Needs at least one stamp, since a remainder by zero is undefined.
			const int stamp = stamps[Hash(h, 3, seed) % stamps.size()];
			layout->Trees.push_back(Located(x, ground(x, z), z, stamp, solid));
		}
	}
}

} // namespace

// For a box this is half the diagonal of its footprint, which covers it at whatever heading it
// stands: 6 by 8 m gives 5.
double SolidModel::HorizontalRadius() const
{
	return Kind == PlacedObject::Solid::Cylinder ? SizeX : std::hypot(SizeX, SizeZ) / 2;
}

// Returns the 1-based position of the file in ModelFiles, adding it when new. Numbers already
// handed out stay valid because entries are only appended here, and WriteModelSections writes the
// list in this order.
int MountainLayout::ModelIndex(const std::string& file)
{
	for (size_t i = 0; i < ModelFiles.size(); i++)
		if (ModelFiles[i] == file) return static_cast<int>(i) + 1;
	Model::CheckPlainName(file.c_str(), "Model file name");
	ModelFiles.push_back(file);
	return static_cast<int>(ModelFiles.size());
}

// Works like ModelIndex for solids. Counting from 1 leaves 0 free to mean that an object has no
// solid.
int MountainLayout::SolidIndex(const SolidModel& solid)
{
	for (size_t i = 0; i < Solids.size(); i++)
		if (Solids[i] == solid) return static_cast<int>(i) + 1;
	Solids.push_back(solid);
	return static_cast<int>(Solids.size());
}

// Estimates a time from the average grade, with 3 seconds added for each jump, rounded up to a
// multiple of 5 and never below 5. A length of 2000 with a drop of 400 and 2 jumps gives a speed
// of 15, then 133.3 + 6 = 139.3 seconds, so 140.
int EstimateParSeconds(double length, double drop, int jumps)
{
	const double grade = length > 0 ? drop / length : 0;
	// The speed reaches its ceiling of 22 at a grade of 0.375; a level run gets 7.
	const double speed = std::clamp(7 + 40 * grade, 7.0, 22.0);
	const double seconds = length / speed + 3.0 * jumps;
	return std::max(5, static_cast<int>(std::ceil(seconds / 5)) * 5);
}

// Refuses points outside the elevation model, naming the item at fault, and lifts too short to
// have a direction. Each run needs a path that is not empty, because its first and last points are
// read directly.
void CheckDescriptionPoints(const Description& d, const TerrainShape& shape)
{
	for (const Run& run : d.Runs) {
		CheckInside(d, shape, run.Path.front(), run.Item + ".start");
		CheckInside(d, shape, run.Path.back(), run.Item + ".finish");
		// The path holds the start at index 0, so index i of a point in between is also its
		// 1-based place in the description's via list.
		for (size_t i = 1; i + 1 < run.Path.size(); i++) {
			CheckInside(d, shape, run.Path[i], run.Item + ".via[" + std::to_string(i) + "]");
		}
	}
	for (const Lift& lift : d.Lifts) {
		CheckInside(d, shape, lift.Base, lift.Item + ".base");
		CheckInside(d, shape, lift.Top, lift.Item + ".top");
		if (std::hypot(lift.Top.x - lift.Base.x, lift.Top.z - lift.Base.z) < MIN_LIFT_LENGTH) {
			Fail(d, lift.Item, "a lift of one point: its base and top are less than 30 m apart");
		}
	}
	for (const PlacedObject& object : d.Objects) CheckInside(d, shape, object.At, object.Item + ".at");
	if (d.HasBaseArea) CheckInside(d, shape, d.BaseAreaCentre, "base_area.centre");
	if (d.HasHeliDropCentre) CheckInside(d, shape, d.HeliDropCentre, "heli_drop.centre");
	for (const RegionShape& region : d.Regions)
		for (const Point& p : region.Points) CheckInside(d, shape, p, region.Item + ".points");
}

MountainLayout PlaceObjects(const Description& d, const TerrainShape& shape, const CorridorIndex& runs,
	const SurfaceClassifier& surfaces, const GroundHeight& ground)
{
	MountainLayout layout;
	// Registered before anything else, so the rider figure has model number 1.
	const int rider = layout.ModelIndex(RIDER_FIGURE);

	// Buildings and other objects first: starts and lift tops must keep clear of them.
	for (const PlacedObject& object : d.Objects) {
		StaticObject placed;
		placed.Item = object.Item;
		int solid = 0;
		if (object.SolidKind != PlacedObject::Solid::None) {
			const SolidModel model{object.SolidKind, object.SizeX, object.SizeY, object.SizeZ, object.Model};
			solid = layout.SolidIndex(model);
			// The clearance tests use a circle around the solid, so a box's heading does not
			// matter to them.
			layout.PlacedSolids.push_back(PlacedSolid{object.At, model.HorizontalRadius(), object.Item});
		}
		placed.Location = Located(object.At.x, ground(object.At.x, object.At.z), object.At.z,
			layout.ModelIndex(object.Model), solid);
		placed.Heading.HeadingDegrees = float(object.Heading);
		layout.Statics.push_back(placed);
	}

	std::vector<LiftLine> lines;
	for (size_t i = 0; i < d.Lifts.size(); i++) {
		PlaceLift(d, d.Lifts[i], static_cast<int>(i) + 1, ground, &layout);
		lines.push_back(LiftLine{d.Lifts[i].Base, d.Lifts[i].Top});
	}
	// A rider put down at a top must not board a lift again at once.
	for (const Lift& lift : d.Lifts) {
		const double rise = ground(lift.Top.x, lift.Top.z) - ground(lift.Base.x, lift.Base.z);
		if (rise <= 0) Fail(d, lift.Item, "its top does not lie above its base");
		for (size_t k = 0; k < d.Lifts.size(); k++) {
			const Point& base = d.Lifts[k].Base;
			// The test includes the lift's own base, so a lift must span at least twice the
			// boarding radius.
			if (std::hypot(lift.Top.x - base.x, lift.Top.z - base.z) < 2 * LiftRecords::BOARDING_RADIUS) {
				Fail(d, lift.Item, "its top lies within boarding reach of the base of " + d.Lifts[k].Item);
			}
		}
		CheckClear(d, layout, lift.Top, lift.Item + ".top", "the top, where riders are put down,");
	}

	const int gate = layout.ModelIndex(START_GATE);
	const int banner = layout.ModelIndex(FINISH_BANNER);
	for (size_t i = 0; i < d.Runs.size(); i++) {
		const Run& run = d.Runs[i];
		// Start, finish and length come from the smoothed corridor line rather than the described
		// path.
		const Polyline& line = runs.Corridors()[i].Line;
		const Point start = line.Points.front();
		const Point finish = line.Points.back();
		const double startHeight = ground(start.x, start.z);
		const double finishHeight = ground(finish.x, finish.z);
		// The finish must lie at least 5 m below the start on the loaded terrain.
		if (startHeight - finishHeight < MIN_RUN_DROP) Fail(d, run.Item, "its finish does not lie below its start");
		CheckClear(d, layout, start, run.Item + ".start", "the start");

		Point startDirection, finishDirection;
		// The start heading is read 10 m down the line, or at its middle when the run is shorter
		// than 20 m.
		line.At(std::min(10.0, line.Length() / 2), &startDirection);
		line.At(line.Length(), &finishDirection);
		StartLocationRecord s;
		s.Location = Located(start.x, startHeight + START_HEIGHT_ABOVE_SNOW, start.z, rider, 0);
		s.RunNumber = static_cast<int>(i) + 1;
		// An English name is required, as at() throws without one; the description may be missing
		// and is then empty.
		s.Name = run.Name.at("en");
		s.Description = run.Description.count("en") ? run.Description.at("en") : "";
		s.Heading.HeadingDegrees = float(HeadingDegrees(startDirection));
		s.ParSeconds = run.EstimatePar
			? EstimateParSeconds(line.Length(), startHeight - finishHeight, static_cast<int>(run.Jumps.size()))
			: run.ParSeconds;
		// Starts, RunLength, RunLines and Finishes each gain one entry per run, so index i means
		// the same run in all four. WriteOverview depends on that.
		layout.Starts.push_back(s);
		layout.RunLength.push_back(line.Length());
		layout.RunLines.push_back(line.Points);

		// The gate stands beside the start, out of the rider's way; it has no solid.
		const Point side{-startDirection.z, startDirection.x};
		StaticObject gateObject;
		gateObject.Item = run.Item + " start gate";
		// The gate is 3 m to the side and takes its height from the ground there, which on a cross
		// slope differs from that at the start.
		const double gx = start.x + side.x * 3, gz = start.z + side.z * 3;
		gateObject.Location = Located(gx, ground(gx, gz), gz, gate, 0);
		gateObject.Heading = s.Heading;
		layout.Statics.push_back(gateObject);

		FinishLineRecord f;
		// The trigger is a sphere about the location: centred at the rider's height.
		f.Location = Located(finish.x, finishHeight + START_HEIGHT_ABOVE_SNOW, finish.z, banner, 0);
		f.RunNumber = s.RunNumber;
		f.Heading.HeadingDegrees = float(HeadingDegrees(finishDirection));
		layout.Finishes.push_back(f);
	}

	// Trees come last because they are tested against the solids and starts gathered above.
	PlaceTrees(d, shape, runs, surfaces, ground, lines, &layout);

	for (const RegionShape& region : d.Regions) {
		PolygonRegionSection::Region r;
		for (const Point& p : region.Points) {
			// Region corners are stored shifted by FILE_ORIGIN on both axes, unlike the object
			// positions, which go through LocationRecord.
			r.Vertices.push_back({float(p.x + PolygonRegionSection::FILE_ORIGIN), float(p.z + PolygonRegionSection::FILE_ORIGIN)});
		}
		r.Closed = region.Closed;
		r.Script = region.Script;
		layout.Regions.push_back(r);
	}
	return layout;
}

} // namespace Mountain
