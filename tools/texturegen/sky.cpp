// The light of the mountain: the shade table that tints the terrain by its light value,
// the sky gradient and the cloud layer.

#include "tools/texturegen/canvas.h"
#include "tools/texturegen/noise.h"
#include "tools/texturegen/painters.h"

#include <algorithm>
#include <cmath>

namespace Paint {

void ShadeTable(Canvas& c, uint32_t)
{
	// Entry i (row by row) tints the terrain of light value i: full light is white,
	// shadow sinks towards the blue of the sky that still lights it.
	c.PaintPixels([&](double x, double y) {
		const int index = int(y) * c.Width() + int(x);
		const double t = index / 255.0;
		return Colour{0.03 + 0.97 * std::pow(t, 1.05), 0.055 + 0.945 * t, 0.235 + 0.765 * std::pow(t, 0.85), 1.0};
	});
}

void SkyDome(Canvas& c, uint32_t)
{
	// Pixel i of the top row is the colour of dome ring i, 5 degrees of elevation
	// apiece: a pale haze at the horizon (also the fog colour) deepening to the zenith.
	const Colour horizon = Rgb(206, 224, 232);
	const Colour high = Rgb(112, 150, 204);
	const Colour zenith = Rgb(48, 88, 164);
	const int rings = 15;
	c.PaintPixels([&](double x, double) {
		const double t = std::min(int(x), rings - 1) / double(rings - 1);
		if (t < 0.35) return Mix(horizon, high, SmoothStep(0.0, 1.0, t / 0.35));
		return Mix(high, zenith, std::pow((t - 0.35) / 0.65, 0.8));
	});
}

void Clouds(Canvas& c, uint32_t seed)
{
	// Drawn blended over the sky with mipmaps: clear texels keep the cloud colour so
	// that filtering never darkens the edges.
	const Colour top = Rgb(250, 250, 252);
	const Colour belly = Rgb(196, 202, 214);
	c.Paint([&](double u, double v) {
		const double wu = u + 0.08 * Noise::Fractal(seed, u, v, 3, 3);
		const double wv = v + 0.08 * Noise::Fractal(seed + 1, u, v, 3, 3);
		// The noise is periodic for any offset, so the warped image still tiles.
		const double density = Noise::Fractal(seed + 2, wu, wv, 3, 6);
		const double alpha = 0.9 * SmoothStep(-0.1, 0.5, density);
		Colour cloud = Mix(top, belly, SmoothStep(0.2, 0.9, density));
		cloud.a = alpha;
		return cloud;
	});
}

} // namespace Paint
