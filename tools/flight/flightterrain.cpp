/*
 * Fills the game's global terrain from one of three sources and returns a line describing it. A
 * mountain file takes precedence over a heightfield section, and synthetic terrain is built when
 * neither is named. The mesh is loaded before the terrain model, and both stay loaded for the
 * caller.
 */
#include "flightterrain.h"

#include "core/binaryreader.h"
#include "core/error.h"
#include "game/mountainfile.h"
#include "terrain/heightfieldfile.h"
#include "terrain/syntheticmountain.h"
#include "terrain/terraingrid.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmodel.h"

#include <cstdio>

namespace FlightTerrain {
namespace {

// The counts come from the global terrain, so this has to run after the loading; long names are
// cut to the buffer.
std::string Describe(const std::string& what, int checkCode)
{
	char line[512];
	std::snprintf(line, sizeof line, "%s: %d nodes, %d grids, check code %d", what.c_str(),
		TerrainMesh::GetNodesTotalCount(), TerrainModel::GetGridCount(), checkCode);
	return line;
}

} // namespace

std::string Load(const Source& source)
{
	if (!source.Mountain.empty()) {
		BinaryReader reader = BinaryReader::FromFile(source.Mountain, MountainFile::MAX_FILE_BYTES);
		MountainFile::ReadHeader(reader, source.Mountain);
		const int code = TerrainMesh::Load(reader);
		// The same reader goes on from the end of the heightfield, where the grids begin.
		TerrainModel::Load(reader, nullptr);
		return Describe(source.Mountain, code);
	}
	if (!source.Heightfield.empty()) {
		BinaryReader heights = BinaryReader::FromFile(source.Heightfield, Heightfield::MAX_SECTION_FILE_BYTES);
		const int code = TerrainMesh::Load(heights);
		// Here the section is a whole file, so leftover bytes are an error; in a mountain file
		// other sections follow.
		if (!heights.AtEnd()) throw Error::Format("%s: bytes after the heightfield section", source.Heightfield.c_str());
		// Grids are optional beside a heightfield, and a grid file named without one is not looked
		// at.
		if (!source.Grids.empty()) {
			BinaryReader grids = BinaryReader::FromFile(source.Grids, TerrainModel::MAX_GRID_FILE_BYTES);
			TerrainModel::Load(grids, nullptr);
			if (!grids.AtEnd()) throw Error::Format("%s: bytes after the grid section", source.Grids.c_str());
		}
		return Describe(source.Heightfield, code);
	}
	SyntheticMountain::Options options;
	options.HalfSize = source.SyntheticHalfSize;
	options.FinestLevel = source.SyntheticFinestLevel;
	BinaryReader reader(SyntheticMountain::BuildSections(options), "synthetic mountain");
	const int code = TerrainMesh::Load(reader);
	TerrainModel::Load(reader, nullptr);
	return Describe("synthetic mountain", code);
}

} // namespace FlightTerrain
