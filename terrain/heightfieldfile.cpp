/*
 * Loads a lone section into the shared terrain, refuses one with bytes after it, and sums up the
 * loaded tree in a line of text.
 */
#include "terrain/heightfieldfile.h"

#include "core/binaryreader.h"
#include "core/error.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmeshinternal.h"

#include <algorithm>
#include <cstdio>

namespace Heightfield {

static int FinestLevel(const TerrainMesh::qsquare* s, int level)
{
	// Smaller levels are finer, so the result is the minimum over the subtree; a node without
	// children gives its own level.
	int finest = level;
	for (int i = 0; i < 4; i++) {
		if (const TerrainMesh::qsquare* child = s->GetChild(i)) finest = std::min(finest, FinestLevel(child, level - 1));
	}
	return finest;
}

std::string DescribeSectionFile(const std::string& path)
{
	BinaryReader reader = BinaryReader::FromFile(path, MAX_SECTION_FILE_BYTES);
	const int code = TerrainMesh::Load(reader);
	if (!reader.AtEnd()) {
		const size_t extra = reader.Remaining();
		// Load has already filled the terrain, so it is emptied again before the file is refused.
		TerrainMesh::Clear();
		throw Error::Format("%s: %zu bytes follow the heightfield section (at offset %zu)", path.c_str(), extra,
			reader.Tell());
	}
	const TerrainMesh::qsquare* root = TerrainMesh::Root;
	char text[200];
	// The node bounds are in 16 m steps.
	std::snprintf(text, sizeof text, "heightfield section, %d nodes, finest level %d, heights %d to %d m, check code %d",
		TerrainMesh::GetNodesTotalCount(), FinestLevel(root, TerrainMesh::ROOT_LEVEL), root->MinHeight * 16,
		root->MaxHeight * 16, code);
	return text;
}

} // namespace Heightfield
