// Pointer icons and the rewind icon, drawn 1:1 (or smaller) over the picture without
// mipmaps. Every texel is opaque or clear, with a dark outline that keeps the icons
// visible on snow; clear texels carry the outline colour.

#include "tools/texturegen/canvas.h"
#include "tools/texturegen/painters.h"
#include "tools/texturegen/shapes.h"

#include <cmath>

namespace Paint {
namespace {

using namespace Shapes;

constexpr double OUTLINE = 1.25;

void Icon(Canvas& c, const Shape& body, const Colour& fill, const Colour& outline)
{
	c.PaintPixels([&](double x, double y) {
		const double d = body({x, y});
		if (d == 0.0) return fill;
		Colour edge = outline;
		edge.a = d <= OUTLINE ? 1.0 : 0.0;
		return edge;
	});
}

// The usual pointer with its tip at (x, y), pointing up and to the left.
Shape Arrow(double x, double y, double scale)
{
	const Point corners[] = {{0, 0}, {0, 15}, {3.5, 11.5}, {6.5, 17.5}, {9, 16.5}, {6, 10.5}, {11, 10.5}};
	std::vector<Point> points;
	for (const Point& p : corners) points.push_back({x + p.x * scale, y + p.y * scale});
	return Polygon(std::move(points));
}

const Colour WHITE = Rgb(255, 255, 255);
const Colour INK = Rgb(16, 18, 24);

} // namespace

void ListCursor(Canvas& c, uint32_t)
{
	// Beside the selected menu row, pointing at it, centred on the row.
	const double h = c.Height();
	Icon(c, Polygon({{2.5, 2.5}, {2.5, h - 2.5}, {c.Width() - 2.5, h * 0.5}}), Rgb(255, 176, 48), INK);
}

void ArrowCursor(Canvas& c, uint32_t)
{
	// Drawn centred on the pointer position, so the tip sits at the centre texel.
	Icon(c, Arrow(c.Width() / 2 + 0.5, c.Height() / 2 + 0.5, 0.85), WHITE, INK);
}

void MapCursor(Canvas& c, uint32_t)
{
	// Drawn with its top-left corner at the pointer: the tip is texel (0, 0).
	Icon(c, Arrow(0.5, 0.5, 1.0), Rgb(255, 214, 64), INK);
}

void CrossCursor(Canvas& c, uint32_t)
{
	// Centred on the pointer: four bars around a centre dot on texel (w/2, h/2).
	const double cx = c.Width() / 2 + 0.5, cy = c.Height() / 2 + 0.5;
	const double gap = 3.5, reach = 12.5, half = 0.5;
	auto bar = [](double x0, double y0, double x1, double y1) {
		return Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
	};
	Icon(c,
		Union({bar(cx - reach, cy - half, cx - gap, cy + half), bar(cx + gap, cy - half, cx + reach, cy + half),
			bar(cx - half, cy - reach, cx + half, cy - gap), bar(cx - half, cy + gap, cx + half, cy + reach),
			Disc({cx, cy}, 0.75)}),
		WHITE, INK);
}

void DropMarker(Canvas& c, uint32_t)
{
	// Centred on the drop point: a target ring with a dot on the centre texel.
	const Point centre{c.Width() / 2 + 0.5, c.Height() / 2 + 0.5};
	Icon(c, Union({Ring(centre, c.Width() * 0.3, 1.5), Disc(centre, 2.0)}), Rgb(236, 56, 40), INK);
}

void RewindIcon(Canvas& c, uint32_t)
{
	// A round badge with the two left-pointing triangles of "rewind".
	const double w = c.Width(), h = c.Height();
	const Point centre{w * 0.5, h * 0.5};
	const double r = w * 0.46;
	const Shape badge = Disc(centre, r);
	const Shape symbol = Union({Polygon({{w * 0.18, h * 0.5}, {w * 0.48, h * 0.27}, {w * 0.48, h * 0.73}}),
		Polygon({{w * 0.47, h * 0.5}, {w * 0.77, h * 0.27}, {w * 0.77, h * 0.73}})});
	const Colour face = Rgb(40, 84, 160);
	c.PaintPixels([&](double x, double y) {
		const Point p{x, y};
		if (symbol(p) == 0.0) return WHITE;
		const double d = badge(p);
		if (d == 0.0) return std::hypot(x - centre.x, y - centre.y) > r - 2.5 ? WHITE : face;
		Colour edge = INK;
		edge.a = d <= 1.5 ? 1.0 : 0.0;
		return edge;
	});
}

} // namespace Paint
