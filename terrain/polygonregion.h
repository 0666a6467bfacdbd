#pragma once

#include "math/geometry.h"
#include "terrain/regioncrossing.h"

#include <vector>

class BinaryReader;

// The polygon regions of the loaded mountain: polylines and polygons on the ground
// plan, each with an optional trigger, the function its script returned. When a
// rider's step crosses an edge of a region (terrain/regioncrossing.h) the function is
// called with the rider. Trigger scripts are mountain scripts: they run sandboxed and
// within an instruction limit, and one that runs over it is switched off with a
// console line. Main thread only.
namespace PolygonRegion {

// About 10 ms of script: enough for any gate or zone, and a loop that never ends
// cannot stall the game for longer.
constexpr long TRIGGER_INSTRUCTION_LIMIT = 1000000;
constexpr int NO_FUNCTION = -1;

struct Region {
	int Number = 0; // its place in the file, from 1, for messages
	bool Closed = false;
	int Function = NO_FUNCTION; // where its function is kept in the script host
	std::vector<RegionCrossing::Point> Vertices; // world metres
	// The box of the vertices; (0, 0, 0, 0) for a region without any.
	float MinX = 0, MinZ = 0, MaxX = 0, MaxZ = 0;
};

void Open();
// Clears the regions, then reads the regions section at the reader's position and
// compiles each script once (scripts that fail, or return no function, leave their
// region without a trigger, with a console line). Throws Error for a damaged section,
// with no region kept.
void Load(BinaryReader& reader);
// Calls the trigger of every region with an edge the ground-plan step from -> to
// crosses, once per crossed edge, with subject as its argument (a light userdata).
// Regions are tried in reverse file order. A trigger that clears or reloads the
// regions ends the walk.
void CheckAndCallTriggers(void* subject, const vec3& from, const vec3& to);
// Forgets every region and releases its function.
void Clear();
void Close();

// In reverse file order, as the triggers are tried.
int GetRegionCount();
const Region* GetRegion(int index); // null outside 0 .. GetRegionCount() - 1

// Ticked once per record while a section is read.
void SetLoadingTickCallback(void (*tick)());

} // namespace PolygonRegion
