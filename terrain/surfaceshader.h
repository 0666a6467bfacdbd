#pragma once

#include "image/bitmap.h"
#include "math/noise.h"

#include <cstdint>
#include <memory>

struct lua_State;
struct UpdateState;
struct vec3;

// The surface shader: the image of one 64 x 64 terrain texture tile from the tile's
// type map, light map (terrain/terrainmodel.h) and noise map (terrain/noise.h). Each
// surface type has two tiling images; the noise picks one per texel and a 256-entry
// shade table turns light into a tint. It also owns the table of surface types with
// the physical parameters the rider's board contact reads. No GL here: the texture
// cache uploads what GenerateTexture makes. Main thread only.
namespace Surface {

constexpr int TILE_TEXELS = 64;
constexpr int MAX_SURFACE_TYPES = 16;
constexpr int SURFACE_MIP_LEVELS = 8;

// How the snow of a type acts on the board.
struct SurfaceInfo {
	float Depth;        // metres of soft layer the board sinks through
	float Friction;     // sliding friction on the normal force
	float Drag;         // snow drag on the square of the sliding speed
	float Damping;      // newtons per m/s of approach with the leg fully extended
	float PlaningSpeed; // m/s at which the board planes on the soft layer
	float Grip;         // edge grip factor
};

// A row of the built-in table; the type number in the terrain grids is the row.
struct SurfaceInitInfo {
	const char* FirstImage; // null ends the table
	const char* SecondImage;
	SurfaceInfo Info;
};
extern const SurfaceInitInfo SurfaceInitTable[];

// One type image as 8 square MIP levels, level 0 the image's width.
struct SurfaceTileInfo {
	std::unique_ptr<bitmap32> Level[SURFACE_MIP_LEVELS];
};

// Fills the noise, loads "shadetable.psd" and registers "shadetable_reset".
void OpenSurfaceShader();
// Frees the type images, then loads both images of every type of the table
// (ticking before each). Throws Error "Can't load image '<name>'." for a missing
// image and names the image whose size is unusable; nothing stays loaded then.
void ResetSurfaceShader();
void CloseSurfaceShader();
void ClearSurfaceShader();
int GetSurfaceTypeCount();
const SurfaceTileInfo& GetSurfaceImage(int type, int which);

// Loads one image into levels: pre-made levels below its first rows where the
// image has them (as textures do), filtered ones after. The width must be a power
// of two and the image tall enough for its pre-made levels.
void InitSurfaceImages(SurfaceTileInfo* levels, const char* filename);
// Half the width and height with the sharpening filter.
std::unique_ptr<bitmap32> SubFilter(const bitmap32& image);

// The tile image into out (64 x 64): per texel the type's first image where bit 15
// of the noise is clear, its second where set, at MIP level L - 6 (0 .. 7), tinted
// by the shade table entry of the light. Types at or above the loaded count draw
// with the last loaded type; with none loaded the texel is the bare tint.
void GenerateTexture(bitmap32* out, int tx, int tz, int L, const uint8_t light[TILE_TEXELS][TILE_TEXELS],
	const uint8_t type[TILE_TEXELS][TILE_TEXELS], const uint16_t noise[TILE_TEXELS][TILE_TEXELS]);

// TerrainModel::GetType.
int GetSurfaceType(const vec3& p);
// The parameters of a type; type 0's for a type that is negative or not loaded.
const SurfaceInfo& GetSurfaceInfo(int type);

void GetShadeTable(uint8_t out[256][3]);
// Flushes the tile cache when any entry changed.
void SetShadeTable(const uint8_t in[256][3]);
// Entry i from pixel i of the image (row by row). Entries the image cannot supply,
// or all of them when it cannot be read, are the default ramp: grey with blue
// raised in the shadows.
void LoadShadeTable(const char* filename);
// "shadetable_reset"(file name): loads the shade table ("shadetable.psd" without
// a name) and flushes the tile cache.
int ShadeTableResetFunc(lua_State* L);
// Reloads "shadetable.psd" while "F4Pressed" is true.
void Update(const UpdateState& state);

// The texture cache gives the function that empties it, so a change of light or
// shades rebuilds every tile. Null for none.
void SetFlushCacheFunction(void (*flush)());
void RequestFlushCache();
// Called before each type image and MIP level while loading. Null for none.
void SetLoadingTickCallback(void (*tick)());

} // namespace Surface
