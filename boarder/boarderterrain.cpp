/*
 * Forwards the rider's ground queries to the static terrain model and surface table through one
 * stateless object, which is built on the first call to LoadedTerrain and then shared by its
 * callers.
 */
#include "boarder/boarderterrain.h"

#include "terrain/terrainmodel.h"

namespace Boarder {
namespace {

class MountainTerrain : public Terrain {
public:
	float GetHeight(const vec3& p) const override { return TerrainModel::GetHeight(p); }
	vec3 GetNormal(const vec3& p) const override { return TerrainModel::GetNormal(p); }
	int GetType(const vec3& p) const override { return TerrainModel::GetType(p); }
	const Surface::SurfaceInfo& GetSurfaceInfo(int type) const override { return Surface::GetSurfaceInfo(type); }
};

} // namespace

const Terrain& LoadedTerrain()
{
	static const MountainTerrain terrain;
	return terrain;
}

} // namespace Boarder
