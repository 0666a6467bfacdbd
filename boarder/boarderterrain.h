#pragma once

#include "math/geometry.h"
#include "terrain/surfaceshader.h"

// What the rider's physics asks of the ground: height, normal and surface type at a
// point, and how a surface type acts on the board. The loaded mountain answers by
// default; tests hand in planes, slopes and steps.
namespace Boarder {

class Terrain {
public:
	virtual ~Terrain() = default;
	virtual float GetHeight(const vec3& p) const = 0;
	virtual vec3 GetNormal(const vec3& p) const = 0;
	virtual int GetType(const vec3& p) const = 0;
	// Type 0's parameters for a type outside the table.
	virtual const Surface::SurfaceInfo& GetSurfaceInfo(int type) const = 0;
};

// The loaded mountain: TerrainModel's height, normal and type, Surface's table.
const Terrain& LoadedTerrain();

} // namespace Boarder
