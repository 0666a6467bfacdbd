#pragma once

#include "description.h"
#include "placement.h"
#include "surfacetypes.h"
#include "terrainshape.h"

#include <string>

// A map of the ridden area for the mountain's author: hillshade tinted by surface
// type, with the runs (coloured by steepness), lifts and towers, buildings, starts,
// finishes and trees drawn on it. Written as PPM, or as Photoshop when the name ends
// in ".psd". Returns a one-line description of what was drawn.
namespace Mountain {

std::string WriteOverview(const std::string& path, const Description& description, const TerrainShape& shape,
	const SurfaceClassifier& surfaces, const MountainLayout& layout, const Rect& ridden);

} // namespace Mountain
