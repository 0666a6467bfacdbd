/*
 * Keeps terrain tiles in a hash table keyed by corner and level, and builds the ones that are not
 * there. GetSurfaceTexture is the way in: a new frame number resets the build budget, old tiles
 * are evicted if too many are live, GetCacheNode finds or claims a node, and BuildTile fills it if
 * it has no texture. Textures circulate between the nodes and a pool, with TexelCount covering
 * both. Open comes first, and Close destroys the textures.
 */
#include "terrain/surface.h"

#include "core/binaryreader.h"
#include "core/config.h"
#include "core/console.h"
#include "core/error.h"
#include "image/bitmap.h"
#include "math/noise.h"
#include "render/texture.h"
#include "terrain/surfacecache.h"
#include "terrain/terrainmodel.h"

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Surface {
namespace {

class GLTileTextureFactory : public TileTextureFactory {
public:
	Render::Texture* Create(bitmap32* image) override
	{
		return Render::NewTextureFromBitmap(image, false, true, false, false);
	}
	void Replace(Render::Texture* texture, bitmap32* image) override { texture->ReplaceImage(image); }
	void Destroy(Render::Texture* texture) override { Render::DeleteTexture(texture); }
};

GLTileTextureFactory GLFactory;
TileTextureFactory* Factory = &GLFactory;

CacheNode Cache[CACHE_SIZE];
std::vector<Render::Texture*> AvailableTextures;
int ActiveNodeCount = 0;
int NodesBuilt = 0;
int NodeBuildLimit = 4;
int SurfaceThrashCount = 0;
long long TexelCount = 0;
int LastFrameNumber = 0;
bool HashKeysWritten = false;
std::minstd_rand EvictionRandom(1);

// Reused by every build.
bitmap32& Scratch()
{
	static bitmap32 scratch(TILE_TEXELS, TILE_TEXELS);
	return scratch;
}
uint16_t NoiseMap[TILE_TEXELS][TILE_TEXELS];
uint8_t TypeMap[TILE_TEXELS][TILE_TEXELS];
uint8_t LightMap[TILE_TEXELS][TILE_TEXELS];

std::unique_ptr<bitmap32> UsageImage;
Render::Texture* UsageTexture = nullptr;
void (*ShowUsage)(Render::Texture*) = nullptr;

// Empty nodes have level -1, which no request made through GetSurfaceTexture can match.
bool HoldsKey(const CacheNode& n, int x, int z, int level)
{
	return n.TileLevel == level && n.TileX == x && n.TileZ == z;
}

// A texture whose tile is gone: kept for the next build while the pool has room.
void ReleaseTexture(Render::Texture* texture)
{
	if (!texture) return;
	if (int(AvailableTextures.size()) < MAX_POOLED_TEXTURES) {
		// Still counted in TexelCount, since the texture lives on.
		AvailableTextures.push_back(texture);
		return;
	}
	TexelCount -= texture->GetTexelCount();
	Factory->Destroy(texture);
}

void EmptyNode(CacheNode& node)
{
	if (node.IsEmpty()) return;
	ReleaseTexture(node.Texture);
	node = CacheNode();
	ActiveNodeCount--;
}

// Empties n nodes, the oldest first in rounds of falling age, from a random slot on.
void Evict(int n, int frame)
{
	const int start = int(EvictionRandom() % CACHE_SIZE);
	// Ages run 50, 40, 30, 20, 10, 0. The test is strictly greater, so even the last round spares
	// tiles used in this frame, and fewer than n may go.
	for (int age = EVICTION_FIRST_AGE;; age = std::max(0, age - EVICTION_AGE_STEP)) {
		for (int i = 0; i < CACHE_SIZE && n > 0; i++) {
			CacheNode& node = Cache[(start + i) % CACHE_SIZE];
			if (!node.IsEmpty() && frame - node.LastUsed > age) {
				EmptyNode(node);
				n--;
			}
		}
		if (n <= 0 || age == 0) return;
	}
}

void WriteHashKeys()
{
	std::string text;
	char line[48];
	for (const CacheNode& n : Cache) {
		if (!n.Texture) continue;
		std::snprintf(line, sizeof line, "%d %d %d\n", n.TileX, n.TileZ, n.TileLevel);
		text += line;
	}
	try {
		WriteFileAtomically(HASH_KEYS_FILE, text.data(), text.size());
	} catch (const Error& e) {
		Console::Printf("%s\n", e.GetMessage()); // a diagnostic only: the game goes on
	}
}

void ShowCacheUsage(int frame)
{
	if (!UsageImage) UsageImage = std::make_unique<bitmap32>(CACHE_USAGE_WIDTH, CACHE_USAGE_HEIGHT);
	DrawCacheUsage(UsageImage.get(), frame);
	if (UsageTexture) UsageTexture->ReplaceImage(UsageImage.get());
	else UsageTexture = Render::NewTextureFromBitmap(UsageImage.get(), true, false, false, false);
	if (ShowUsage) ShowUsage(UsageTexture);
}

void StartFrame(int frame)
{
	// NodesBuilt and LastFrameNumber still describe the frame before, so this test has to precede
	// the resets.
	if (!HashKeysWritten && LastFrameNumber > 100 && NodesBuilt == 0) {
		HashKeysWritten = true;
		WriteHashKeys();
	}
	NodesBuilt = 0;
	LastFrameNumber = frame;
	if (Config::GetBool("ShowCacheUsage")) ShowCacheUsage(frame);
	NodeBuildLimit = Config::GetInt("SurfaceNodeBuildLimit");
}

void BuildTile(CacheNode* node)
{
	// Every 16 m spans 63 texel steps, so the tile at 16 starts at texel 63, the last texel of the
	// tile at 0, and the two share an edge.
	const int tx = (int(node->TileX) * 63) >> 4, tz = (int(node->TileZ) * 63) >> 4;
	// Tile level 4 gives L = 6, for which GenerateTexture takes the full-size images.
	const int L = node->TileLevel + 2;
	GenerateNoise(NoiseMap, tx, tz, L);
	TerrainModel::GetMaps(LightMap, TypeMap, tx, tz, L, NoiseMap);
	bitmap32& image = Scratch();
	GenerateTexture(&image, tx, tz, L, LightMap, TypeMap, NoiseMap);
	if (!AvailableTextures.empty()) {
		// Taken off the pool only once it holds the new image, so a failed upload loses nothing.
		Factory->Replace(AvailableTextures.back(), &image);
		node->Texture = AvailableTextures.back();
		AvailableTextures.pop_back();
		return;
	}
	node->Texture = Factory->Create(&image);
	TexelCount += node->Texture->GetTexelCount();
}

} // namespace

// Tiles next to each other in x land in adjacent slots. Tile (32, 16) of level 4 gives 2 + 97 +
// 772 = 871. The mask needs CACHE_SIZE to be a power of two.
int HashFunction(int x, int z, int level)
{
	return ((x >> level) + (z >> level) * 97 + level * 193) & (CACHE_SIZE - 1);
}

CacheNode* GetCacheNode(int* x, int* z, int* level, int frame)
{
	const int builtAtEntry = NodesBuilt;
	int victim = -1;
	int afterProbes = 0;
	for (int attempt = 1;; attempt++) {
		const int start = HashFunction(*x, *z, *level);
		victim = -1;
		// An empty slot doesn't end the search, as eviction may have left a gap before the wanted
		// key. The last slot not used this frame becomes the victim, empty or not.
		for (int i = 0; i < PROBE_LENGTH; i++) {
			const int slot = (start + i) % CACHE_SIZE;
			if (HoldsKey(Cache[slot], *x, *z, *level)) return &Cache[slot];
			if (Cache[slot].LastUsed < frame) victim = slot;
		}
		afterProbes = (start + PROBE_LENGTH) % CACHE_SIZE;
		// With budget left the wanted tile is built at once. Otherwise x = 176 at level 4 is tried
		// as 160 at level 5, then 128 at levels 6 and 7, and the last is built even over budget.
		// Level 16 covers the whole square, so the climb ends there.
		if (attempt == MAX_FALLBACK_ATTEMPTS || builtAtEntry < NodeBuildLimit || *level > 15) break;
		// The budget is spent: a coarser tile that is already built will do for now.
		*level += 1;
		const int mask = ~((1 << *level) - 1);
		*x &= mask;
		*z &= mask;
	}
	if (victim < 0) {
		// Every probed node was used this frame: one of them has to go again.
		SurfaceThrashCount++;
		victim = afterProbes;
	}
	CacheNode& node = Cache[victim];
	if (node.IsEmpty()) ActiveNodeCount++;
	else ReleaseTexture(node.Texture);
	node.Texture = nullptr;
	node.TileX = static_cast<uint16_t>(*x);
	node.TileZ = static_cast<uint16_t>(*z);
	node.TileLevel = static_cast<int8_t>(*level);
	// Counted when claimed, so a build that throws uses up budget too.
	NodesBuilt++;
	return &node;
}

Render::Texture* GetSurfaceTexture(int* x, int* z, int* level, int frame)
{
	if (frame != LastFrameNumber) StartFrame(frame);
	if (*level < MIN_TILE_LEVEL) {
		*level = MIN_TILE_LEVEL;
		*x &= ~15;
		*z &= ~15;
	}
	// Keys are 16-bit map metres: anything else is no tile of the terrain square.
	if (*x < 0 || *z < 0 || *x > 0xFFFF || *z > 0xFFFF || *level > 16) {
		throw Error::Format("Surface::GetSurfaceTexture: no tile at (%d, %d) of level %d", *x, *z, *level);
	}
	// Must come before the lookup: a node just claimed keeps its old LastUsed and could be evicted
	// again.
	if (ActiveNodeCount > EVICTION_START_COUNT) Evict(ActiveNodeCount - EVICTION_TARGET_COUNT, frame);
	CacheNode* node = GetCacheNode(x, z, level, frame);
	if (!node->Texture) BuildTile(node);
	node->LastUsed = frame;
	return node->Texture;
}

void DrawCacheUsage(bitmap32* out, int frame)
{
	const int count = std::min(out->PixelCount(), CACHE_SIZE);
	for (int i = 0; i < count; i++) {
		const CacheNode& n = Cache[i];
		if (!n.Texture) {
			out->data[i] = 0;
			continue;
		}
		const int age = frame - n.LastUsed;
		// A tile last used 10 frames ago is drawn as 245.
		const int grey = age <= 0 ? 255 : age > 254 ? 0 : 255 - age;
		out->data[i] = MakePixel(grey, grey, grey, 255);
	}
}

void SetCacheUsageDisplay(void (*show)(Render::Texture*))
{
	ShowUsage = show;
}

void FlushCache()
{
	for (CacheNode& n : Cache) EmptyNode(n);
}

void Clear()
{
	FlushCache();
}

void Open()
{
	OpenSurfaceShader();
	SetFlushCacheFunction(&FlushCache);
	HashKeysWritten = false;
	LastFrameNumber = 0;
	NodesBuilt = 0;
	SurfaceThrashCount = 0;
}

void Close()
{
	SetFlushCacheFunction(nullptr);
	// Moves the live textures into the pool while it has room, so the loop below must come after
	// it to destroy them.
	Clear();
	for (Render::Texture* t : AvailableTextures) {
		TexelCount -= t->GetTexelCount();
		Factory->Destroy(t);
	}
	AvailableTextures.clear();
	if (UsageTexture) Render::DeleteTexture(UsageTexture);
	UsageTexture = nullptr;
	UsageImage.reset();
	CloseSurfaceShader();
}

void SetTextureFactory(TileTextureFactory* factory)
{
	// Pooled textures outlive Clear and go to the current factory later, so switch only after
	// Close has emptied the pool.
	Factory = factory ? factory : &GLFactory;
}

void SeedEviction(uint32_t seed)
{
	EvictionRandom.seed(seed);
}

const CacheNode& GetCacheSlot(int slot)
{
	return Cache[slot & (CACHE_SIZE - 1)];
}

int GetPooledTextureCount()
{
	return int(AvailableTextures.size());
}

long long GetTexelCount()
{
	return TexelCount;
}

int GetActiveNodeCount()
{
	return ActiveNodeCount;
}

int GetThrashCount()
{
	return SurfaceThrashCount;
}

int GetNodesBuilt()
{
	return NodesBuilt;
}

} // namespace Surface
