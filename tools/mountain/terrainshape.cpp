/*
 * Gives the mountain's height at any world point. The constructor crops and centres the elevation
 * samples, derives from them a smoothed copy and a map of local roughness, and prepares the noise
 * octaves and jump shapes; the other methods only read these. Height stacks the layers in a fixed
 * order: land form, smoothing on groomed runs, noise scaled by roughness, then jumps. HeightUnits
 * rounds that sum to the stored 1/16 m.
 */
#include "terrainshape.h"

#include "core/error.h"

#include <algorithm>
#include <cmath>

namespace Mountain {

namespace {

constexpr double SKIRT = 2000;      // metres over which the land outside the model falls to the base
constexpr double GROOM_FADE = 10;   // metres beside a groomed run where smoothing fades out
constexpr double JUMP_EDGE = 3;     // metres of a jump's side slope

uint32_t Hash(int32_t x, int32_t z, uint32_t seed)
{
	uint32_t h = seed * 0x9E3779B9u ^ uint32_t(x) * 0x85EBCA6Bu ^ uint32_t(z) * 0xC2B2AE35u;
	h ^= h >> 16;
	h *= 0x7FEB352Du;
	h ^= h >> 15;
	h *= 0x846CA68Bu;
	h ^= h >> 16;
	return h;
}

// Lattice value in -1 .. 1.
double LatticeValue(int32_t x, int32_t z, uint32_t seed)
{
	return Hash(x, z, seed) * (2.0 / 4294967295.0) - 1.0;
}

double ValueNoise(double x, double z, uint32_t seed)
{
	const double fx = std::floor(x), fz = std::floor(z);
	const int32_t ix = static_cast<int32_t>(fx), iz = static_cast<int32_t>(fz);
	// The curve is flat at both ends, so the noise shows no creases along lattice lines; 0.25
	// becomes about 0.104 and 0.5 stays 0.5.
	auto fade = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
	const double u = fade(x - fx), v = fade(z - fz);
	const double a = LatticeValue(ix, iz, seed), b = LatticeValue(ix + 1, iz, seed);
	const double c = LatticeValue(ix, iz + 1, seed), d = LatticeValue(ix + 1, iz + 1, seed);
	return (a + (b - a) * u) + ((c + (d - c) * u) - (a + (b - a) * u)) * v;
}

double CubicWeight(double t, int k)
{
	// Catmull-Rom weights of the four taps at offsets -1, 0, 1, 2.
	const double t2 = t * t, t3 = t2 * t;
	// The weights sum to 1, and at t = 0 only the tap at offset 0 counts, so the surface passes
	// through the samples. The outer weights can be negative (-0.0625 at t = 0.5), so a result may
	// lie outside the range of its samples.
	switch (k) {
	case 0: return 0.5 * (-t3 + 2 * t2 - t);
	case 1: return 0.5 * (3 * t3 - 5 * t2 + 2);
	case 2: return 0.5 * (-3 * t3 + 4 * t2 + t);
	default: return 0.5 * (t3 - t2);
	}
}

std::vector<float> Blur(const std::vector<float>& grid, int width, int rows, int radius)
{
	// Separable box blur applied twice: close enough to a Gaussian.
	std::vector<float> a = grid, b(grid.size());
	// Each pass goes along rows from a to b, then along columns back into a. Along one axis a
	// spike of 9 with radius 1 becomes 3 3 3, then 1 2 3 2 1. Edge samples repeat, so the borders
	// do not sink.
	for (int pass = 0; pass < 2; pass++) {
		for (int r = 0; r < rows; r++)
			for (int c = 0; c < width; c++) {
				double sum = 0;
				for (int k = -radius; k <= radius; k++) sum += a[size_t(r) * width + std::clamp(c + k, 0, width - 1)];
				b[size_t(r) * width + c] = float(sum / (2 * radius + 1));
			}
		for (int r = 0; r < rows; r++)
			for (int c = 0; c < width; c++) {
				double sum = 0;
				for (int k = -radius; k <= radius; k++) sum += b[size_t(std::clamp(r + k, 0, rows - 1)) * width + c];
				a[size_t(r) * width + c] = float(sum / (2 * radius + 1));
			}
	}
	return a;
}

} // namespace

TerrainShape::TerrainShape(const Description& description, const ElevationModel& model, const CorridorIndex& runs)
	: Desc(description), Runs(runs), Cell(model.CellSize)
{
	const ElevationSource& e = description.Elevation;
	// The crop in whole samples.
	int c0 = 0, r0 = 0, c1 = model.Width, r1 = model.Height;
	// Without a positive x extent the whole model is used. The crop widens to whole samples: with
	// 30 m cells, 100 to 200 m takes samples 3 to 6, which cover 90 to 210 m.
	if (e.AreaX1 > e.AreaX0) {
		c0 = std::clamp(static_cast<int>(std::floor(e.AreaX0 / Cell)), 0, model.Width);
		r0 = std::clamp(static_cast<int>(std::floor(e.AreaZ0 / Cell)), 0, model.Height);
		c1 = std::clamp(static_cast<int>(std::ceil(e.AreaX1 / Cell)), 0, model.Width);
		r1 = std::clamp(static_cast<int>(std::ceil(e.AreaZ1 / Cell)), 0, model.Height);
		if (c1 - c0 < 2 || r1 - r0 < 2) {
			throw Error::Format("%.100s: elevation.area: holds fewer than 2 x 2 samples of the model", Desc.File.c_str());
		}
	}
	Width = c1 - c0;
	Rows = r1 - r0;
	const double extentX = Width * Cell, extentZ = Rows * Cell;
	if (extentX > 60000 || extentZ > 60000) {
		throw Error::Format("%.100s: elevation: the model spans %.0f x %.0f m, more than the 60 km the world square holds",
			Desc.File.c_str(), extentX, extentZ);
	}
	// The centre in model metres becomes the world origin.
	const double centreX = e.HasCentre ? e.Centre.x : (c0 + c1) * Cell / 2;
	// Measured from the corner of the uncropped model. For the crop from 90 to 210 m the default
	// centre is 150, which puts the world edges at -60 and 60.
	const double centreZ = e.HasCentre ? e.Centre.z : (r0 + r1) * Cell / 2;
	WorldX0 = c0 * Cell - centreX;
	WorldZ0 = r0 * Cell - centreZ;
	WorldX1 = WorldX0 + extentX;
	WorldZ1 = WorldZ0 + extentZ;
	if (WorldX0 < -32000 || WorldZ0 < -32000 || WorldX1 > 32000 || WorldZ1 > 32000) {
		throw Error::Format("%.100s: elevation.centre: places the model outside the world square", Desc.File.c_str());
	}

	Land.resize(size_t(Width) * Rows);
	float lowest = 1e30f, highest = -1e30f;
	for (int r = 0; r < Rows; r++)
		for (int c = 0; c < Width; c++) {
			const float h = model.At(c0 + c, r0 + r);
			Land[size_t(r) * Width + c] = h;
			lowest = std::min(lowest, h);
			highest = std::max(highest, h);
		}
	// Brings the lowest cropped sample to BaseHeight. Land and Smooth keep the model's own
	// heights, so whoever samples them must add Offset; Relief holds differences and needs none.
	Offset = description.BaseHeight - lowest;
	// 4000 m is 64000 units of 1/16 m, which leaves about 96 m below the 16-bit limit for noise
	// and jumps.
	if (highest + Offset > 4000) {
		throw Error::Format("%.100s: base_height: the summit would stand at %.0f m, above the 4000 m the terrain holds",
			Desc.File.c_str(), highest + Offset);
	}
	Smooth = Blur(Land, Width, Rows, 1);
	std::vector<float> residual(Land.size());
	// Relief becomes the root mean square distance of the land from its smoothed copy: squares
	// here, averaged by the blur, then the root.
	for (size_t i = 0; i < Land.size(); i++) residual[i] = (Land[i] - Smooth[i]) * (Land[i] - Smooth[i]);
	Relief = Blur(residual, Width, Rows, 2);
	for (float& v : Relief) v = std::sqrt(v);

	// Octaves from half the model's cell down to the finest wavelength; amplitude
	// falls with wavelength as in natural terrain (about wavelength^0.8), scaled so
	// the sum's spread is the description's amplitude.
	double total = 0;
	// A 30 m cell and a finest wavelength of 4 give octaves of 15 and 7.5 m; cells above 64 m
	// start at 32. The small margin keeps an octave that equals the finest wavelength. When none
	// fits, the lists stay empty and Detail returns 0.
	for (double w = std::min(Cell, 64.0) / 2; w >= Desc.Detail.FinestWavelength - 1e-9; w /= 2) {
		OctaveWavelength.push_back(w);
		OctaveAmplitude.push_back(std::pow(w, 0.8));
		total += OctaveAmplitude.back() * OctaveAmplitude.back();
	}
	if (total > 0)
		for (double& a : OctaveAmplitude) a /= std::sqrt(total / 3); // value noise spreads about 1/sqrt(3)

	for (size_t ri = 0; ri < Desc.Runs.size(); ri++) {
		// Corridors are indexed like the description's runs, so both must keep the same order.
		const Polyline& line = Runs.Corridors()[ri].Line;
		for (const Jump& jump : Desc.Runs[ri].Jumps) {
			// The ramp must begin on the run and 20 m must remain after the lip: an 8 m ramp on a
			// 500 m run may have its lip from 8 to 480 m.
			if (jump.At < jump.Length || jump.At > line.Length() - 20) {
				throw Error::Format("%.100s: %.40s.jumps: a jump at %.0f m does not fit the run's %.0f m",
					Desc.File.c_str(), Desc.Runs[ri].Item.c_str(), jump.At, line.Length());
			}
			JumpShape shape;
			shape.Lip = line.At(jump.At, &shape.Direction);
			shape.Size = jump;
			JumpShapes.push_back(shape);
		}
	}
}

bool TerrainShape::InsideModel(double x, double z) const
{
	return x >= WorldX0 && x <= WorldX1 && z >= WorldZ0 && z <= WorldZ1;
}

// Bicubic reading of a sample grid at a world point. Points outside the model read the repeated
// edge samples, which LandHeight relies on for the skirt.
double TerrainShape::Sample(const std::vector<float>& grid, double x, double z) const
{
	// Sample centres sit half a cell in from the model's edge.
	const double gx = (x - WorldX0) / Cell - 0.5;
	const double gz = (z - WorldZ0) / Cell - 0.5;
	const double fx = std::floor(gx), fz = std::floor(gz);
	const int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
	double wx[4], wz[4];
	for (int k = 0; k < 4; k++) {
		wx[k] = CubicWeight(gx - fx, k);
		wz[k] = CubicWeight(gz - fz, k);
	}
	const float* data = grid.data();
	double sum = 0;
	// Direct indexing needs all four taps, ix - 1 to ix + 2, inside the grid on both axes.
	if (ix >= 1 && iz >= 1 && ix + 2 < Width && iz + 2 < Rows) {
		const float* row = data + size_t(iz - 1) * Width + (ix - 1);
		for (int j = 0; j < 4; j++, row += Width) {
			sum += wz[j] * (wx[0] * row[0] + wx[1] * row[1] + wx[2] * row[2] + wx[3] * row[3]);
		}
		return sum;
	}
	// Near the edge the edge samples repeat.
	int columns[4];
	for (int i = 0; i < 4; i++) columns[i] = std::clamp(ix - 1 + i, 0, Width - 1);
	for (int j = 0; j < 4; j++) {
		const float* row = data + size_t(std::clamp(iz - 1 + j, 0, Rows - 1)) * Width;
		sum += wz[j] * (wx[0] * row[columns[0]] + wx[1] * row[columns[1]] + wx[2] * row[columns[2]] +
						   wx[3] * row[columns[3]]);
	}
	return sum;
}

double TerrainShape::LandHeight(double x, double z) const
{
	const double inside = Sample(Land, x, z) + Offset;
	if (InsideModel(x, z)) return inside;
	// Beyond the edge: the edge's height falling smoothly to the base height.
	const double dx = std::max({WorldX0 - x, x - WorldX1, 0.0});
	const double dz = std::max({WorldZ0 - z, z - WorldZ1, 0.0});
	// t is 0 at the edge, so the skirt joins the model without a step, and reaches 1 at SKIRT
	// metres, where only the base height is left.
	const double t = SmoothStep(0, SKIRT, std::hypot(dx, dz));
	return inside + (Desc.BaseHeight - inside) * t;
}

double TerrainShape::Roughness(double x, double z) const
{
	// Relief is never negative, but the cubic weights can undershoot between samples.
	return InsideModel(x, z) ? std::max(0.0, Sample(Relief, x, z)) : 0.0;
}

double TerrainShape::Detail(double x, double z) const
{
	double sum = 0;
	for (size_t k = 0; k < OctaveWavelength.size(); k++) {
		// A different seed per octave keeps the layers from repeating one lattice pattern at
		// several scales.
		sum += OctaveAmplitude[k] * ValueNoise(x / OctaveWavelength[k], z / OctaveWavelength[k], Desc.Detail.Seed + 101 * k);
	}
	return sum;
}

double TerrainShape::JumpBump(double x, double z) const
{
	double bump = 0;
	for (const JumpShape& j : JumpShapes) {
		const double px = x - j.Lip.x, pz = z - j.Lip.z;
		const double s = px * j.Direction.x + pz * j.Direction.z;   // along the run, 0 at the lip
		// Sideways distance from the run's line. Like s, it is in metres only if Direction has
		// unit length.
		const double d = std::fabs(px * j.Direction.z - pz * j.Direction.x);
		const double H = j.Size.Height, L = j.Size.Length;
		const double halfWidth = j.Size.Width / 2;
		// The cut at 2 * H + 2 is where the back side reaches 0, so it leaves no step. For H = 2
		// and L = 8 the ramp is 0.5 m high at s = -4, and the back side ends at s = 6.
		if (s < -L || s > 2 * H + 2 || d > halfWidth + JUMP_EDGE) continue;
		double profile;
		if (s <= 0) {
			const double t = (s + L) / L;
			profile = H * t * t; // a ramp that steepens to the lip
		} else if (s <= 1) {
			profile = H; // a short table at the lip
		} else {
			profile = H * std::max(0.0, 1 - (s - 1) / (2 * H + 1)); // a steep back side
		}
		// Overlapping jumps take the higher one and do not add up.
		bump = std::max(bump, profile * (1 - SmoothStep(halfWidth, halfWidth + JUMP_EDGE, d)));
	}
	return bump;
}

double TerrainShape::Height(double x, double z) const
{
	double h = LandHeight(x, z);
	const double groom = Runs.GroomFactor(x, z, GROOM_FADE);
	if (groom > 0) {
		// Smooth has no skirt, so outside the model h stands in for it and grooming changes
		// nothing there.
		const double smooth = (InsideModel(x, z) ? Sample(Smooth, x, z) + Offset : h);
		h += (smooth - h) * groom * Desc.Detail.RunSmoothing;
	}
	if (Desc.Detail.Amplitude > 0 && groom < 1) {
		// The clamp leaves a tenth of the noise on even ground and at most doubles it on broken
		// ground. Relief 0.3 with reference 0.6 gives 0.5; with amplitude 0.4 and groom 0.5 the
		// noise is multiplied by 0.1.
		const double roughness = std::clamp(Roughness(x, z) / Desc.Detail.RoughnessReference, 0.1, 2.0);
		h += Detail(x, z) * Desc.Detail.Amplitude * roughness * (1 - groom);
	}
	// Added last, so that the smoothing of a groomed run does not flatten its jumps.
	if (!JumpShapes.empty()) h += JumpBump(x, z);
	return h;
}

uint16_t TerrainShape::HeightUnits(double x, double z) const
{
	const double units = std::round(Height(x, z) * 16);
	// The clamp must come before the cast, since converting a double outside the range of uint16_t
	// is undefined. 100.03 m is 1600.48 units and is stored as 1600.
	return static_cast<uint16_t>(std::clamp(units, 0.0, 65535.0));
}

} // namespace Mountain
