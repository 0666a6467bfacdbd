#pragma once

#include "terrain/surfaceshader.h"

namespace Render {
class Texture;
}

// The cache of surface texture tiles. A tile of level L covers 2^L x 2^L metres of
// terrain with one 64 x 64 image from the terrain grids and the surface shader; the
// terrain renderer asks for the tiles it wants node by node. Tiles are built within
// a per-frame budget ("SurfaceNodeBuildLimit"): past it, an already built coarser
// tile stands in and the finer one follows in a later frame. GL textures are
// recycled through a pool, and tiles unused for a while are evicted so the table
// stays about 9 % full. Keys are in map metres (world + 32768). Main thread only.
namespace Surface {

constexpr int CACHE_SIZE = 8192;            // open-addressed hash table
constexpr int MAX_POOLED_TEXTURES = 768;
constexpr int PROBE_LENGTH = 15;
constexpr int MAX_FALLBACK_ATTEMPTS = 4;    // the tile and up to three coarser ones
constexpr int MIN_TILE_LEVEL = 4;           // 16 m
constexpr int EVICTION_START_COUNT = 732;   // more live tiles than this start an eviction
constexpr int EVICTION_TARGET_COUNT = 696;  // ... down to this
constexpr int EVICTION_FIRST_AGE = 50;      // frames; lowered by 10 per scan
constexpr int EVICTION_AGE_STEP = 10;

// Opens the surface shader and lets it flush this cache when shades or light change.
void Open();
// As Clear, then destroys every pooled texture.
void Close();
// Empties every node; their textures go to the pool (destroyed when it is full).
void Clear();
void FlushCache();

// The texture of tile (*x, *z, *level) for the request's frame. Levels below 4 are
// raised to 4; a coarser tile may answer instead. Either way the key of the tile
// returned is written back. Throws what the texture factory throws; the cache stays
// consistent and builds the tile at the next request.
Render::Texture* GetSurfaceTexture(int* x, int* z, int* level, int frame);
int HashFunction(int x, int z, int level);

long long GetTexelCount();
int GetActiveNodeCount();
int GetThrashCount();
int GetNodesBuilt();

} // namespace Surface
