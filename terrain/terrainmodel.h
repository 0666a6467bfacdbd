#pragma once

#include "math/geometry.h"
#include "terrain/coveragecache.h"
#include "terrain/terraingridlayout.h"
#include "terrain/terraingridlight.h"
#include "terrain/terraingridtypemap.h"

#include <cstdint>
#include <string>
#include <vector>

class BinaryReader;
struct lua_State;

// The terrain grids of the loaded mountain, turned into maps on the surface texel
// raster: a run-length type map and a lightmap per grid. The texture cache asks for
// the maps of a tile, the rider's physics for the type under a point. Lightmaps are
// slow to compute, so they are kept in the coverage cache beside the mountain.
// Main thread only.
namespace TerrainModel {

struct Grid : GridLayout {
	std::vector<uint8_t> Lightmap; // Rows x Columns brightness 0..255, row-major
	RunLengthTypeMap TypeMap;      // with its checkpoints (RowIndex)
};

// Registers "terrain_rebuild_lightmaps" and clears the grids.
void Open();
void Close();
void Clear();

// The data file and its cache, both as paths the loader opened them by.
struct CacheFiles {
	std::string DataPath;
	std::string CachePath;
};

struct LoadResult {
	CacheVerdict Verdict = CacheVerdict::Missing; // Reuse: no lighting pass ran
	std::string Problem;                          // why a damaged cache was refused
	bool CacheWritten = false;
};

// Reads the grid section at the reader's position and leaves the reader just past
// it. The maps are lit by the weather's sun, first recomputed from the settings. Lightmaps come from the cache when it was made from the same terrain (every
// byte the reader holds up to the end of this section: the heightfield and the
// grids when it is the whole data file) and the same lighting; otherwise they are
// computed and the cache is rewritten. Without cache files nothing is cached. A
// damaged section throws Error and leaves no grids; a cache that cannot be written
// is reported on the console only.
LoadResult Load(BinaryReader& mountain, const CacheFiles* cache);

// Sorted finest first (Shift, then GridX, then GridZ).
const std::vector<Grid>& GetGrids();
int GetGridCount();

// Surface type 0..15 at a point, dithered across sample boundaries with the point
// noise; 0 outside every grid.
int GetType(const vec3& p);
// Light and type of each texel of the texture tile at texel units (tx, tz) spanning
// 2^L units (L >= 6), finer grids over coarser ones. Texels outside every grid are
// type 0 at full light.
void GetMaps(uint8_t light[64][64], uint8_t type[64][64], int tx, int tz, int L, const uint16_t noise[64][64]);

// Recomputes every lightmap with the current settings and the weather's sun and
// flushes the texture cache; the cache file is left alone. Lighting the maps were
// already lit with changes nothing: false then.
bool RebuildLightmaps();
// "terrain_rebuild_lightmaps": recomputes the weather's sun from the settings first.
int RebuildLightmaps_lua(lua_State* L);

// The surface lighting samples; the loaded heightfield unless replaced (null
// restores it).
void SetTerrainSurface(const TerrainSurface* surface);
// Called for each grid and every 10 lightmap rows while loading. Null for none.
void SetLoadingTickCallback(void (*tick)());

// Height and ray queries of the loaded heightfield (terrain/terrainmesh.h).
float GetHeight(float x, float z);
float GetHeight(const vec3& p);
vec3 GetNormal(const vec3& p);
bool FindIntersectionCoarse(vec3* out, const vec3& start, const vec3& dir);

} // namespace TerrainModel
