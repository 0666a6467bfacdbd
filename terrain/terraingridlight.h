#pragma once

#include "math/geometry.h"
#include "terrain/terraingridlayout.h"

#include <cstddef>
#include <cstdint>

// The lightmap of a grid: one brightness byte per map sample from the terrain's
// slope, the sun and, optionally, terrain shadows.
namespace TerrainModel {

struct LightingSettings {
	bool NoLighting = false;          // every sample full bright
	bool TerrainShadow = false;       // dim samples the terrain hides from the sun
	float DiffuseFactor = 1.2f;       // how fast light falls as the slope turns away
	float ShadowFactor = 0.5f;        // brightness kept in shadow
	vec3 Sun = vec3(0, -1, 0);        // unit direction sunlight travels in

	// "NoLighting", "TerrainShadow", "DiffuseLightingFactor", "ShadowLightingFactor"
	// and the given sun, normalised (a zero vector becomes straight down).
	static LightingSettings FromConfig(const vec3& sun);

	// Floats compare by their bits: equal settings light every sample the same.
	bool operator==(const LightingSettings& other) const;
};

// What lighting asks of the terrain, so it can be computed over any surface.
class TerrainSurface {
public:
	virtual ~TerrainSurface() = default;
	// Height in metres at world (x, z).
	virtual float Height(float x, float z) const = 0;
	// Whether the ray origin + t dir, t >= 0, meets the terrain.
	virtual bool RayHits(const vec3& origin, const vec3& dir) const = 0;
};

// The loaded heightfield (terrain/terrainmesh.h).
const TerrainSurface& LoadedTerrain();

// Fills out[Rows x Columns] row-major. tick (may be null) is called every 10 rows.
void ComputeLightmap(const GridLayout& grid, const LightingSettings& settings, const TerrainSurface& terrain,
	uint8_t* out, void (*tick)() = nullptr);

} // namespace TerrainModel
