// Tree stamps: conifers painted as upright pictures standing on their base point
// (the middle of the bottom row), with an alpha channel that is only ever fully
// opaque or fully clear (the game draws stamps alpha-tested), and a resolution
// resource whose printed width is the tree's width in metres.

#include "tools/modelgen/assets.h"

#include "tools/modelgen/shading.h"

#include <cmath>

namespace ModelGen {
namespace {

struct TreeRecipe {
	const char* name;
	int width, height; // pixels; powers of two, twice as tall as wide
	float metresWide;
	int tiers;         // layers of drooping branches
	bool snowy;
	uint32_t seed;
};

// The picture is twice as tall as wide, so a tree is as tall as twice its width.
const TreeRecipe TREES[] = {
	{"pine-small.psd", 64, 128, 2.4f, 6, false, 0x7E1},
	{"pine.psd", 128, 256, 3.8f, 8, false, 0x7E2},
	{"fir.psd", 128, 256, 5.6f, 11, false, 0x7E3},
	{"pine-snowy-small.psd", 64, 128, 2.6f, 6, true, 0x7E4},
	{"fir-snowy.psd", 128, 256, 4.4f, 9, true, 0x7E5},
};

const Colour NEEDLES = Rgb(24, 62, 40);
const Colour NEEDLES_LIGHT = Rgb(70, 112, 60);
const Colour BARK = Rgb(84, 58, 40);
const Colour SNOW = Rgb(244, 248, 255);
const Colour SNOW_SHADE = Rgb(170, 190, 225);

struct Sample {
	bool inside;
	Colour colour;
};

// A hash of the recipe's seed and a tier, as a value in 0 ... 1.
double TierValue(uint32_t seed, int tier, int which)
{
	return Noise::Unit(seed, tier, which);
}

// x across the picture from -1 (left) to 1, y up from 0 (base) to 1 (tip), both as
// fractions of the picture, which is twice as tall as wide.
Sample Tree(const TreeRecipe& r, double x, double y)
{
	const uint32_t seed = r.seed;
	const double crownBase = 0.09, trunkHalf = 0.045;
	// The tip and the widest branches stay a little inside the picture, so no tree
	// is cut off at its edges.
	constexpr double TIP = 0.98, WIDEST = 0.95;
	const double ax = std::fabs(x);

	// Tiers of drooping branches from the crown's base to the tip, each overlapping
	// the one below; the highest tier that covers a point is the one seen there.
	for (int k = r.tiers - 1; k >= 0; k--) {
		const double step = (1.0 - crownBase) / r.tiers;
		const double base = crownBase + step * (k + 0.15 * (TierValue(seed, k, 0) - 0.5));
		const double top = std::min(TIP, base + step * (1.7 + 0.4 * TierValue(seed, k, 1)));
		const double up = (base - crownBase) / (1.0 - crownBase);
		const double full = std::pow(1.0 - up, 0.92) * (0.9 + 0.18 * TierValue(seed, k, 2));
		if (y > top) continue;
		// The branch tips hang lower than the middle of the tier.
		const double droop = step * 0.55 * (ax / std::max(full, 1e-3)) * (ax / std::max(full, 1e-3));
		if (y < base - droop) continue;
		const double f = Clamp01((y - base) / (top - base)); // 0 at the tier's lower edge, 1 at its top
		double width = full * (1.0 - 0.78 * std::pow(f, 0.7));
		// Ragged tufts along both edges.
		const double edge = Noise::Fractal(seed + 2 + uint32_t(k), x < 0 ? 0.25 : 0.75, y, 40, 3);
		width = std::min(width * (1.0 + 0.2 * edge), WIDEST);
		if (ax > width) continue;

		// The sun from the left; the crown darker inside and under each tier, the
		// branch tips lighter.
		const double across = x / std::max(width, 1e-3);
		double light = 0.7 - 0.3 * across + 0.25 * (1.0 - f) * std::fabs(across) - 0.15 * f;
		light += 0.28 * Noise::Fractal(seed + 3, x * 0.5 + 0.5, y, 48, 4);
		light *= 0.85 + 0.3 * TierValue(seed, k, 3);
		Colour c = Mix(Scaled(NEEDLES, 0.55), NEEDLES_LIGHT, Clamp01(light));
		if (r.snowy) {
			// Snow on the upper faces of the branches, broken up by needles, thinner
			// on the shaded side; a cap on the tip.
			const double patches = Noise::Fractal(seed + 5 + uint32_t(k), x * 0.5 + 0.5, y, 20, 3);
			const double onTop = SmoothStep(0.05, 0.45, f) * (1.0 - 0.45 * SmoothStep(0.1, 1.0, across));
			const double snow = Clamp01((onTop + 1.1 * patches - 0.45) * 5.0) + SmoothStep(0.92, 0.96, y);
			const Colour white = Mix(SNOW, SNOW_SHADE, Clamp01(0.3 + 0.5 * across - 0.3 * (1.0 - f)));
			c = Mix(c, white, Clamp01(snow));
		}
		return {true, c};
	}
	// The trunk, below the lowest branches.
	if (y < crownBase + 0.05 && ax < trunkHalf * (1.0 - 0.5 * y)) {
		const Colour bark = Shading::Grain(BARK, seed + 1, x * 0.5 + 0.5, y, 8, 0.15);
		return {true, Shading::Lit(bark, vec3(float(x / trunkHalf) * 0.9f, 0.0f, 0.45f))};
	}
	return {false, NEEDLES};
}

Image PaintTree(const TreeRecipe& r)
{
	Canvas canvas(r.width, r.height);
	canvas.PaintPixels([&](double px, double py) {
		const double x = (px / r.width) * 2.0 - 1.0;
		const double y = 1.0 - py / r.height;
		const Sample s = Tree(r, x, y);
		// Clear texels keep the needle colour, so filtering shows no fringe of another.
		Colour c = s.inside ? s.colour : Scaled(NEEDLES, 0.7);
		c.a = s.inside ? 1.0 : 0.0;
		return c;
	});
	return {std::shared_ptr<const bitmap32>(canvas.ToBitmap()), true, r.metresWide};
}

} // namespace

void AddTrees(Assets& out)
{
	for (const TreeRecipe& r : TREES) out.Images[r.name] = PaintTree(r);
}

} // namespace ModelGen
