// The rider figure: eleven part meshes, each modelled in its frame of
// boarder/figureframes.h, with two textures: the board's graphic and one atlas of
// clothing (jacket, trousers, gloves, helmet and goggles, boots and bindings).

#include "tools/modelgen/assets.h"

#include "boarder/figureframes.h"
#include "tools/modelgen/meshbuilder.h"
#include "tools/modelgen/shading.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ModelGen {
namespace {

using namespace FigureFrames;
using Shading::Band;
using Shading::Grain;
using Shading::Lit;

const Colour JACKET = Rgb(214, 70, 38);
const Colour JACKET_DARK = Rgb(44, 50, 60);
const Colour STRIPE = Rgb(240, 196, 40);
const Colour TROUSERS = Rgb(36, 54, 96);
const Colour TROUSERS_DARK = Rgb(24, 34, 62);
const Colour GLOVE = Rgb(26, 26, 30);
const Colour HELMET = Rgb(236, 238, 240);
const Colour HELMET_STRIPE = Rgb(30, 32, 36);
const Colour LENS_TOP = Rgb(250, 170, 40);
const Colour LENS_BOTTOM = Rgb(200, 60, 30);
const Colour SKIN = Rgb(222, 168, 130);
const Colour BOOT = Rgb(58, 52, 48);
const Colour BINDING = Rgb(22, 22, 24);
const Colour STRAP = Rgb(196, 30, 40);

// The outward normal of a tube at s around it whose radius changes by slope per
// metre along its axis (the axis being y).
vec3 TubeNormal(double s, double slope = 0.0)
{
	vec3 n = TubeDirection(s);
	n.y = float(-slope);
	n.normalize();
	return n;
}

// How far s is from the tube's front (0) or side (s = 0.25 is +x).
double FromFront(double s)
{
	return std::fabs(s - 0.5);
}

struct RiderTexture {
	Atlas atlas{"figure/rider.psd", 256, 256};
	Region torso, thigh[2], shin[2], seat, head, upperArm[2], lowerArm[2], glove, boot, shaft, binding, strap;
};

Colour Jacket(double s, double t, uint32_t seed)
{
	return Grain(JACKET, seed, s, t, 8, 0.04);
}

Colour Trousers(double s, double t, uint32_t seed)
{
	return Grain(TROUSERS, seed, s, t, 8, 0.05);
}

// The stripe down the outer side of a sleeve or trouser leg.
double OuterStripe(double s, int side, double halfWidth)
{
	const double outer = side == 0 ? 0.25 : 0.75;
	return Band(s, outer - halfWidth, outer + halfWidth, 0.008);
}

void PaintRider(RiderTexture& r)
{
	Atlas& a = r.atlas;
	// Torso tube from the jacket hem (t = 1) to the collar (t = 0); the shoulders
	// are dark, with a zip down the front and a band across the chest.
	r.torso = a.Add(128, 64, [](double s, double t) {
		const double y = 0.42 - t * 0.78; // torso frame height
		Colour c = Jacket(s, t, 11);
		c = Mix(c, JACKET_DARK, SmoothStep(0.2, 0.24, y));               // yoke
		c = Mix(c, STRIPE, Band(y, 0.09, 0.13));                          // chest band
		c = Mix(c, JACKET_DARK, Band(y, -0.37, -0.31));                 // hem
		c = Mix(c, Scaled(JACKET, 0.7), Band(FromFront(s), 0.08, 0.16) * Band(y, -0.24, -0.12)); // pockets
		c = Mix(c, Rgb(20, 20, 22), Band(FromFront(s), 0.0, 0.006, 0.003) * (1 - SmoothStep(0.34, 0.36, y))); // zip
		c = Mix(c, JACKET_DARK, SmoothStep(0.36, 0.38, y));              // collar
		return Lit(c, TubeNormal(s, y > 0.28 ? 1.6 : y < -0.3 ? -0.3 : 0.0));
	});
	for (int side = 0; side < 2; side++) {
		r.thigh[side] = a.Add(32, 64, [side](double s, double t) {
			Colour c = Trousers(s, t, 21 + side);
			c = Mix(c, STRIPE, OuterStripe(s, side, 0.02));
			c = Mix(c, Scaled(TROUSERS, 0.75), Band(FromFront(s), 0, 0.12) * Band(t, 0.78, 0.95)); // knee seam
			return Lit(c, TubeNormal(s, -0.1));
		});
	}
	for (int side = 0; side < 2; side++) {
		r.shin[side] = a.Add(32, 64, [side](double s, double t) {
			Colour c = Trousers(s, t, 31 + side);
			c = Mix(c, STRIPE, OuterStripe(s, side, 0.02));
			c = Mix(c, TROUSERS_DARK, Band(FromFront(s), 0, 0.17) * Band(t, 0.02, 0.3)); // knee pad
			c = Mix(c, TROUSERS_DARK, SmoothStep(0.9, 0.94, t));                         // hem
			return Lit(c, TubeNormal(s, 0.05));
		});
	}
	r.seat = a.Add(64, 32, [](double s, double t) {
		Colour c = Trousers(s, t, 41);
		c = Mix(c, TROUSERS_DARK, Band(t, 0.0, 0.18)); // waistband
		return Lit(c, TubeNormal(s, (t - 0.5) * 0.8));
	});
	// Head tube from the top of the helmet (t = 0) to the neck (t = 1).
	r.head = a.Add(128, 64, [](double s, double t) {
		const double y = 0.705 - t * 0.305; // torso frame height
		const double front = FromFront(s);
		Colour c = Mix(Rgb(30, 30, 34), SKIN, Band(y, 0.455, 0.54) * (1 - SmoothStep(0.16, 0.2, front)));
		c = Mix(c, Rgb(40, 40, 46), SmoothStep(0.455, 0.44, y));          // neck gaiter
		// The helmet's rim runs above the goggles in front and down over the ears and
		// the back of the head.
		const double rim = 0.57 - 0.085 * SmoothStep(0.14, 0.34, front);
		const double helmet = SmoothStep(rim - 0.004, rim + 0.004, y);
		c = Mix(c, HELMET, helmet);
		c = Mix(c, HELMET_STRIPE, helmet * Band(s, 0.47, 0.53, 0.006) * SmoothStep(0.6, 0.62, y));
		c = Mix(c, HELMET_STRIPE, helmet * (Band(s, 0.97, 1.03, 0.006) + Band(s, -0.03, 0.03, 0.006)));
		// Goggles: a black frame round the lens in front, a narrower strap behind.
		const double strapHalf = 0.027 - 0.013 * SmoothStep(0.2, 0.26, front);
		c = Mix(c, Rgb(16, 16, 18), Band(y, 0.542 - strapHalf, 0.542 + strapHalf, 0.004));
		const double lens = Band(y, 0.522, 0.563, 0.003) * (1 - SmoothStep(0.2, 0.215, front));
		const Colour glass = Mix(LENS_TOP, LENS_BOTTOM, Clamp01((0.563 - y) / 0.041));
		c = Mix(c, glass, lens);
		const double slope = y > 0.6 ? 2.5 * (y - 0.6) / 0.1 : y < 0.44 ? -0.6 : 0.0;
		Colour lit = Lit(c, TubeNormal(s, slope));
		// A highlight on the lens.
		return Mix(lit, Rgb(255, 250, 230), lens * 0.5 * Band(s, 0.38, 0.46, 0.02) * Band(y, 0.545, 0.56, 0.004));
	});
	for (int side = 0; side < 2; side++) {
		r.upperArm[side] = a.Add(16, 32, [side](double s, double t) {
			Colour c = Mix(Jacket(s, t, 51 + side), JACKET_DARK, SmoothStep(0.35, 0.3, t)); // dark shoulder
			c = Mix(c, STRIPE, OuterStripe(s, side, 0.03) * SmoothStep(0.3, 0.35, t));
			return Lit(c, TubeNormal(s, t < 0.3 ? 1.0 : 0.0));
		});
	}
	for (int side = 0; side < 2; side++) {
		r.lowerArm[side] = a.Add(16, 32, [side](double s, double t) {
			Colour c = Jacket(s, t, 61 + side);
			c = Mix(c, STRIPE, OuterStripe(s, side, 0.03));
			c = Mix(c, JACKET_DARK, SmoothStep(0.86, 0.9, t)); // cuff
			return Lit(c, TubeNormal(s));
		});
	}
	r.glove = a.Add(16, 32, [](double s, double t) {
		Colour c = Grain(GLOVE, 71, s, t, 4, 0.1);
		c = Mix(c, Rgb(80, 82, 88), Band(t, 0.05, 0.16)); // grey cuff strap
		return Lit(c, TubeNormal(s, t > 0.7 ? -1.0 : 0.0));
	});
	// The boot tube's z axis is up, so s = 0.5 is the top of the foot.
	r.boot = a.Add(64, 32, [](double s, double t) {
		Colour c = Grain(BOOT, 81, s, t, 6, 0.06);
		c = Mix(c, Rgb(20, 20, 20), 1 - SmoothStep(0.12, 0.16, std::min(s, 1 - s))); // sole
		c = Mix(c, Rgb(200, 200, 196), Band(FromFront(s), 0.0, 0.012, 0.004) * Band(t, 0.3, 0.75)); // laces
		const vec3 d = TubeDirection(s);
		return Lit(c, vec3(d.x, d.z, 0.3f));
	});
	r.shaft = a.Add(32, 32, [](double s, double t) {
		Colour c = Grain(BOOT, 82, s, t, 6, 0.06);
		c = Mix(c, Rgb(70, 60, 50), Band(t, 0.0, 0.15)); // padded collar
		return Lit(c, TubeNormal(s));
	});
	r.binding = a.Add(16, 16, [](double s, double t) { return Grain(Scaled(BINDING, 1.4 - 0.5 * t), 91, s, t, 4, 0.1); });
	r.strap = a.Add(16, 16, [](double s, double t) {
		const Colour c = Mix(STRAP, Rgb(30, 30, 30), Band(t, 0.0, 0.12) + Band(t, 0.88, 1.0));
		return Lit(c, TubeNormal(s));
	});
}

// ---- the board ----

constexpr float HALF_LENGTH = 0.5f * BOARD_LENGTH;
constexpr float WIDEST_AT = 0.4f * BOARD_LENGTH; // the tip contact point, from the centre
constexpr float THICKNESS = 0.012f;

// Half the board's width at x along it: a sidecut from the waist to the contact
// points, then the tips narrowing into a rounded end.
float HalfWidth(float x)
{
	const float ax = std::fabs(x);
	const float waist = 0.5f * BOARD_WAIST_WIDTH, widest = 0.5f * BOARD_WIDTH;
	if (ax <= WIDEST_AT) {
		const float q = ax / WIDEST_AT;
		return waist + (widest - waist) * q * q;
	}
	const float q = (ax - WIDEST_AT) / (HALF_LENGTH - WIDEST_AT);
	const float w = widest - (widest - 0.5f * BOARD_TIP_WIDTH) * q * q;
	// Round the last 45 mm.
	constexpr float ROUND = 0.045f;
	const float intoRound = ax - (HALF_LENGTH - ROUND);
	if (intoRound <= 0) return w;
	return w * std::sqrt(std::max(0.0f, 1.0f - (intoRound / ROUND) * (intoRound / ROUND)));
}

// The tips' rise above the base plane.
float Rise(float x)
{
	const float start = 0.57f;
	const float ax = std::fabs(x);
	if (ax <= start) return 0;
	const float q = (ax - start) / (HALF_LENGTH - start);
	return 0.08f * q * q;
}

void BoardTexture(Atlas& board, Region* top, Region* base, Region* edge)
{
	// Top sheet: s from the tail (-x) to the nose (+x), t from the heel edge (-z) to
	// the toe edge. A night-blue to violet field with a white range of peaks, a sun
	// and two bands at each tip.
	*top = board.Add(256, 64, [](double s, double t) {
		const double x = (s - 0.5) * BOARD_LENGTH, z = (t - 0.5) * BOARD_WIDTH;
		Colour c = Mix(Rgb(28, 40, 120), Rgb(120, 40, 140), s);
		c = Grain(c, 101, s, t, 16, 0.03);
		// The peaks: a jagged ridge across the board, white above the snow line.
		const double ridge = 0.04 * std::fabs(std::sin(x * 9.0)) + 0.025 * std::fabs(std::sin(x * 23.0 + 1.0)) - 0.07;
		const double range = SmoothStep(ridge + 0.004, ridge - 0.004, z) * Band(x, -0.55, 0.55, 0.02);
		c = Mix(c, Rgb(236, 240, 250), range);
		c = Mix(c, Rgb(160, 180, 220), range * SmoothStep(-0.09, -0.12, z));
		// The sun above the peaks.
		const double sun = std::hypot(x - 0.2, z - 0.06);
		c = Mix(c, Rgb(255, 200, 60), SmoothStep(0.055, 0.05, sun));
		// Tip bands.
		c = Mix(c, Rgb(250, 210, 40), Band(std::fabs(x), 0.64, 0.67, 0.004));
		c = Mix(c, Rgb(240, 240, 240), Band(std::fabs(x), 0.69, 0.71, 0.004));
		c = Mix(c, Rgb(20, 20, 26), SmoothStep(0.74, 0.75, std::fabs(x)));
		return Scaled(c, 0.95);
	});
	// Base: yellow with black bars.
	*base = board.Add(256, 48, [](double s, double t) {
		const double x = (s - 0.5) * BOARD_LENGTH;
		Colour c = Rgb(240, 200, 30);
		c = Mix(c, Rgb(20, 20, 20), Band(std::fabs(x), 0.1, 0.14, 0.003) + Band(std::fabs(x), 0.2, 0.22, 0.003));
		c = Mix(c, Rgb(20, 20, 20), Band(t, 0.45, 0.55, 0.01) * Band(std::fabs(x), 0.3, 0.6, 0.005));
		return Scaled(c, 0.55);
	});
	*edge = board.Add(256, 16, [](double, double t) { return Mix(Rgb(60, 60, 66), Rgb(170, 172, 176), SmoothStep(0.5, 0.7, t)); });
}

std::vector<float> BoardStations()
{
	std::vector<float> xs;
	constexpr int TIP_STEPS = 12, MIDDLE_STEPS = 20;
	for (int i = 0; i <= TIP_STEPS; i++) {
		// Denser towards the very end, where the outline rounds off.
		const double q = double(i) / TIP_STEPS;
		xs.push_back(float(-HALF_LENGTH + (HALF_LENGTH - WIDEST_AT) * (1 - std::cos(q * M_PI * 0.5))));
	}
	for (int i = 1; i < MIDDLE_STEPS; i++) xs.push_back(-WIDEST_AT + 2 * WIDEST_AT * i / MIDDLE_STEPS);
	for (int i = TIP_STEPS; i >= 0; i--) xs.push_back(-xs[size_t(i)]);
	return xs;
}

VMMBlock BoardBlock(const Atlas& atlas, const Region& top, const Region& base, const Region& edge)
{
	MeshBuilder mesh(atlas);
	const std::vector<float> xs = BoardStations();
	auto s = [](float x) { return (x + HALF_LENGTH) / BOARD_LENGTH; };
	auto t = [](float z) { return (z + 0.5f * BOARD_WIDTH) / BOARD_WIDTH; };
	for (size_t k = 0; k + 1 < xs.size(); k++) {
		const float xa = xs[k], xb = xs[k + 1];
		const float wa = HalfWidth(xa), wb = HalfWidth(xb), ha = Rise(xa), hb = Rise(xb);
		const vec3 topA0(xa, ha + THICKNESS, -wa), topA1(xa, ha + THICKNESS, wa);
		const vec3 topB0(xb, hb + THICKNESS, -wb), topB1(xb, hb + THICKNESS, wb);
		const vec3 baseA0(xa, ha, -wa), baseA1(xa, ha, wa), baseB0(xb, hb, -wb), baseB1(xb, hb, wb);
		mesh.Quad({topA0, atlas.UV(top, s(xa), t(-wa))}, {topA1, atlas.UV(top, s(xa), t(wa))},
			{topB1, atlas.UV(top, s(xb), t(wb))}, {topB0, atlas.UV(top, s(xb), t(-wb))});
		mesh.Quad({baseA0, atlas.UV(base, s(xa), t(-wa))}, {baseB0, atlas.UV(base, s(xb), t(-wb))},
			{baseB1, atlas.UV(base, s(xb), t(wb))}, {baseA1, atlas.UV(base, s(xa), t(wa))});
		for (const auto& [a0, b0, a1, b1] : {std::array<vec3, 4>{baseA0, baseB0, topA0, topB0}, std::array<vec3, 4>{baseA1, baseB1, topA1, topB1}}) {
			mesh.Quad({a0, atlas.UV(edge, s(xa), 0)}, {b0, atlas.UV(edge, s(xb), 0)}, {b1, atlas.UV(edge, s(xb), 1)},
				{a1, atlas.UV(edge, s(xa), 1)});
		}
	}
	return mesh.Block();
}

// ---- boots and bindings, in the board frame ----

constexpr float SOLE = THICKNESS + 0.018f; // on the binding's base plate

void Foot(MeshBuilder& mesh, const RiderTexture& r, int foot)
{
	const vec3 f = FootDirection(foot);
	const vec3 side = f.cross(YAxis);
	const vec3 centre = FootCentre(foot);
	const vec3 ground(centre.x, 0, centre.z);
	// Along the foot: {distance from the centre, half width, half height}; the sole
	// stays flat on the plate.
	const std::vector<std::array<float, 3>> foot_rows = {
		{-0.17f, 0.04f, 0.05f}, {-0.158f, 0.06f, 0.075f}, {-0.11f, 0.066f, 0.08f}, {-0.04f, 0.066f, 0.066f},
		{0.03f, 0.065f, 0.052f}, {0.095f, 0.061f, 0.045f}, {0.135f, 0.052f, 0.038f}, {0.155f, 0.032f, 0.026f},
		{0.162f, 0.0f, 0.0f},
	};
	std::vector<Section> sections;
	for (size_t i = 0; i < foot_rows.size(); i++) {
		Section s;
		const float height = std::max(foot_rows[i][2], 0.02f);
		s.Centre = ground + f * foot_rows[i][0] + YAxis * (SOLE + height);
		s.RadiusX = foot_rows[i][1];
		s.RadiusZ = foot_rows[i][2];
		s.XAxis = side;
		s.ZAxis = YAxis;
		s.T = double(i) / (foot_rows.size() - 1);
		sections.push_back(s);
	}
	Tube(mesh, r.boot, sections, 16);

	// The shaft around the ankle, hidden in the trouser leg at its top.
	const vec3 ankle = Ankle(foot);
	const vec3 shaftBase(ankle.x, SOLE + 0.03f, ankle.z);
	std::vector<Section> shaft = AlongY({{0, 0.064f, 0.07f}, {0.12f, 0.068f, 0.074f}, {0.2f, 0.072f, 0.076f}, {0.25f, 0.075f, 0.08f}},
		0, 1, shaftBase);
	for (Section& s : shaft) {
		s.XAxis = side;
		s.ZAxis = f;
	}
	Tube(mesh, r.shaft, shaft, 14);

	// Binding: base plate, highback behind the heel, straps over ankle and toes.
	matrix plate;
	plate.Orient(side, YAxis, ground);
	mesh.SetTransform(plate);
	Box(mesh, vec3(-0.07f, THICKNESS, -0.18f), vec3(0.07f, SOLE, 0.13f), r.binding);
	Box(mesh, vec3(-0.072f, SOLE, -0.19f), vec3(-0.06f, 0.1f, 0.0f), r.binding); // side rails
	Box(mesh, vec3(0.06f, SOLE, -0.19f), vec3(0.072f, 0.1f, 0.0f), r.binding);
	mesh.SetTransform(matrix());
	const vec3 heel = ground - f * 0.18f;
	const std::vector<Section> highback = Along(heel + YAxis * SOLE, heel + YAxis * 0.34f - f * 0.02f, side,
		{{0, 0.075f, 0.012f}, {0.6f, 0.08f, 0.012f}, {1.0f, 0.07f, 0.012f}});
	Tube(mesh, r.binding, highback, 8);
	for (const float d : {-0.06f, 0.11f}) {
		std::vector<Section> strap;
		// A ring a little outside the boot where it crosses the instep or the toes.
		const float halfHeight = d < 0 ? 0.075f : 0.047f, halfWidth = d < 0 ? 0.07f : 0.066f;
		for (const float offset : {-0.025f, 0.025f}) {
			Section s;
			s.Centre = ground + f * (d + offset) + YAxis * (SOLE + halfHeight);
			s.RadiusX = halfWidth;
			s.RadiusZ = halfHeight + 0.006f;
			s.XAxis = side;
			s.ZAxis = YAxis;
			s.T = offset < 0 ? 0 : 1;
			strap.push_back(s);
		}
		Tube(mesh, r.strap, strap, 14, false);
	}
}

// ---- body parts, each in its own frame ----

VMMBlock LowerLeg(const RiderTexture& r, int side)
{
	MeshBuilder mesh(r.atlas);
	const float h = 0.5f * LEG_SEGMENT; // ankle at -h, knee at +h
	Tube(mesh, r.shin[side],
		AlongY({{-h + 0.045f, 0.092f, 0.096f}, {-h + 0.1f, 0.083f, 0.087f}, {-0.05f, 0.076f, 0.081f},
			{0.14f, 0.074f, 0.083f}, {h, 0.079f, 0.088f}, {h + 0.045f, 0.066f, 0.072f}, {h + 0.07f, 0.03f, 0.035f}}),
		16);
	return mesh.Block();
}

VMMBlock UpperLeg(const RiderTexture& r, int side)
{
	MeshBuilder mesh(r.atlas);
	const float h = 0.5f * LEG_SEGMENT; // knee at -h, hip at +h
	Tube(mesh, r.thigh[side],
		AlongY({{-h - 0.065f, 0.035f, 0.04f}, {-h - 0.035f, 0.072f, 0.078f}, {-h + 0.03f, 0.083f, 0.088f},
			{0.0f, 0.092f, 0.097f}, {h - 0.05f, 0.101f, 0.104f}, {h + 0.03f, 0.1f, 0.1f}, {h + 0.08f, 0.07f, 0.07f}}),
		16);
	return mesh.Block();
}

VMMBlock LowerTorso(const RiderTexture& r)
{
	MeshBuilder mesh(r.atlas);
	Tube(mesh, r.seat,
		AlongY({{-0.12f, 0.13f, 0.09f}, {-0.095f, 0.162f, 0.112f}, {-0.03f, 0.175f, 0.12f}, {0.05f, 0.17f, 0.116f},
			{0.1f, 0.16f, 0.11f}},
			0, 1, vec3(0, 0, -0.05f)),
		20);
	return mesh.Block();
}

VMMBlock UpperTorso(const RiderTexture& r)
{
	MeshBuilder mesh(r.atlas);
	// Jacket from below the pelvis (y = -0.3) to the collar; the shoulder joints lie
	// at y = +0.3, x = +-0.15, inside its widest part.
	Tube(mesh, r.torso,
		AlongY({{-0.36f, 0.172f, 0.125f}, {-0.3f, 0.178f, 0.13f}, {-0.15f, 0.168f, 0.12f}, {0.0f, 0.174f, 0.12f},
			{0.14f, 0.192f, 0.125f}, {0.27f, 0.205f, 0.116f}, {0.325f, 0.185f, 0.1f}, {0.355f, 0.12f, 0.08f},
			{0.38f, 0.07f, 0.065f}, {0.42f, 0.062f, 0.06f}}),
		20);
	// Head with helmet and goggles: its centre at the kinematics' head point, 0.25
	// above the shoulder centre, a little forward of the spine.
	Tube(mesh, r.head,
		AlongY({{0.4f, 0.058f, 0.058f}, {0.43f, 0.092f, 0.1f}, {0.47f, 0.106f, 0.118f}, {0.51f, 0.112f, 0.124f},
			{0.545f, 0.118f, 0.13f}, {0.575f, 0.126f, 0.138f}, {0.62f, 0.12f, 0.132f}, {0.66f, 0.1f, 0.11f},
			{0.69f, 0.064f, 0.072f}, {0.705f, 0.0f, 0.0f}},
			0, 1, vec3(0, 0, 0.02f)),
		20);
	return mesh.Block();
}

VMMBlock UpperArm(const RiderTexture& r, int side)
{
	MeshBuilder mesh(r.atlas);
	const float h = 0.5f * ARM_SEGMENT; // elbow at -h, shoulder at +h
	// The rounded shoulder reaches past the joint, so it covers the torso's shoulder
	// whatever the twist between hips and shoulders.
	Tube(mesh, r.upperArm[side],
		AlongY({{-h - 0.04f, 0.035f, 0.035f}, {-h - 0.015f, 0.053f, 0.053f}, {-0.05f, 0.058f, 0.058f},
			{h - 0.04f, 0.066f, 0.068f}, {h + 0.02f, 0.074f, 0.076f}, {h + 0.06f, 0.058f, 0.06f},
			{h + 0.085f, 0.0f, 0.0f}}),
		12);
	return mesh.Block();
}

VMMBlock LowerArm(const RiderTexture& r, int side)
{
	MeshBuilder mesh(r.atlas);
	const float h = 0.5f * ARM_SEGMENT; // hand at -h, elbow at +h
	Tube(mesh, r.lowerArm[side],
		AlongY({{-h + 0.05f, 0.056f, 0.056f}, {-h + 0.08f, 0.052f, 0.052f}, {0.0f, 0.053f, 0.053f},
			{h - 0.01f, 0.055f, 0.055f}, {h + 0.03f, 0.036f, 0.036f}}),
		12);
	// Mitten around the hand point, flat across the palm (thin along x).
	Tube(mesh, r.glove,
		AlongY({{-h - 0.085f, 0.0f, 0.0f}, {-h - 0.075f, 0.024f, 0.036f}, {-h - 0.04f, 0.034f, 0.052f},
			{-h, 0.036f, 0.054f}, {-h + 0.035f, 0.046f, 0.05f}, {-h + 0.07f, 0.05f, 0.05f}}),
		12);
	// Thumb, towards the front.
	Tube(mesh, r.glove,
		Along(vec3(0, -h + 0.01f, 0.03f), vec3(0, -h - 0.045f, 0.062f), XAxis,
			{{0, 0.02f, 0.02f}, {0.7f, 0.017f, 0.017f}, {1.0f, 0.0f, 0.0f}}),
		8);
	return mesh.Block();
}

} // namespace

void AddFigure(Assets& out)
{
	RiderTexture rider;
	PaintRider(rider);
	Atlas board("figure/board.psd", 256, 128);
	Region top, base, edge;
	BoardTexture(board, &top, &base, &edge);

	VMMFile boardAndFeet;
	boardAndFeet.Blocks.push_back(BoardBlock(board, top, base, edge));
	MeshBuilder feet(rider.atlas);
	Foot(feet, rider, 0);
	Foot(feet, rider, 1);
	boardAndFeet.Blocks.push_back(feet.Block());

	VMMFile parts[PART_COUNT];
	parts[BOARD] = boardAndFeet;
	for (int side = 0; side < 2; side++) {
		parts[LOWER_LEG_0 + side].Blocks = {LowerLeg(rider, side)};
		parts[UPPER_LEG_0 + side].Blocks = {UpperLeg(rider, side)};
		parts[LOWER_ARM_0 + side].Blocks = {LowerArm(rider, side)};
		parts[UPPER_ARM_0 + side].Blocks = {UpperArm(rider, side)};
	}
	parts[LOWER_TORSO].Blocks = {LowerTorso(rider)};
	parts[UPPER_TORSO].Blocks = {UpperTorso(rider)};
	for (int p = 0; p < PART_COUNT; p++) out.Meshes[PART_FILES[p]] = parts[p];

	out.Images[rider.atlas.FileName()] = {std::shared_ptr<const bitmap32>(rider.atlas.Paint()), false, 0};
	out.Images[board.FileName()] = {std::shared_ptr<const bitmap32>(board.Paint()), false, 0};
}

} // namespace ModelGen
