#pragma once

#include "terrain/surface.h"

#include <cstdint>

class bitmap32;

// The texture cache's inner parts, for the renderer's statistics, tools and tests.
namespace Surface {

struct CacheNode {
	int LastUsed = -1;       // frame of the last request that returned it
	uint16_t TileX = 0;      // tile corner, map metres
	uint16_t TileZ = 0;
	int8_t TileLevel = -1;   // -1: empty
	Render::Texture* Texture = nullptr;

	bool IsEmpty() const { return TileLevel < 0; }
};

// Finds the node of tile (*x, *z, *level) or claims one for it (texture null). With
// the frame's build budget spent, an already cached coarser tile may answer; the key
// of the node returned is written back.
CacheNode* GetCacheNode(int* x, int* z, int* level, int frame);
const CacheNode& GetCacheSlot(int slot);
int GetPooledTextureCount();

// Where tile textures come from: GL in the game, a fake in tests.
class TileTextureFactory {
public:
	virtual ~TileTextureFactory() = default;
	// A new texture holding image (64 x 64, MIP-mapped, clamped, no alpha).
	virtual Render::Texture* Create(bitmap32* image) = 0;
	virtual void Replace(Render::Texture* texture, bitmap32* image) = 0;
	virtual void Destroy(Render::Texture* texture) = 0;
};
// Null restores the GL factory. Set it only while the cache is empty.
void SetTextureFactory(TileTextureFactory* factory);

// Eviction scans start at a random slot of the cache's own generator.
void SeedEviction(uint32_t seed);

// "ShowCacheUsage": one texel per node (node i at texel i, row-major) of a 64 x 128
// image, grey 255 - age for nodes with a texture, transparent black for empty ones.
constexpr int CACHE_USAGE_WIDTH = 64;
constexpr int CACHE_USAGE_HEIGHT = 128;
void DrawCacheUsage(bitmap32* out, int frame);
// Receives the usage texture each frame while "ShowCacheUsage" is on, to put it at
// (0, 352) of the 640 x 480 overlay screen. Null (the default) shows nothing.
void SetCacheUsageDisplay(void (*show)(Render::Texture* texture));

// "hash_keys.txt": once per run, when a frame after the 100th built nothing, the
// keys of every tile with a texture, "x z level" a line, in the current directory.
constexpr const char* HASH_KEYS_FILE = "hash_keys.txt";

} // namespace Surface
