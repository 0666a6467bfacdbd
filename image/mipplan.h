#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class bitmap32;

// How a bitmap becomes a texture with MIP levels, as pure functions so the rules can
// be checked without GL: how often it is shrunk first, the texture's size, the
// levels the bitmap brings along below its top rows, and where each level comes from.
namespace Render {

// A bitmap this tall or more, or wider than this, is halved before upload.
constexpr int TEXTURE_SHRINK_HEIGHT = 512;
constexpr int TEXTURE_MAX_WIDTH = 256;

enum class MipSource {
	BITMAP,  // level 0: the bitmap's first rows
	PREMADE, // rows of the bitmap below level 0
	FADE,    // the sharpening filter of the previous level, scaled by fade
	BOX,     // the box filter of the previous level
};

struct MipLevel {
	int level = 0;
	int width = 0;
	int height = 0;
	MipSource source = MipSource::BITMAP;
	int firstRow = 0;   // PREMADE: the bitmap row the level starts at
	float fade = 1.0f;  // FADE: the factor applied to every channel
};

struct MipPlan {
	int shrinkCount = 0;  // halvings before anything is uploaded
	int bitmapWidth = 0;  // the bitmap's size after them
	int bitmapHeight = 0;
	int width = 0;        // the texture: the bitmap's width, the power of two not above its height
	int height = 0;
	int premadeCount = 0; // levels the bitmap holds below its first `height` rows
	std::vector<MipLevel> levels; // level 0 first; only level 0 without MIP-mapping
	int64_t texelCount = 0;       // all levels together
};

// The largest power of two not above size, and 1 below 2.
int PowerOfTwoBelow(int size);
// The run of one bits directly below the highest one bit of height (256: 0, 384: 1,
// 448: 2): how many levels a bitmap of that height carries below the texture's rows.
int PremadeLevelCount(int height);
// Levels 0 .. 1 x 1 of a width x height texture. premadeCount levels after 0 are
// taken from the bitmap, later ones filtered: faded (factor 1, 2/3, 1/3, then 0 from
// level 4) or boxed.
std::vector<MipLevel> PlanMipLevels(int width, int height, int premadeCount, bool fade);
MipPlan PlanTexture(int bitmapWidth, int bitmapHeight, bool mipmapped, bool fadeMipAlpha);

// Scratch buffers of the level builder; odd levels go to a, even ones to b. They grow
// to the largest texture seen and are reused.
struct MipScratch {
	std::vector<uint32_t> a;
	std::vector<uint32_t> b;
};

// Builds every level after 0 of levels in order from bitmap (whose first
// levels[0].height rows, levels[0].width wide, are level 0) and hands each to emit.
// Throws Error when the bitmap is smaller than the levels ask for.
void BuildMipLevels(const bitmap32& bitmap, const std::vector<MipLevel>& levels, MipScratch& scratch,
	const std::function<void(const MipLevel& level, const uint32_t* texels)>& emit);

} // namespace Render
