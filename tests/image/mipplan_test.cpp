/*
 * Checks the planning and building of mip levels. PlanTexture turns a bitmap size into a number of
 * halvings, a texture size and a list of levels, taking spare rows below the texture as premade
 * levels. PlanMipLevels makes the list alone, and BuildMipLevels carries it out on a bitmap,
 * handing finished levels to a callback. The MipPlan tests look at numbers only, while the
 * MipLevels tests build from real pixels through Build.
 */
#include "image/mipplan.h"

#include "core/error.h"
#include "image/bitmap.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using Render::MipLevel;
using Render::MipSource;

TEST(MipPlan, ShrinksPlansAndCountsPremadeLevels)
{
	struct Case {
		int width, height;
		int shrinkCount, textureWidth, textureHeight, premade;
		size_t levels;
	};
	// The texture takes the power of two at or below the bitmap's height, and the spare rows are
	// counted off as premade levels. For 256 x 448 that leaves 192 rows, 128 + 64, so two levels.
	// A chain from 256 down to 1 has nine levels.
	const Case cases[] = {
		// Height 512 is too tall, width 256 is not too wide: one halving.
		{512, 512, 1, 256, 256, 0, 9},
		{256, 384, 0, 256, 256, 1, 9},
		{256, 448, 0, 256, 256, 2, 9},
		{256, 511, 0, 256, 256, 8, 9},
		{257, 256, 1, 128, 128, 0, 8},
		{1024, 64, 2, 256, 16, 0, 9},
		{64, 1024, 2, 16, 256, 0, 9},
		{128, 100, 0, 128, 64, 1, 8}, // 100 = 64 + 32 + 4: one premade level
		{1, 1, 0, 1, 1, 0, 1},
		{3, 1, 0, 3, 1, 0, 2},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
		const Render::MipPlan plan = Render::PlanTexture(c.width, c.height, true, false);
		EXPECT_EQ(plan.shrinkCount, c.shrinkCount);
		EXPECT_EQ(plan.width, c.textureWidth);
		EXPECT_EQ(plan.height, c.textureHeight);
		EXPECT_EQ(plan.premadeCount, c.premade);
		ASSERT_EQ(plan.levels.size(), c.levels);
		int64_t texels = 0;
		// Widened before multiplying, so the sum is done in 64 bits like the expected count.
		for (const MipLevel& level : plan.levels) texels += int64_t(level.width) * level.height;
		EXPECT_EQ(plan.texelCount, texels);
		EXPECT_EQ(plan.levels.back().width, 1);
		EXPECT_EQ(plan.levels.back().height, 1);
		// The width may equal its limit but the height must stay below its own, so 64 x 1024 is
		// halved twice: 32 x 512 is still too tall.
		EXPECT_LE(plan.width, Render::TEXTURE_MAX_WIDTH);
		EXPECT_LT(plan.bitmapHeight, Render::TEXTURE_SHRINK_HEIGHT);
	}
}

TEST(MipPlan, PremadeLevelsComeFromTheRowsBelowInOrder)
{
	const Render::MipPlan plan = Render::PlanTexture(256, 511, true, true);
	int row = 256;
	// Level 1 takes rows 256 to 383, level 2 starts at row 384, and so on down to level 8, the
	// single row 510.
	for (int i = 1; i <= 8; i++) {
		const MipLevel& level = plan.levels[i];
		EXPECT_EQ(level.source, MipSource::PREMADE) << i;
		EXPECT_EQ(level.firstRow, row) << i;
		EXPECT_EQ(level.height, 256 >> i);
		row += level.height;
	}
	EXPECT_EQ(row, 511); // every row of the bitmap is used

	// 256 x 384: level 1 is the lower 128 rows, the rest filtered (faded here).
	const Render::MipPlan one = Render::PlanTexture(256, 384, true, true);
	EXPECT_EQ(one.levels[1].source, MipSource::PREMADE);
	EXPECT_EQ(one.levels[1].firstRow, 256);
	EXPECT_EQ(one.levels[2].source, MipSource::FADE);
	EXPECT_FLOAT_EQ(one.levels[2].fade, 2.0f / 3.0f);
}

TEST(MipPlan, FadeFactorsAndThinLevels)
{
	const std::vector<MipLevel> faded = Render::PlanMipLevels(32, 8, 0, true);
	// The first entry only fills the place of level 0, which the loop skips. Level 1 keeps full
	// strength, then a third is lost per level until nothing is left at level 4.
	const float factors[] = {1.0f, 1.0f, 2.0f / 3.0f, 1.0f / 3.0f, 0.0f, 0.0f};
	ASSERT_EQ(faded.size(), 6u);
	for (size_t i = 1; i < faded.size(); i++) {
		EXPECT_EQ(faded[i].source, MipSource::FADE);
		EXPECT_FLOAT_EQ(faded[i].fade, factors[i]) << "level " << i;
	}
	// Sizes halve and stop at 1 each way: 32x8, 16x4, 8x2, 4x1, 2x1, 1x1.
	const std::pair<int, int> sizes[] = {{32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
	for (size_t i = 0; i < faded.size(); i++) {
		EXPECT_EQ(faded[i].width, sizes[i].first);
		EXPECT_EQ(faded[i].height, sizes[i].second);
	}
	// Without fading, the levels after the bitmap itself are plain box filters.
	for (const MipLevel& level : Render::PlanMipLevels(8, 8, 0, false)) {
		EXPECT_EQ(level.source, level.level == 0 ? MipSource::BITMAP : MipSource::BOX);
	}
}

TEST(MipPlan, WithoutMipmappingOnlyLevelZero)
{
	const Render::MipPlan plan = Render::PlanTexture(256, 384, false, true);
	ASSERT_EQ(plan.levels.size(), 1u);
	EXPECT_EQ(plan.texelCount, 256 * 256);
	// The spare 128 rows are still counted as a premade level, though no level is planned from
	// them.
	EXPECT_EQ(plan.premadeCount, 1);
}

namespace {

// Runs the builder and keeps a copy of each delivered level under its number, so the result
// outlives the local scratch buffers.
std::map<int, std::vector<uint32_t>> Build(const bitmap32& b, const std::vector<MipLevel>& levels)
{
	Render::MipScratch scratch;
	std::map<int, std::vector<uint32_t>> out;
	Render::BuildMipLevels(b, levels, scratch, [&](const MipLevel& level, const uint32_t* texels) {
		out[level.level].assign(texels, texels + level.width * level.height);
	});
	return out;
}

} // namespace

TEST(MipLevels, PremadeRowsAreCopiedAndLaterLevelsFiltered)
{
	// 4 x 6: the texture is the top 4 rows; rows 4 and 5 hold level 1 in their left half.
	bitmap32 b(4, 6);
	for (int i = 0; i < 24; i++) b.data[i] = MakePixel(uint32_t(i * 10), 0, 0, 255);
	const Render::MipPlan plan = Render::PlanTexture(4, 6, true, false);
	auto levels = Build(b, plan.levels);
	// Three levels are planned but two delivered, because level 0 is the bitmap's own rows. The
	// count is checked first since indexing a map adds missing keys.
	ASSERT_EQ(levels.size(), 2u);
	EXPECT_EQ(levels[1], (std::vector<uint32_t>{b.data[16], b.data[17], b.data[20], b.data[21]}));
	// Level 2 is the box filter of level 1: red (160 + 170 + 200 + 210 + 2) / 4.
	EXPECT_EQ(levels[2], (std::vector<uint32_t>{MakePixel(185, 0, 0, 255)}));
}

TEST(MipLevels, FadedLevelsReachTransparentBlack)
{
	bitmap32 b(32, 32);
	b.Fill(MakePixel(200, 100, 50, 255));
	auto levels = Build(b, Render::PlanTexture(32, 32, true, true).levels);
	ASSERT_EQ(levels.size(), 5u);
	EXPECT_NEAR(int(PixelChannel(levels[1][0], 3)), 255, 1);
	// Factors compound: level 3 is about 200 x 1 x 2/3 x 1/3.
	EXPECT_NEAR(int(PixelChannel(levels[3][0], 0)), 44, 2);
	for (int level : {4, 5})
		for (uint32_t texel : levels[level]) EXPECT_EQ(texel, 0u) << "level " << level;
}

TEST(MipLevels, RefusesABitmapSmallerThanThePlan)
{
	bitmap32 b(4, 2);
	b.Fill(0);
	Render::MipScratch scratch;
	// The plan wants four rows for level 0 and the bitmap has two.
	EXPECT_THROW(Render::BuildMipLevels(b, Render::PlanMipLevels(4, 4, 0, false), scratch,
					 [](const MipLevel&, const uint32_t*) {}),
		Error);
	// A premade level whose rows the bitmap lacks.
	EXPECT_THROW(Render::BuildMipLevels(b, Render::PlanMipLevels(4, 2, 1, false), scratch,
					 [](const MipLevel&, const uint32_t*) {}),
		Error);
}
