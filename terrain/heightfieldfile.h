#pragma once

#include "terrain/heightfield.h"
#include "terrain/terrainmesh.h"

#include <cstdint>
#include <string>

// A heightfield section stored alone in a ".vhf" file: for tests, modders and
// velmora-check. The file holds the section and nothing after it.
namespace Heightfield {

// A node record for every square the terrain heap holds: the most a section can be.
constexpr uint64_t MAX_SECTION_FILE_BYTES = uint64_t(TerrainMesh::MAX_SQUARES) * NODE_RECORD_BYTES;

// Loads the file into the terrain (replacing what is loaded) and describes it in one
// line: node count, finest level, height range and check code. Throws Error with the
// reader's message, or when bytes follow the section.
std::string DescribeSectionFile(const std::string& path);

} // namespace Heightfield
