// The surface type images. Each covers 64 m of terrain at its finest level (256 texels
// of 25 cm), so the features here are metres across: snow drifts and wind-packed
// patches, rock plates, ripples. Both images of a type come from the same recipe with
// different seeds and each is brought to the type's mean colour: equal in tone and grain,
// so the shader's per-texel choice between them breaks up the repeat without patches.

#include "tools/texturegen/canvas.h"
#include "tools/texturegen/noise.h"
#include "tools/texturegen/painters.h"

#include <algorithm>
#include <cmath>

namespace Paint {
namespace {

constexpr double TWO_PI = 6.283185307179586;

// Per-texel grain in -0.5 ... 0.5, fixed to the texel grid.
double Grain(uint32_t seed, const Canvas& c, double u, double v)
{
	return Noise::Unit(seed, int(u * c.Width()), int(v * c.Height())) - 0.5;
}

// A snow surface: base colour brightened or darkened by broad drifts, medium patches
// and grain, each as a fraction of the colour.
Colour Snow(const Colour& base, double drift, double patch, double grain)
{
	return Scaled(base, 1.0 + drift + patch + grain);
}

} // namespace

void Powder(Canvas& c, uint32_t seed)
{
	const Colour base = Rgb(238, 242, 250);
	c.Paint([&](double u, double v) {
		const double drift = 0.030 * Noise::Fractal(seed, u, v, 4, 3);
		const double patch = 0.015 * Noise::Fractal(seed + 1, u, v, 16, 3);
		// Loose crystals catch the light here and there.
		const double sparkle = Noise::Unit(seed + 2, int(u * c.Width()), int(v * c.Height())) > 0.995 ? 0.025 : 0.0;
		return Snow(base, drift, patch, 0.012 * Grain(seed + 3, c, u, v) + sparkle);
	});
	c.MatchMean(Rgb(238, 242, 250));
}

void Hardpack(Canvas& c, uint32_t seed)
{
	const Colour base = Rgb(220, 226, 235);
	c.Paint([&](double u, double v) {
		const double drift = 0.035 * Noise::Fractal(seed, u, v, 4, 3);
		const double patch = 0.025 * Noise::Fractal(seed + 1, u, v, 16, 3);
		// Faint lanes of a groomer, 4 m wide and wandering a little.
		const double lane = 0.012 * std::sin(TWO_PI * (16.0 * u + 0.6 * Noise::Fractal(seed + 2, u, v, 2, 2)));
		return Snow(base, drift, patch + lane, 0.02 * Grain(seed + 3, c, u, v));
	});
	c.MatchMean(Rgb(220, 226, 235));
}

void Granular(Canvas& c, uint32_t seed)
{
	const Colour base = Rgb(206, 213, 224);
	c.Paint([&](double u, double v) {
		const double drift = 0.04 * Noise::Fractal(seed, u, v, 4, 3);
		const double patch = 0.035 * Noise::Fractal(seed + 1, u, v, 32, 3);
		return Snow(base, drift, patch, 0.07 * Grain(seed + 3, c, u, v));
	});
	c.MatchMean(Rgb(206, 213, 224));
}

void Ice(Canvas& c, uint32_t seed)
{
	const Colour base = Rgb(172, 194, 216);
	const Colour glaze = Rgb(200, 218, 236);
	c.Paint([&](double u, double v) {
		// Streaks run across the slope where melt water froze.
		const double streak = Noise::FractalStretched(seed, u, v, 2, 16, 4);
		const double cloud = Noise::Fractal(seed + 1, u, v, 4, 4);
		const Colour surface = Mix(base, glaze, SmoothStep(-0.2, 0.6, streak + 0.4 * cloud));
		return Scaled(surface, 1.0 + 0.015 * Grain(seed + 2, c, u, v));
	});
	c.MatchMean(Rgb(178, 199, 220));
}

void Forest(Canvas& c, uint32_t seed)
{
	const Colour snow = Rgb(184, 194, 188);
	const Colour ground = Rgb(70, 74, 52);
	const Colour litter = Rgb(96, 100, 80);
	c.Paint([&](double u, double v) {
		// Snow under the crowns, dappled by their shade and strewn with needles.
		const double shade = Noise::Fractal(seed, u, v, 16, 3);
		Colour s = Scaled(snow, 0.88 + 0.2 * shade + 0.05 * Grain(seed + 1, c, u, v));
		s = Mix(s, litter, 0.35 * SmoothStep(0.25, 0.5, Noise::Unit(seed + 2, int(u * c.Width()), int(v * c.Height()))));
		// A tree every 8 m or so, most with a well of bare ground around the trunk.
		const Noise::CellDistances tree = Noise::Cellular(seed + 3, u, v, 8);
		const double size = 0.1 + 0.22 * (tree.nearestId % 1000) / 1000.0;
		const double ragged = tree.nearest + 0.06 * Noise::Fractal(seed + 6, u, v, 32, 2);
		const double well = (tree.nearestId >> 10) % 2 ? 0.0 : 0.85 * (1.0 - SmoothStep(size * 0.3, size * 1.1, ragged));
		// Broader bare patches where the canopy is thick.
		const double bare = SmoothStep(0.1, 0.35, Noise::Fractal(seed + 4, u, v, 4, 4));
		const Colour floor = Scaled(ground, 0.85 + 0.3 * (Grain(seed + 5, c, u, v) + 0.5));
		return Mix(s, floor, std::max(well, 0.8 * bare));
	});
	c.MatchMean(Rgb(134, 141, 130));
}

void Rock(Canvas& c, uint32_t seed)
{
	const Colour stone = Rgb(118, 112, 104);
	const Colour dark = Rgb(60, 58, 56);
	const Colour lichen = Rgb(126, 122, 88);
	const Colour snow = Rgb(214, 220, 228);
	c.Paint([&](double u, double v) {
		// Rough stone: ridged noise over broad changes of tone.
		const double ridged = 1.0 - std::fabs(Noise::Fractal(seed, u, v, 8, 6));
		const double tone = Noise::Fractal(seed + 1, u, v, 3, 3);
		Colour rock = Scaled(stone, 0.5 + 0.55 * ridged + 0.25 * tone + 0.14 * Grain(seed + 2, c, u, v));
		rock = Mix(rock, lichen, 0.5 * SmoothStep(0.1, 0.4, Noise::Fractal(seed + 3, u, v, 8, 3)));
		// A few fissures: borders of warped plates, only where a mask lets them through.
		const double wu = u + 0.06 * Noise::Fractal(seed + 4, u, v, 4, 3);
		const double wv = v + 0.06 * Noise::Fractal(seed + 5, u, v, 4, 3);
		const Noise::CellDistances plates = Noise::Cellular(seed + 6, wu - std::floor(wu), wv - std::floor(wv), 5);
		const double mask = SmoothStep(-0.1, 0.3, Noise::Fractal(seed + 7, u, v, 4, 2));
		rock = Mix(rock, dark, 0.8 * mask * (1.0 - SmoothStep(0.01, 0.05, plates.second - plates.nearest)));
		// Snow caught in the hollows.
		return Mix(rock, snow, 0.9 * SmoothStep(0.2, 0.4, Noise::Fractal(seed + 8, u, v, 4, 5)));
	});
	c.MatchMean(Rgb(118, 113, 104));
}

void Sand(Canvas& c, uint32_t seed)
{
	const Colour sand = Rgb(198, 172, 128);
	const Colour trough = Rgb(170, 144, 104);
	c.Paint([&](double u, double v) {
		// Wind ripples about 2.5 m apart, bent by a slow warp.
		const double warp = Noise::Fractal(seed, u, v, 3, 3);
		const double ripple = std::sin(TWO_PI * (24.0 * v + 2.0 * warp + 3.0 * u));
		Colour s = Mix(trough, sand, 0.5 + 0.5 * ripple);
		s = Scaled(s, 1.0 + 0.04 * Noise::Fractal(seed + 1, u, v, 8, 3) + 0.06 * Grain(seed + 2, c, u, v));
		return s;
	});
	c.MatchMean(Rgb(184, 158, 116));
}

void Asphalt(Canvas& c, uint32_t seed)
{
	const Colour tar = Rgb(70, 72, 76);
	const Colour stone = Rgb(104, 104, 102);
	c.Paint([&](double u, double v) {
		const double stain = 0.08 * Noise::Fractal(seed, u, v, 6, 4);
		const double grain = Grain(seed + 1, c, u, v);
		Colour a = grain > 0.42 ? stone : tar; // chips of aggregate
		a = Scaled(a, 1.0 + stain + 0.12 * Grain(seed + 2, c, u, v));
		// A few old cracks, sealed with darker tar.
		const Noise::CellDistances d = Noise::Cellular(seed + 3, u, v, 4);
		const double mask = SmoothStep(0.1, 0.4, Noise::Fractal(seed + 4, u, v, 3, 2));
		return Mix(a, Scaled(tar, 0.7), mask * (1.0 - SmoothStep(0.005, 0.02, d.second - d.nearest)));
	});
	c.MatchMean(Rgb(72, 74, 78));
}

void Water(Canvas& c, uint32_t seed)
{
	const Colour deep = Rgb(34, 70, 100);
	const Colour shallow = Rgb(52, 96, 124);
	const Colour sheen = Rgb(104, 146, 172);
	c.Paint([&](double u, double v) {
		Colour w = Mix(deep, shallow, Clamp01(0.5 + Noise::Fractal(seed, u, v, 2, 3)));
		// Wandering crests of small waves catch the sky.
		const double crest = 1.0 - std::fabs(Noise::FractalStretched(seed + 1, u, v, 6, 16, 3));
		w = Mix(w, sheen, 0.6 * std::pow(crest, 6.0));
		return Scaled(w, 1.0 + 0.03 * Grain(seed + 2, c, u, v));
	});
	c.MatchMean(Rgb(56, 96, 124));
}

void Detail(Canvas& c, uint32_t seed)
{
	// Added to the lit terrain close to the viewer: dark on average, so it gives the
	// snow grain and glitter without washing it out.
	c.Paint([&](double u, double v) {
		const double lumps = 0.5 + 0.5 * Noise::Fractal(seed, u, v, 8, 4);
		const double grain = Noise::Unit(seed + 1, int(u * c.Width()), int(v * c.Height()));
		double level = 0.02 + 0.05 * lumps + 0.05 * grain;
		if (grain > 0.985) level += 0.08; // glitter
		return Colour{level * 0.95, level * 0.97, level, 1.0};
	});
}

} // namespace Paint
