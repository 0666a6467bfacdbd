#pragma once

#include "corridors.h"
#include "description.h"
#include "surfacetypes.h"
#include "terrainshape.h"

#include "boarder/startlocation_record.h"
#include "game/finish_record.h"
#include "objects/lift_record.h"
#include "objects/model.h"
#include "terrain/polygonregion_section.h"

#include <functional>
#include <string>
#include <vector>

// Everything placed on the mountain besides the terrain, with the placement rules:
// a start stands about 1 m above the snow and clear of every solid, a finish is
// within the trigger's reach of the rider's path, a lift's top is clear of its base
// and of every other base, lift towers keep the cable above the snow, trees stand
// only in forest and never on a run. Heights come from the terrain as the game
// will load it.
namespace Mountain {

using GroundHeight = std::function<double(double x, double z)>;

struct SolidModel {
	PlacedObject::Solid Kind = PlacedObject::Solid::Box;
	double SizeX = 0, SizeY = 0, SizeZ = 0;
	std::string Label;
	bool operator==(const SolidModel& o) const
	{
		return Kind == o.Kind && SizeX == o.SizeX && SizeY == o.SizeY && SizeZ == o.SizeZ;
	}
	// Horizontal reach from the object's location, however it is turned.
	double HorizontalRadius() const;
};

struct StaticObject {
	LocationRecord Location;
	OrientationRecord Heading;
	std::string Item;
};

// A solid as placed, for clearance checks.
struct PlacedSolid {
	Point At;
	double Radius = 0;
	std::string Item;
};

struct MountainLayout {
	std::vector<std::string> ModelFiles; // the GModel table; index i + 1 in records
	std::vector<SolidModel> Solids;      // the SModel table; index i + 1
	std::vector<StartLocationRecord> Starts;
	std::vector<FinishLineRecord> Finishes;
	std::vector<LiftRecords::LiftRecord> Lifts;
	std::vector<StaticObject> Statics; // type 4: buildings, gates
	std::vector<LocationRecord> Trees;
	std::vector<PolygonRegionSection::Region> Regions;
	std::vector<PlacedSolid> PlacedSolids;
	std::vector<double> RunLength;              // of each run's centre line, metres
	std::vector<std::vector<Point>> RunLines;   // the centre lines
	Point HeliDropCentre;

	int ModelIndex(const std::string& file);
	int SolidIndex(const SolidModel& solid);
};

// The rider's figure and the markers of a run's ends.
constexpr const char* RIDER_FIGURE = "boarder.stk";
constexpr const char* START_GATE = "startgate.vmm";
constexpr const char* FINISH_BANNER = "finishbanner.vmm";
constexpr const char* LIFT_BASE = "liftbase.vmm";
constexpr const char* LIFT_TOWER = "lifttower.vmm";
constexpr const char* LIFT_TOP = "lifttop.vmm";
constexpr double START_HEIGHT_ABOVE_SNOW = 1.0;

// Throws Error naming the file and the item for a point outside the elevation model
// and any rule a description breaks.
void CheckDescriptionPoints(const Description& description, const TerrainShape& shape);
MountainLayout PlaceObjects(const Description& description, const TerrainShape& shape, const CorridorIndex& runs,
	const SurfaceClassifier& surfaces, const GroundHeight& ground);

// The par time of a run from its length, drop and jumps, in whole 5 s.
int EstimateParSeconds(double length, double drop, int jumps);

} // namespace Mountain
