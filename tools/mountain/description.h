#pragma once

#include <map>
#include <string>
#include <vector>

// A mountain description, read from its Lua file. Positions on the mountain are world
// metres (x east, z south) from the world centre, where the description's chosen
// centre of the elevation model is placed; heights are game metres above zero.
namespace Mountain {

struct Point {
	double x = 0;
	double z = 0;
};

// A text by language; "en" is the fallback every text has.
using LocalText = std::map<std::string, std::string>;

struct ElevationSource {
	std::string Path;         // resolved against the description's directory
	double CellSize = 0;      // metres per sample for files without georeferencing; 0: from the file
	double VerticalScale = 1; // game metres per source unit
	// Crop in model metres (x east from the west edge, z south from the north edge);
	// all zero for the whole model.
	double AreaX0 = 0, AreaZ0 = 0, AreaX1 = 0, AreaZ1 = 0;
	bool HasCentre = false;
	Point Centre; // model metres that become the world origin; default the area's centre
};

struct DetailSynthesis {
	unsigned Seed = 1;
	double Amplitude = 0.6;        // metres of fractal detail where the source is as rough as the reference
	double RoughnessReference = 3; // metres of local source relief that counts as rough
	double FinestWavelength = 2;   // metres
	double RunSmoothing = 1.0;     // 0..1: how far groomed runs follow a smoothed model
};

struct TerrainBudget {
	double Tolerance = 0.4;      // metres of height error allowed in the ridden area
	double FarTolerance = 8;     // metres, far from it
	double Falloff = 3000;       // metres from the ridden area to reach the far tolerance
	double Margin = 400;         // metres around runs and lifts that count as ridden
	double MaxTolerance = 1.6;   // the builder relaxes the near tolerance up to this to meet the budget
	int NodeBudget = 600000;
};

struct GridPlan {
	int CoarseShift = 7; // whole map
	int MediumShift = 5; // the elevation model's extent
	int FineShift = 2;   // the ridden area
	double FineMargin = 300;
};

struct SurfaceRules {
	double RockSlope = 42;       // degrees: too steep for snow
	double IceCurvature = 0.004; // 1/m of convexity (negative Laplacian) that makes an exposed ridge
	double IceAltitude = 0;      // ice only above this height (0: the snow line)
	double WaterSlope = 2.0;     // degrees: flat enough for water
	double WaterCurvature = 0.0015; // 1/m of concavity that makes a basin
	double TreeMaxSlope = 36;    // degrees
};

struct Jump {
	double At = 0;      // metres along the run from its start
	double Height = 2;  // metres of the lip above the snow
	double Length = 12; // metres of the ramp
	double Width = 10;
};

struct Run {
	LocalText Name;
	LocalText Description;
	std::vector<Point> Path; // start, via points, finish
	double Width = 30;
	bool Groomed = true;
	bool EstimatePar = true;
	int ParSeconds = 0;
	std::vector<Jump> Jumps;
	std::string Item; // "runs[2]" for messages
};

struct Lift {
	std::string Name;
	Point Base;
	Point Top;
	double TowerSpacing = 160;
	std::string Item;
};

struct PlacedObject {
	std::string Model; // model file name
	Point At;
	double Heading = 0; // degrees
	enum class Solid { None, Box, Cylinder } SolidKind = Solid::None;
	double SizeX = 0, SizeY = 0, SizeZ = 0; // box: full size; cylinder: radius in x, height in y
	std::string Item;
};

struct ForestArea {
	std::vector<Point> Polygon;
	double Density = 0.7;
	std::string Item;
};

struct Forests {
	bool Automatic = true;
	double Spacing = 14;   // metres between candidate tree sites
	double Density = 0.55; // fraction of candidate sites that get a tree
	double Clearance = 8;  // metres kept free beside runs, lifts and buildings
	std::vector<std::string> Stamps = {"pine.psd", "fir.psd"};
	double SolidRadius = 0.5;
	double SolidHeight = 16;
	std::vector<ForestArea> Areas;
};

struct RegionShape {
	std::vector<Point> Points;
	bool Closed = true;
	std::string Script;
	std::string Item;
};

struct Description {
	std::string File; // the description file, for messages
	std::string Name;
	ElevationSource Elevation;
	double BaseHeight = 100;
	double SnowLine = 0;
	double TreeLine = 0;
	DetailSynthesis Detail;
	TerrainBudget Terrain;
	GridPlan Grids;
	SurfaceRules Surfaces;
	bool HasBaseArea = false;
	Point BaseAreaCentre;
	double BaseAreaRadius = 0;
	std::vector<Run> Runs;
	std::vector<Lift> Lifts;
	std::vector<PlacedObject> Objects;
	Forests Trees;
	std::vector<RegionShape> Regions;
	bool HasHeliDropCentre = false;
	Point HeliDropCentre;
	double FogDistance = 0; // 0: the game's default
	bool HasSun = false;
	double SunTheta = 243, SunPhi = 81;
	std::string PreloadExtra;
	std::string PostloadExtra;
};

// Runs the file and reads the global table "mountain" (or the table the chunk
// returns). Throws Error naming the file and the item for every fault.
Description ReadDescription(const std::string& path);

} // namespace Mountain
