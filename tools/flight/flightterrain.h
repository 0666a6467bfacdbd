#pragma once

#include <string>

// The terrain a flight goes over, loaded into the terrain modules (heightfield and
// grids only: nothing else of a mountain is drawn). Throws Error for a file that
// cannot be read.
namespace FlightTerrain {

struct Source {
	std::string Mountain;    // a ".vmt" mountain file, or
	std::string Heightfield; // a ".vhf" section file, with
	std::string Grids;       // an optional ".vgd" grid section file; or neither:
	int SyntheticHalfSize = 4096; // the synthetic mountain
	int SyntheticFinestLevel = 3;
};

// Loads the terrain and describes it in one line.
std::string Load(const Source& source);

} // namespace FlightTerrain
