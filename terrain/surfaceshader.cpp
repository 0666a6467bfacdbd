/*
 * Paints 64 x 64 terrain tiles from surface images, tinted by light through ShadeTable.
 * ResetSurfaceShader loads two images per surface type with their mip levels, and GenerateTexture
 * picks one for each texel by type and noise. With no images loaded it shades by light alone. The
 * shade table can change at run time; tiles already built hold the old tints, so such changes go
 * on to the tile cache through RequestFlushCache.
 */
#include "terrain/surfaceshader.h"

#include "core/config.h"
#include "core/console.h"
#include "core/error.h"
#include "core/scripthost.h"
#include "image/mipplan.h"
#include "image/psdread.h"
#include "image/raster.h"
#include "terrain/terrainmodel.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Surface {

// The position in this table is the surface type number. The null entry ends the loop in
// ResetSurfaceShader, so it must stay last.
const SurfaceInitInfo SurfaceInitTable[] = {
	{"forest0.psd", "forest1.psd", {0.0f, 0.7f, 0.0f, 0.0f, 1.0f, 0.5f}},
	{"ice0.psd", "ice1.psd", {0.0f, 0.02f, 0.0f, 0.0f, 1.0f, 0.2f}},
	{"granular0.psd", "granular1.psd", {0.1f, 0.04f, 0.002f, 300.0f, 3.0f, 0.8f}},
	{"hardpack0.psd", "hardpack1.psd", {0.0f, 0.03f, 0.001f, 0.0f, 1.0f, 1.0f}},
	{"powder0.psd", "powder1.psd", {0.4f, 0.05f, 0.01f, 600.0f, 5.0f, 0.8f}},
	{"rock0.psd", "rock1.psd", {0.0f, 0.8f, 0.0f, 0.0f, 1.0f, 0.2f}},
	{"sand0.psd", "sand1.psd", {0.0f, 0.2f, 0.003f, 0.0f, 1.0f, 0.8f}},
	{"asphalt0.psd", "asphalt1.psd", {0.0f, 0.8f, 0.0f, 0.0f, 1.0f, 0.2f}},
	{"water0.psd", "water1.psd", {2.0f, 0.05f, 0.007f, 500.0f, 8.0f, 0.8f}},
	{nullptr, nullptr, {}},
};

namespace {

struct SurfaceType {
	SurfaceTileInfo Images[2];
	SurfaceInfo Info;
};

SurfaceType SurfaceTypes[MAX_SURFACE_TYPES];
int SurfaceTypeCount = 0;
uint8_t ShadeTable[256][3];
void (*FlushCacheFunction)() = nullptr;
void (*LoadingTick)() = nullptr;

const char* const DEFAULT_SHADE_TABLE = "shadetable.psd";

void Tick()
{
	if (LoadingTick) LoadingTick();
}

void DefaultShade(int i, uint8_t out[3])
{
	out[0] = uint8_t(i);
	out[1] = uint8_t(i);
	// Stays a little blue in the dark: 0 gives 50 and 255 gives 127 + 63 + 50 = 240, within a
	// byte.
	out[2] = uint8_t((i >> 1) + (i >> 2) + 50);
}

// Tiles drawn before the first table is loaded get the default ramp too.
[[maybe_unused]] const bool ShadeTableInited = [] {
	for (int i = 0; i < 256; i++) DefaultShade(i, ShadeTable[i]);
	return true;
}();

void FreeImages()
{
	for (SurfaceType& type : SurfaceTypes) type = SurfaceType();
	SurfaceTypeCount = 0;
}

// The top-left size x size texels of rows firstRow.. of image.
std::unique_ptr<bitmap32> CopyLevel(const bitmap32& image, int firstRow, int size)
{
	auto level = std::make_unique<bitmap32>(size, size);
	for (int y = 0; y < size; y++)
		std::memcpy(level->data + size_t(y) * size, image.data + size_t(firstRow + y) * image.width,
			sizeof(uint32_t) * size);
	return level;
}

} // namespace

void InitSurfaceImages(SurfaceTileInfo* levels, const char* filename)
{
	std::unique_ptr<bitmap32> image(PSDRead::ReadImageData32(filename, nullptr, nullptr));
	if (!image) throw Error::Format("Can't load image '%s'.", filename);
	const int w = image->width, h = image->height;
	// GenerateTexture wraps coordinates with width - 1 as a mask, which works only for powers of
	// two.
	if (!std::has_single_bit(unsigned(w)))
		throw Error::Format("Surface image '%s' is %d wide; it must be a power of two.", filename, w);
	const int premade = std::min(1 + Render::PremadeLevelCount(h), SURFACE_MIP_LEVELS);
	int rowsNeeded = 0;
	// Levels are stacked top to bottom, each half as wide as the one above: three levels of a 256
	// wide image need 256 + 128 + 64 = 448 rows. CopyLevel doesn't check, so this has to.
	for (int i = 0, s = w; i < premade; i++, s = std::max(s / 2, 1)) rowsNeeded += s;
	if (rowsNeeded > h) {
		throw Error::Format("Surface image '%s' of %d x %d is too short for %d levels of width %d.", filename, w, h,
			premade, w);
	}
	int row = 0;
	for (int i = 0, s = w; i < SURFACE_MIP_LEVELS; i++, s = std::max(s / 2, 1)) {
		Tick();
		if (i < premade) {
			levels->Level[i] = CopyLevel(*image, row, s);
			row += s;
		} else {
			// Levels the file lacks are filtered from the one above, so level 0 has to be a copied
			// one.
			levels->Level[i] = SubFilter(*levels->Level[i - 1]);
		}
	}
}

std::unique_ptr<bitmap32> SubFilter(const bitmap32& image)
{
	auto half = std::make_unique<bitmap32>(Geometry::HalfSize(image.width), Geometry::HalfSize(image.height));
	Geometry::HalfScaleFilterSinc(image.width, image.height, image.data, half->data);
	return half;
}

void OpenSurfaceShader()
{
	GetNoiseArray();
	LoadShadeTable(DEFAULT_SHADE_TABLE);
	Config::Open();
	Script::Register("shadetable_reset", ShadeTableResetFunc);
}

void ResetSurfaceShader()
{
	FreeImages();
	try {
		int count = 0;
		for (const SurfaceInitInfo* init = SurfaceInitTable; init->FirstImage && count < MAX_SURFACE_TYPES; init++) {
			SurfaceType& type = SurfaceTypes[count];
			const char* names[2] = {init->FirstImage, init->SecondImage};
			for (int which = 0; which < 2; which++) {
				Tick();
				InitSurfaceImages(&type.Images[which], names[which]);
				const int width = type.Images[which].Level[0]->width;
				// The very first image is compared with itself. GenerateTexture takes one width
				// for all images, so a mismatch would read the wrong texels.
				const int expected = SurfaceTypes[0].Images[0].Level[0]->width;
				if (width != expected) {
					throw Error::Format("Surface image '%s' is %d wide, unlike '%s' (%d).", names[which], width,
						SurfaceInitTable[0].FirstImage, expected);
				}
			}
			type.Info = init->Info;
			SurfaceTypeCount = ++count;
		}
	} catch (...) {
		// All or nothing: a failed load leaves no types, the state GenerateTexture draws by light
		// alone.
		FreeImages();
		throw;
	}
}

void CloseSurfaceShader()
{
	FreeImages();
}

void ClearSurfaceShader()
{
	FreeImages();
}

int GetSurfaceTypeCount()
{
	return SurfaceTypeCount;
}

const SurfaceTileInfo& GetSurfaceImage(int type, int which)
{
	return SurfaceTypes[std::clamp(type, 0, MAX_SURFACE_TYPES - 1)].Images[which ? 1 : 0];
}

void GenerateTexture(bitmap32* out, int tx, int tz, int L, const uint8_t light[TILE_TEXELS][TILE_TEXELS],
	const uint8_t type[TILE_TEXELS][TILE_TEXELS], const uint16_t noise[TILE_TEXELS][TILE_TEXELS])
{
	if (out->width != TILE_TEXELS || out->height != TILE_TEXELS)
		throw Error::Format("A surface tile must be %d x %d, not %d x %d", TILE_TEXELS, TILE_TEXELS, out->width, out->height);
	// L 6 uses the full-size image and L 8 the one a quarter as wide, with the origin shifted to
	// match.
	const int m = std::clamp(L - 6, 0, SURFACE_MIP_LEVELS - 1);
	if (SurfaceTypeCount == 0) {
		for (int r = 0; r < TILE_TEXELS; r++)
			for (int c = 0; c < TILE_TEXELS; c++) {
				const uint8_t* tint = ShadeTable[light[r][c]];
				out->data[r * TILE_TEXELS + c] = MakePixel(tint[0], tint[1], tint[2], 255);
			}
		return;
	}
	const int W = SurfaceTypes[0].Images[0].Level[m]->width;
	const int wrap = W - 1;
	const int x0 = tx >> m, z0 = tz >> m;
	for (int r = 0; r < TILE_TEXELS; r++) {
		const size_t imageRow = size_t((z0 + r) & wrap) * W;
		for (int c = 0; c < TILE_TEXELS; c++) {
			// Only the low four bits name the type, and types past the last loaded one use that
			// last one.
			const int t = std::min(type[r][c] & 15, SurfaceTypeCount - 1);
			// The noise's top bit picks between the two images.
			const bitmap32& image = *SurfaceTypes[t].Images[noise[r][c] >> 15].Level[m];
			// At width 256 column 300 wraps to 44, so the image repeats across the terrain.
			const uint32_t colour = image.data[imageRow + ((x0 + c) & wrap)];
			const uint8_t* tint = ShadeTable[light[r][c]];
			// Shifting by 8 divides by 256, so full colour under full tint gives 254, not 255.
			out->data[r * TILE_TEXELS + c] = MakePixel((PixelChannel(colour, 0) * tint[0]) >> 8,
				(PixelChannel(colour, 1) * tint[1]) >> 8, (PixelChannel(colour, 2) * tint[2]) >> 8, 255);
		}
	}
}

int GetSurfaceType(const vec3& p)
{
	return TerrainModel::GetType(p);
}

const SurfaceInfo& GetSurfaceInfo(int type)
{
	// Before loading, and for a bad type number after it, callers get type 0's values.
	if (SurfaceTypeCount == 0) return SurfaceInitTable[0].Info;
	if (type < 0 || type >= SurfaceTypeCount) type = 0;
	return SurfaceTypes[type].Info;
}

void GetShadeTable(uint8_t out[256][3])
{
	std::memcpy(out, ShadeTable, sizeof ShadeTable);
}

void SetShadeTable(const uint8_t in[256][3])
{
	// A flush means rebuilding each tile, so an unchanged table is left alone.
	if (std::memcmp(in, ShadeTable, sizeof ShadeTable) == 0) return;
	std::memcpy(ShadeTable, in, sizeof ShadeTable);
	RequestFlushCache();
}

// Doesn't flush the tiles; run-time callers do that. A file that can't be read gives the default
// ramp throughout, and one of 100 pixels sets entries 0 to 99 and leaves 100 to 255 to the ramp.
void LoadShadeTable(const char* filename)
{
	std::unique_ptr<bitmap32> image;
	try {
		image.reset(PSDRead::ReadImageData32(filename, nullptr, nullptr));
	} catch (const Error& e) {
		Console::Printf("%s", e.GetMessage());
	}
	const int pixels = image ? image->PixelCount() : 0;
	if (image && pixels < 256)
		Console::Printf("Shade table '%s' has %d of 256 shades; the rest are the default.", filename, pixels);
	for (int i = 0; i < 256; i++) {
		if (i < pixels) {
			const uint32_t p = image->data[i];
			ShadeTable[i][0] = uint8_t(PixelChannel(p, 0));
			ShadeTable[i][1] = uint8_t(PixelChannel(p, 1));
			ShadeTable[i][2] = uint8_t(PixelChannel(p, 2));
		} else {
			DefaultShade(i, ShadeTable[i]);
		}
	}
}

int ShadeTableResetFunc(lua_State* L)
{
	const char* name = lua_isstring(L, 1) ? lua_tostring(L, 1) : DEFAULT_SHADE_TABLE;
	LoadShadeTable(name);
	RequestFlushCache();
	return 0;
}

void Update(const UpdateState&)
{
	if (!Config::GetBool("F4Pressed")) return;
	LoadShadeTable(DEFAULT_SHADE_TABLE);
	RequestFlushCache();
}

void SetFlushCacheFunction(void (*flush)())
{
	FlushCacheFunction = flush;
}

void RequestFlushCache()
{
	// Does nothing while no cache is registered, as before Surface::Open and after Surface::Close.
	if (FlushCacheFunction) FlushCacheFunction();
}

void SetLoadingTickCallback(void (*tick)())
{
	LoadingTick = tick;
}

} // namespace Surface
