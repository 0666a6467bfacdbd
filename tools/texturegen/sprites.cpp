// Sprites drawn blended and mipmapped in the 3-D view. Their border is fully clear so
// the quad never shows its edge, and clear texels keep the sprite's colour so that
// filtering never darkens the rim.

#include "tools/texturegen/canvas.h"
#include "tools/texturegen/noise.h"
#include "tools/texturegen/painters.h"
#include "tools/texturegen/shapes.h"

#include <cmath>

namespace Paint {
namespace {

constexpr double PI = 3.141592653589793;

// Fades alpha to 0 over the outermost pixel ring.
double BorderFade(const Canvas& c, double x, double y)
{
	const double edge = std::min(std::min(x, c.Width() - x), std::min(y, c.Height() - y));
	return SmoothStep(0.5, 1.5, edge);
}

} // namespace

void Snowflake(Canvas& c, uint32_t seed)
{
	using namespace Shapes;
	const Point centre{c.Width() * 0.5, c.Height() * 0.5};
	const double arm = c.Width() * 0.42;
	// One arm with two pairs of side branches, turned six times; the seed tilts it.
	std::vector<Shape> arms;
	const double tilt = Noise::Unit(seed, 0, 0) * PI / 3.0;
	for (int k = 0; k < 6; k++) {
		std::vector<Shape> parts;
		auto line = [&](Point a, Point b) {
			parts.push_back([=](Point p) { return SegmentDistance(p, a, b); });
		};
		const Point tip{centre.x + arm, centre.y};
		line(centre, tip);
		for (double along : {0.45, 0.72}) {
			const Point root{centre.x + arm * along, centre.y};
			const double length = arm * (0.95 - along) * 0.9;
			line(root, {root.x + length * 0.5, root.y - length * 0.866});
			line(root, {root.x + length * 0.5, root.y + length * 0.866});
		}
		arms.push_back(Rotated(Union(std::move(parts)), centre, tilt + k * PI / 3.0));
	}
	const Shape flake = Union(std::move(arms));
	const Colour ice = Rgb(242, 247, 255);
	c.PaintPixels([&](double x, double y) {
		Colour pixel = ice;
		const double d = flake({x, y});
		const double core = std::hypot(x - centre.x, y - centre.y) < 2.5 ? 1.0 : 0.0;
		pixel.a = std::max(core, 1.0 - SmoothStep(0.4, 1.4, d)) * BorderFade(c, x, y);
		return pixel;
	});
}

void SnowParticle(Canvas& c, uint32_t seed)
{
	// A puff of spray: a soft lumpy disc.
	const double cx = c.Width() * 0.5, cy = c.Height() * 0.5;
	const double radius = c.Width() * 0.32;
	const Colour snow = Rgb(246, 249, 255);
	c.PaintPixels([&](double x, double y) {
		const double r = std::hypot(x - cx, y - cy) / radius;
		const double lumps = 0.25 * Noise::Fractal(seed, x / c.Width(), y / c.Height(), 3, 3);
		Colour pixel = snow;
		pixel.a = 0.85 * std::exp(-2.2 * r * r) * (1.0 + lumps) * BorderFade(c, x, y);
		pixel.a = Clamp01(pixel.a - 0.03 * SmoothStep(0.9, 1.4, r));
		return pixel;
	});
}

} // namespace Paint
