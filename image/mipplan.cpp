/*
 * Plans a texture's MIP chain and then produces its texels. PlanTexture works out how often to
 * halve the bitmap, and PlanMipLevels decides where each level comes from: rows stored below the
 * top image, or a filter over the level above. PlanTexture only counts the halvings, so the bitmap
 * must already be shrunk when BuildMipLevels gets it.
 */
#include "image/mipplan.h"

#include "core/error.h"
#include "image/bitmap.h"
#include "image/raster.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Render {

int PowerOfTwoBelow(int size)
{
	return size < 2 ? 1 : int(std::bit_floor(unsigned(size)));
}

int PremadeLevelCount(int height)
{
	if (height < 2) return 0;
	int count = 0;
	// Counts the unbroken run of set bits below the highest: 448 is 256 + 128 + 64 and gives 2,
	// while 320 is 256 + 64 and gives 0.
	for (unsigned bit = std::bit_floor(unsigned(height)) >> 1; bit && (unsigned(height) & bit); bit >>= 1) count++;
	return count;
}

std::vector<MipLevel> PlanMipLevels(int width, int height, int premadeCount, bool fade)
{
	std::vector<MipLevel> levels;
	MipLevel top;
	top.width = width;
	top.height = height;
	levels.push_back(top);
	// Premade levels are stacked under the top image: with a height of 256, level 1 starts at row
	// 256 and level 2 at row 384.
	int nextRow = height;
	while (levels.back().width > 1 || levels.back().height > 1) {
		const MipLevel& previous = levels.back();
		MipLevel level;
		level.level = previous.level + 1;
		level.width = Geometry::HalfSize(previous.width);
		level.height = Geometry::HalfSize(previous.height);
		if (level.level <= premadeCount) {
			level.source = MipSource::PREMADE;
			level.firstRow = nextRow;
			nextRow += level.height;
		} else if (fade) {
			level.source = MipSource::FADE;
			// Levels 1, 2 and 3 get 1, 2/3 and 1/3, and from level 4 on the factor is 0.
			level.fade = std::clamp(1.0f - float(level.level - 1) / 3.0f, 0.0f, 1.0f);
		} else {
			level.source = MipSource::BOX;
		}
		levels.push_back(level);
	}
	return levels;
}

MipPlan PlanTexture(int bitmapWidth, int bitmapHeight, bool mipmapped, bool fadeMipAlpha)
{
	MipPlan plan;
	int w = bitmapWidth, h = bitmapHeight;
	while (h >= TEXTURE_SHRINK_HEIGHT || w > TEXTURE_MAX_WIDTH) {
		w = Geometry::HalfSize(w);
		h = Geometry::HalfSize(h);
		plan.shrinkCount++;
	}
	plan.bitmapWidth = w;
	plan.bitmapHeight = h;
	plan.width = w;
	// A bitmap 384 rows high gives a texture of 256, and its other 128 rows are premade level 1.
	plan.height = PowerOfTwoBelow(h);
	plan.premadeCount = PremadeLevelCount(h);
	if (mipmapped) {
		plan.levels = PlanMipLevels(plan.width, plan.height, plan.premadeCount, fadeMipAlpha);
	} else {
		plan.levels = {MipLevel{0, plan.width, plan.height, MipSource::BITMAP, 0, 1.0f}};
	}
	for (const MipLevel& level : plan.levels) plan.texelCount += int64_t(level.width) * level.height;
	return plan;
}

void BuildMipLevels(const bitmap32& bitmap, const std::vector<MipLevel>& levels, MipScratch& scratch,
	const std::function<void(const MipLevel& level, const uint32_t* texels)>& emit)
{
	if (levels.empty()) return;
	// The width must match exactly because it is also the row stride; extra height is allowed, as
	// premade rows lie there.
	if (bitmap.width != levels[0].width || bitmap.height < levels[0].height) {
		throw Error::Format("MIP levels of %d x %d asked of a bitmap of %d x %d", levels[0].width, levels[0].height,
			bitmap.width, bitmap.height);
	}
	const uint32_t* previous = bitmap.data;
	for (size_t i = 1; i < levels.size(); i++) {
		const MipLevel& level = levels[i];
		const MipLevel& above = levels[i - 1];
		// Odd and even levels alternate buffers, so a filter never writes over the level it reads.
		// The texels given to emit are overwritten two levels later.
		std::vector<uint32_t>& buffer = (level.level & 1) ? scratch.a : scratch.b;
		const size_t texels = size_t(level.width) * level.height;
		if (buffer.size() < texels) buffer.resize(texels);
		uint32_t* out = buffer.data();
		switch (level.source) {
		case MipSource::PREMADE:
			if (level.firstRow + level.height > bitmap.height || level.width > bitmap.width) {
				throw Error::Format("MIP level %d needs rows %d to %d of a bitmap of %d rows", level.level,
					level.firstRow, level.firstRow + level.height - 1, bitmap.height);
			}
			// Copied row by row, since the level is narrower than the bitmap's rows but must come
			// out tightly packed.
			for (int y = 0; y < level.height; y++) {
				std::memcpy(out + size_t(y) * level.width, bitmap.data + size_t(level.firstRow + y) * bitmap.width,
					size_t(level.width) * sizeof(uint32_t));
			}
			break;
		case MipSource::FADE:
			Geometry::HalfScaleFilterSincScaleAlpha(above.width, above.height, previous, out, level.fade);
			break;
		case MipSource::BOX:
		case MipSource::BITMAP:
			Geometry::HalfScaleFilterBox(above.width, above.height, previous, out);
			break;
		}
		emit(level, out);
		// Premade levels also become the source of the next one, so filtering carries on from the
		// last stored image.
		previous = out;
	}
}

} // namespace Render
