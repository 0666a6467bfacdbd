/*
 * Draws the ridden area as a picture. WriteOverview fits the area to a pixel size, shades and
 * tints the ground pixel by pixel on several threads, and then draws trees, runs, jumps, lifts and
 * solid objects one after another, later ones covering earlier ones. Canvas holds the pixels and
 * converts world metres to pixels, and at the end packs them for either image format.
 */
#include "overview.h"

#include "parallel.h"

#include "core/binaryreader.h"
#include "core/error.h"
#include "image/psdread.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace Mountain {

namespace {

// The longer side of the picture in pixels at most; MARGIN is in metres of ground around the
// ridden area.
constexpr int MAX_SIDE = 1400;
constexpr double MARGIN = 500;

struct Rgb {
	uint8_t r, g, b;
};

// Surface tints in type order.
constexpr Rgb TYPE_TINT[9] = {
	{150, 180, 150}, // forest floor
	{190, 220, 240}, // ice
	{225, 225, 215}, // granular
	{250, 250, 255}, // hardpack
	{238, 242, 250}, // powder
	{140, 130, 120}, // rock
	{190, 170, 130}, // sand
	{100, 100, 105}, // asphalt
	{90, 130, 190},  // water
};

// A pixel buffer over a rectangle of the world, Scale metres to a pixel. Positions passed to Disc
// and Line are world metres, while radii and widths are pixels, so marks keep their size at any
// scale.
class Canvas {
public:
	Canvas(int w, int h, const Rect& area, double scale) : W(w), H(h), Area(area), Scale(scale), Pixels(size_t(w) * h) {}

	void Set(int x, int y, Rgb c)
	{
		// Pixels off the canvas are dropped, so shapes may hang over the edge.
		if (x >= 0 && y >= 0 && x < W && y < H) Pixels[size_t(y) * W + x] = c;
	}
	void Disc(double wx, double wz, double radius, Rgb c)
	{
		const double cx = (wx - Area.X0) / Scale, cy = (wz - Area.Z0) / Scale;
		const int r = static_cast<int>(std::ceil(radius));
		for (int y = -r; y <= r; y++)
			for (int x = -r; x <= r; x++)
				if (x * x + y * y <= radius * radius + 0.5) Set(int(std::lround(cx)) + x, int(std::lround(cy)) + y, c);
	}
	void Line(double ax, double az, double bx, double bz, double width, Rgb c)
	{
		const double length = std::hypot(bx - ax, bz - az) / Scale;
		// Steps are at most one pixel apart, so the discs leave no gaps. At least one step avoids
		// dividing by zero when both ends coincide.
		const int steps = std::max(1, static_cast<int>(std::ceil(length)));
		for (int i = 0; i <= steps; i++) {
			const double t = double(i) / steps;
			Disc(ax + (bx - ax) * t, az + (bz - az) * t, width / 2, c);
		}
	}
	std::vector<uint32_t> Packed() const
	{
		std::vector<uint32_t> out(Pixels.size());
		for (size_t i = 0; i < Pixels.size(); i++)
			out[i] = Pixels[i].r | (Pixels[i].g << 8) | (Pixels[i].b << 16) | 0xFF000000u;
		return out;
	}
	std::vector<uint8_t> Ppm() const
	{
		char header[40];
		// Binary PPM is this short text header followed by three bytes a pixel, row after row.
		const int n = std::snprintf(header, sizeof header, "P6\n%d %d\n255\n", W, H);
		std::vector<uint8_t> out(header, header + n);
		for (const Rgb& p : Pixels) out.insert(out.end(), {p.r, p.g, p.b});
		return out;
	}

	const int W, H;

private:
	const Rect Area;
	const double Scale;
	std::vector<Rgb> Pixels;
};

// Picks orange for a run with jumps whatever its gradient, otherwise green below 12 degrees, blue
// below 20 and black from there on.
Rgb RunColour(double gradientDegrees, bool park)
{
	if (park) return {240, 130, 20};
	if (gradientDegrees < 12) return {30, 160, 60};
	if (gradientDegrees < 20) return {30, 80, 220};
	return {10, 10, 10};
}

bool EndsWith(const std::string& text, const char* suffix)
{
	const size_t n = std::char_traits<char>::length(suffix);
	return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

} // namespace

std::string WriteOverview(const std::string& path, const Description& d, const TerrainShape& shape,
	const SurfaceClassifier& surfaces, const MountainLayout& layout, const Rect& ridden)
{
	// The margin is cut off at the edges of the elevation model.
	Rect area{std::max(ridden.X0 - MARGIN, shape.MinX()), std::max(ridden.Z0 - MARGIN, shape.MinZ()),
		std::min(ridden.X1 + MARGIN, shape.MaxX()), std::min(ridden.Z1 + MARGIN, shape.MaxZ())};
	// The longer side decides the scale, which never goes below 1 m a pixel. An area of 4200 by
	// 2000 m gets 3 m a pixel and a picture of 1400 by 666.
	const double scale = std::max({(area.X1 - area.X0) / MAX_SIDE, (area.Z1 - area.Z0) / MAX_SIDE, 1.0});
	const int w = std::max(1, static_cast<int>((area.X1 - area.X0) / scale));
	const int h = std::max(1, static_cast<int>((area.Z1 - area.Z0) / scale));
	Canvas canvas(w, h, area, scale);

	// Hillshade: light from the north-west, 45 degrees up.
	const double lx = -0.5, ly = 0.7071, lz = -0.5;
	// Each chunk writes its own rows, so the threads never share a pixel. The marks drawn
	// afterwards overlap and are therefore drawn on one thread.
	ParallelFor(size_t(h), [&](size_t begin, size_t end) {
	for (int y = int(begin); y < int(end); y++) {
		const double z = area.Z0 + (y + 0.5) * scale;
		for (int x = 0; x < w; x++) {
			const double wx = area.X0 + (x + 0.5) * scale;
			// Slopes are taken across at least 2 m to each side, or a whole pixel when that is
			// more, so that detail finer than the picture adds less noise.
			const double e = std::max(scale, 2.0);
			const double gx = (shape.Height(wx + e, z) - shape.Height(wx - e, z)) / (2 * e);
			const double gz = (shape.Height(wx, z + e) - shape.Height(wx, z - e)) / (2 * e);
			const double n = std::sqrt(gx * gx + 1 + gz * gz);
			// The light direction times the surface normal (-gx, 1, -gz), divided by the normal's
			// length. Level ground gives 0.7071 and a shade of about 0.88; ground facing the light
			// reaches 1.1, hence the limit of 255 below.
			const double light = std::clamp((-gx * lx + ly - gz * lz) / n, 0.0, 1.0);
			const double shade = 0.35 + 0.75 * light;
			// A type above 8 takes the last tint instead of reading past the table.
			const Rgb tint = TYPE_TINT[std::min<int>(surfaces.Classify(wx, z, scale), 8)];
			canvas.Set(x, y, Rgb{uint8_t(std::min(255.0, tint.r * shade)), uint8_t(std::min(255.0, tint.g * shade)),
								 uint8_t(std::min(255.0, tint.b * shade))});
		}
	}
	});
	for (const LocationRecord& tree : layout.Trees) {
		const vec3 p = tree.WorldLocation();
		canvas.Disc(p.x, p.z, 0.8, Rgb{20, 80, 30});
	}
	for (size_t i = 0; i < d.Runs.size(); i++) {
		const Run& run = d.Runs[i];
		const vec3 start = layout.Starts[i].Location.WorldLocation();
		const vec3 finish = layout.Finishes[i].Location.WorldLocation();
		// The average angle over the ridden length: 300 m down over 1500 m is about 11.3 degrees,
		// so green. Start and finish are raised above the snow by the same amount, which cancels
		// out. A length below 1 m counts as 1.
		const double gradient = std::atan((start.y - finish.y) / std::max(1.0, layout.RunLength[i])) * 57.2958;
		const Rgb colour = RunColour(gradient, !run.Jumps.empty());
		const std::vector<Point>& line = layout.RunLines[i];
		for (size_t k = 1; k < line.size(); k++) {
			// Runs are drawn at a third of their true width but no thinner than 2 pixels: 40 m at
			// 3 m a pixel gives about 4.4.
			canvas.Line(line[k - 1].x, line[k - 1].z, line[k].x, line[k].z, std::max(2.0, run.Width / scale / 3), colour);
		}
		canvas.Disc(start.x, start.z, 5, Rgb{255, 255, 255});
		// The smaller disc leaves a white ring around the run's colour.
		canvas.Disc(start.x, start.z, 3, colour);
		canvas.Disc(finish.x, finish.z, 5, Rgb{220, 20, 20});
	}
	for (const JumpShape& jump : shape.Jumps()) {
		// The lip is drawn across the jump, half its width to each side at right angles to its
		// direction.
		canvas.Line(jump.Lip.x - jump.Direction.z * jump.Size.Width / 2, jump.Lip.z + jump.Direction.x * jump.Size.Width / 2,
			jump.Lip.x + jump.Direction.z * jump.Size.Width / 2, jump.Lip.z - jump.Direction.x * jump.Size.Width / 2, 2,
			Rgb{200, 0, 160});
	}
	vec3 previous;
	for (const LiftRecords::LiftRecord& lift : layout.Lifts) {
		const vec3 p = lift.Location.WorldLocation();
		// Records come as base, towers, top for each lift. A base starts a new cable, so no line
		// joins one lift's top to the next lift's base, and previous is set before it is used.
		if (lift.Type != LiftRecords::Kind::Base) canvas.Line(previous.x, previous.z, p.x, p.z, 1.5, Rgb{0, 0, 0});
		canvas.Disc(p.x, p.z, lift.Type == LiftRecords::Kind::Support ? 2 : 4, Rgb{0, 0, 0});
		previous = p;
	}
	for (const StaticObject& object : layout.Statics) {
		const vec3 p = object.Location.WorldLocation();
		// Start gates have solid index 0 and so stay off the map.
		if (object.Location.SolidIndex > 0) canvas.Disc(p.x, p.z, 4, Rgb{200, 30, 30});
	}

	std::vector<uint8_t> bytes;
	if (EndsWith(path, ".psd")) {
		const std::vector<uint32_t> pixels = canvas.Packed();
		bytes = PSDRead::Encode(pixels.data(), w, h, false, false);
	} else {
		bytes = canvas.Ppm();
	}
	WriteFileAtomically(path, bytes);
	char text[200];
	std::snprintf(text, sizeof text, "overview %dx%d px at %.1f m a pixel, x %.0f..%.0f, z %.0f..%.0f", w, h, scale,
		area.X0, area.X1, area.Z0, area.Z1);
	return text;
}

} // namespace Mountain
