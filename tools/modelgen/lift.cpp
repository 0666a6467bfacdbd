// The chair lift: base and top stations, a tower and a chair. Every lift object has x
// up the lift line and carries the rising cable at (0, 7, 7), where the ride runs:
// on the top of a tower's sheaves and on the rim of a station's bullwheel, whose
// centre is 2 m further in, so that the returning cable passes 4 m from the rising
// one (at z = 3).

#include "tools/modelgen/assets.h"

#include "tools/modelgen/catalogue.h"
#include "tools/modelgen/lettering.h"
#include "tools/modelgen/meshbuilder.h"
#include "tools/modelgen/shading.h"

#include <cmath>

namespace ModelGen {
namespace {

using Shading::Band;
using Shading::Grain;

constexpr float CABLE_HEIGHT = 7.0f;
constexpr float CABLE_SIDE = 7.0f;    // the rising cable's z
constexpr float RETURN_SIDE = 3.0f;   // the returning cable's z
constexpr float BULLWHEEL_RADIUS = 0.5f * (CABLE_SIDE - RETURN_SIDE);
constexpr float SHEAVE_RADIUS = 0.22f;

struct LiftSkin {
	Atlas atlas{"lift-skin.psd", 256, 256};
	BoxSkin steel, concrete, hood, hoodRoof, deck, hut, hutRoof, seat, grip, sign;
	Region steelTube, wheel, liner, sheave;
};

Colour Steel(double s, double t)
{
	return Grain(Rgb(96, 112, 122), 301, s, t, 8, 0.05);
}

void PaintLift(LiftSkin& k)
{
	Atlas& a = k.atlas;
	k.steel = AddShadedBox(a, 8, 32, Steel);
	k.steelTube = AddShadedTube(a, 32, 64, Steel);
	k.concrete = AddShadedBox(a, 16, 16, [](double s, double t) { return Grain(Rgb(168, 164, 156), 311, s, t, 8, 0.08); });
	// The hood over the bullwheel: yellow panels with dark seams and a band.
	k.hood = AddShadedBox(a, 32, 16, [](double s, double t) {
		Colour c = Grain(Rgb(230, 178, 30), 321, s, t, 6, 0.04);
		c = Mix(c, Rgb(40, 40, 44), Band(std::fmod(s * 4, 1.0), 0.0, 0.03, 0.005) + Band(t, 0.0, 0.08, 0.01));
		return Mix(c, Rgb(30, 70, 140), Band(t, 0.55, 0.75, 0.01));
	});
	k.hoodRoof = AddShadedBox(a, 16, 16, [](double s, double t) { return Grain(Rgb(240, 244, 252), 331, s, t, 6, 0.03); });
	k.deck = AddShadedBox(a, 32, 16, [](double s, double t) {
		Colour c = Grain(Rgb(120, 90, 60), 341, s, t, 12, 0.1);
		return Scaled(c, 0.8 + 0.2 * std::sin(std::fmod(t * 12, 1.0) * M_PI));
	});
	k.hut = AddShadedBox(a, 32, 32, [](double s, double t) {
		Colour c = Grain(Rgb(40, 90, 150), 351, s, t, 8, 0.05);
		// A window on every side, and the lift's name on a board above it.
		c = Mix(c, Rgb(236, 236, 230), Band(s, 0.22, 0.78, 0.01) * Band(t, 0.32, 0.72, 0.01));
		c = Mix(c, Rgb(70, 100, 130), Band(s, 0.26, 0.74, 0.01) * Band(t, 0.36, 0.68, 0.01));
		const double capHeight = 0.14, width = Lettering::Width("LIFT", capHeight);
		c = Mix(c, Rgb(250, 250, 250), Lettering::Coverage("LIFT", (s - 0.5) + width * 0.5, (1 - t) - 0.8, capHeight, 0.035));
		return c;
	});
	k.hutRoof = AddShadedBox(a, 16, 16, [](double s, double t) { return Grain(Rgb(240, 244, 252), 361, s, t, 6, 0.03); });
	k.seat = AddShadedBox(a, 16, 8, [](double s, double t) { return Grain(Rgb(30, 60, 140), 371, s, t, 6, 0.08); });
	k.grip = AddShadedBox(a, 8, 8, [](double, double) { return Rgb(60, 62, 66); });
	k.sign = AddShadedBox(a, 48, 24, [](double s, double t) {
		Colour c = Rgb(230, 60, 40);
		const double capHeight = 0.5, width = Lettering::Width("LIFT", capHeight);
		return Mix(c, Rgb(255, 255, 255), Lettering::Coverage("LIFT", (s - 0.5) * 2 + width * 0.5, (1 - t) - 0.25, capHeight, 0.11));
	});
	k.wheel = AddShadedTube(a, 64, 16, [](double, double t) { return Mix(Rgb(150, 156, 160), Rgb(90, 94, 98), t); });
	k.liner = AddShadedTube(a, 64, 16, [](double, double) { return Rgb(34, 34, 36); });
	k.sheave = AddShadedTube(a, 32, 16, [](double, double t) { return Mix(Rgb(34, 34, 36), Rgb(140, 146, 150), SmoothStep(0.6, 0.7, t)); });
}

// A horizontal ring round the vertical axis through centre: rim of the bullwheel.
void Ring(MeshBuilder& mesh, const Region& r, const vec3& centre, float radius, float section, int steps)
{
	std::vector<Section> rim;
	for (int i = 0; i <= steps; i++) {
		const double a = 2.0 * M_PI * i / steps;
		const vec3 out(float(std::cos(a)), 0, float(std::sin(a)));
		Section s;
		s.Centre = centre + out * radius;
		s.XAxis = out;
		s.ZAxis = YAxis;
		s.RadiusX = s.RadiusZ = section;
		s.T = double(i) / steps;
		rim.push_back(s);
	}
	Tube(mesh, r, rim, 8, false);
}

// A disc standing in the x-y plane at z: one sheave, its top at top.
void Sheave(MeshBuilder& mesh, const LiftSkin& k, float x, float top, float z)
{
	const vec3 centre(x, top - SHEAVE_RADIUS, z);
	Tube(mesh, k.sheave,
		Along(centre - vec3(0, 0, 0.05f), centre + vec3(0, 0, 0.05f), XAxis,
			{{0, SHEAVE_RADIUS * 0.9f, SHEAVE_RADIUS * 0.9f}, {0.3f, SHEAVE_RADIUS, SHEAVE_RADIUS},
				{0.7f, SHEAVE_RADIUS, SHEAVE_RADIUS}, {1, SHEAVE_RADIUS * 0.9f, SHEAVE_RADIUS * 0.9f}}),
		14);
}

// A train of four sheaves along x under the cable at z, between two side plates that
// stay below the cable.
void SheaveTrain(MeshBuilder& mesh, const LiftSkin& k, float z)
{
	for (const float x : {-0.9f, -0.3f, 0.3f, 0.9f}) Sheave(mesh, k, x, CABLE_HEIGHT, z);
	const float plateTop = CABLE_HEIGHT - SHEAVE_RADIUS * 0.6f, plateBottom = CABLE_HEIGHT - 2.4f * SHEAVE_RADIUS;
	Box(mesh, vec3(-1.2f, plateBottom, z - 0.12f), vec3(1.2f, plateTop, z - 0.08f), k.steel.Faces);
	Box(mesh, vec3(-1.2f, plateBottom, z + 0.08f), vec3(1.2f, plateTop, z + 0.12f), k.steel.Faces);
	// The pivot post down to the crossarm.
	Box(mesh, vec3(-0.1f, 6.5f, z - 0.1f), vec3(0.1f, plateBottom, z + 0.1f), k.steel.Faces);
}

void BoxOf(MeshBuilder& mesh, const vec3& lo, const vec3& hi, const BoxSkin& skin)
{
	Box(mesh, lo, hi, skin.Faces);
}

VMMFile Tower(const LiftSkin& k)
{
	MeshBuilder mesh(k.atlas);
	// Footing, pole and crossarm; the pole's top stays below the crossarm's.
	BoxOf(mesh, vec3(-0.8f, -1.0f, -0.8f), vec3(0.8f, 0.3f, 0.8f), k.concrete);
	Tube(mesh, k.steelTube, AlongY({{0.2f, 0.42f, 0.42f}, {6.3f, 0.3f, 0.3f}, {6.55f, 0.3f, 0.3f}}), 12);
	BoxOf(mesh, vec3(-0.2f, 6.3f, -0.5f), vec3(0.2f, 6.5f, CABLE_SIDE + 0.6f), k.steel);
	// Diagonal brace under the long arm.
	Tube(mesh, k.steelTube, Along(vec3(0, 4.8f, 0.2f), vec3(0, 6.3f, 4.5f), XAxis, {{0, 0.09f, 0.09f}, {1, 0.09f, 0.09f}}), 6);
	SheaveTrain(mesh, k, CABLE_SIDE);
	SheaveTrain(mesh, k, RETURN_SIDE);
	// A ladder up the pole's downhill side.
	for (const float z : {-0.2f, 0.2f}) BoxOf(mesh, vec3(-0.56f, 0.8f, z - 0.03f), vec3(-0.5f, 6.3f, z + 0.03f), k.steel);
	for (int i = 0; i < 12; i++) {
		const float y = 1.0f + i * 0.45f;
		BoxOf(mesh, vec3(-0.55f, y, -0.2f), vec3(-0.51f, y + 0.04f, 0.2f), k.steel);
	}
	VMMFile file;
	file.Blocks.push_back(mesh.Block());
	return file;
}

// The bullwheel, its column and hood, shared by both stations. The hood covers the
// half of the wheel the cable wraps round (behind the station for the base, towards
// +x beyond the top), and the rising cable leaves or meets the rim at (0, 7, 7).
void Terminal(MeshBuilder& mesh, const LiftSkin& k, float wrapSide)
{
	const vec3 hub(0, CABLE_HEIGHT, 0.5f * (CABLE_SIDE + RETURN_SIDE));
	const float section = 0.12f;
	Ring(mesh, k.liner, hub, BULLWHEEL_RADIUS - section, section, 40);
	Ring(mesh, k.wheel, hub, BULLWHEEL_RADIUS * 0.5f, 0.06f, 24);
	for (int i = 0; i < 6; i++) {
		const double a = M_PI * i / 3;
		const vec3 out(float(std::cos(a)), 0, float(std::sin(a)));
		Tube(mesh, k.wheel, Along(hub, hub + out * (BULLWHEEL_RADIUS - 2 * section), YAxis, {{0, 0.05f, 0.05f}, {1, 0.05f, 0.05f}}), 6);
	}
	// The column under the hub, and the hood over the wheel.
	BoxOf(mesh, vec3(-1.2f, -1.0f, hub.z - 1.2f), vec3(1.2f, 0.3f, hub.z + 1.2f), k.concrete);
	Tube(mesh, k.steelTube, AlongY({{0.3f, 0.5f, 0.5f}, {CABLE_HEIGHT - 0.1f, 0.4f, 0.4f}}, 0, 1, vec3(0, 0, hub.z)), 12);
	const float near = wrapSide < 0 ? -BULLWHEEL_RADIUS - 0.6f : -0.4f, far = wrapSide < 0 ? 0.4f : BULLWHEEL_RADIUS + 0.6f;
	BoxOf(mesh, vec3(near, CABLE_HEIGHT + 0.35f, RETURN_SIDE - 0.6f), vec3(far, CABLE_HEIGHT + 1.5f, CABLE_SIDE + 0.6f), k.hood);
	BoxOf(mesh, vec3(near - 0.1f, CABLE_HEIGHT + 1.5f, RETURN_SIDE - 0.7f), vec3(far + 0.1f, CABLE_HEIGHT + 1.7f, CABLE_SIDE + 0.7f),
		k.hoodRoof);
	// Sign on the hood's side facing the riders' approach.
	const float signX = wrapSide < 0 ? near - 0.02f : far + 0.02f;
	BoxOf(mesh, vec3(std::min(signX, signX + wrapSide * 0.04f), CABLE_HEIGHT + 0.55f, hub.z - 1.0f),
		vec3(std::max(signX, signX + wrapSide * 0.04f), CABLE_HEIGHT + 1.3f, hub.z + 1.0f), k.sign);
}

// The operator's hut beside the station, away from the riders' path.
void OperatorHut(MeshBuilder& mesh, const LiftSkin& k, const vec3& centre)
{
	BoxOf(mesh, centre + vec3(-1.2f, -1.0f, -1.2f), centre + vec3(1.2f, 2.5f, 1.2f), k.hut);
	BoxOf(mesh, centre + vec3(-1.45f, 2.5f, -1.45f), centre + vec3(1.45f, 2.8f, 1.45f), k.hutRoof);
}

VMMFile Station(const LiftSkin& k, bool top)
{
	MeshBuilder mesh(k.atlas);
	Terminal(mesh, k, top ? 1.0f : -1.0f);
	if (top) {
		// The unloading ramp under the rising cable, falling away along +x.
		const Atlas& a = k.atlas;
		const Region& r = k.deck.Face[5];
		const float z0 = CABLE_SIDE - 1.5f, z1 = CABLE_SIDE + 1.5f;
		mesh.Quad({{-2, 0.6f, z0}, a.UV(r, 0, 1)}, {{6, 0.0f, z0}, a.UV(r, 1, 1)}, {{6, 0.0f, z1}, a.UV(r, 1, 0)},
			{{-2, 0.6f, z1}, a.UV(r, 0, 0)});
		mesh.Quad({{-2, -0.5f, z0}, a.UV(r, 0, 1)}, {{-2, -0.5f, z1}, a.UV(r, 1, 1)}, {{-2, 0.6f, z1}, a.UV(r, 1, 0)},
			{{-2, 0.6f, z0}, a.UV(r, 0, 0)});
		for (const float z : {z0, z1}) {
			mesh.Triangle({{-2, -0.5f, z}, a.UV(r, 0, 1)}, {{6, 0.0f, z}, a.UV(r, 1, 1)}, {{-2, 0.6f, z}, a.UV(r, 0, 0)});
		}
		OperatorHut(mesh, k, vec3(2.0f, 0, -5.0f));
	} else {
		// The loading deck under the rising cable, level with the snow.
		BoxOf(mesh, vec3(-2.5f, -0.5f, CABLE_SIDE - 1.5f), vec3(2.5f, 0.05f, CABLE_SIDE + 1.5f), k.deck);
		OperatorHut(mesh, k, vec3(-4.5f, 0, -1.5f));
	}
	VMMFile file;
	file.Blocks.push_back(mesh.Block());
	return file;
}

VMMFile Chair(const LiftSkin& k)
{
	MeshBuilder mesh(k.atlas);
	// Grip round the cable at the origin, hanger down and back to the seat, seat
	// facing +x across z.
	BoxOf(mesh, vec3(-0.25f, -0.16f, -0.1f), vec3(0.25f, 0.08f, 0.1f), k.grip);
	const float half = 1.1f;
	auto bar = [&](const vec3& a, const vec3& b) {
		Tube(mesh, k.steelTube, Along(a, b, ZAxis, {{0, 0.04f, 0.04f}, {1, 0.04f, 0.04f}}), 6);
	};
	bar(vec3(0, -0.1f, 0), vec3(0, -1.7f, 0));
	bar(vec3(0, -1.7f, 0), vec3(-0.35f, -1.95f, 0));
	bar(vec3(-0.35f, -1.95f, -half), vec3(-0.35f, -1.95f, half));
	for (const float z : {-half, half}) {
		bar(vec3(-0.35f, -1.95f, z), vec3(-0.35f, -2.45f, z));
		bar(vec3(-0.35f, -2.45f, z), vec3(0.35f, -2.45f, z));
		bar(vec3(-0.3f, -2.15f, z), vec3(0.3f, -2.15f, z)); // arm rest
	}
	BoxOf(mesh, vec3(-0.32f, -2.5f, -half), vec3(0.36f, -2.42f, half), k.seat);
	BoxOf(mesh, vec3(-0.4f, -2.42f, -half), vec3(-0.32f, -1.95f, half), k.seat);
	// Safety bar raised over the seat, footrest in front.
	bar(vec3(-0.35f, -1.95f, -half * 0.6f), vec3(0.45f, -1.9f, -half * 0.6f));
	bar(vec3(-0.35f, -1.95f, half * 0.6f), vec3(0.45f, -1.9f, half * 0.6f));
	bar(vec3(0.45f, -1.9f, -half * 0.6f), vec3(0.5f, -2.9f, -half * 0.6f));
	bar(vec3(0.45f, -1.9f, half * 0.6f), vec3(0.5f, -2.9f, half * 0.6f));
	bar(vec3(0.5f, -2.9f, -half * 0.8f), vec3(0.5f, -2.9f, half * 0.8f));
	VMMFile file;
	file.Blocks.push_back(mesh.Block());
	return file;
}

} // namespace

void AddLift(Assets& out)
{
	LiftSkin k;
	PaintLift(k);
	out.Meshes["lifttower.vmm"] = Tower(k);
	out.Meshes["liftbase.vmm"] = Station(k, false);
	out.Meshes["lifttop.vmm"] = Station(k, true);
	out.Meshes["liftchair.vmm"] = Chair(k);
	out.Images[k.atlas.FileName()] = {std::shared_ptr<const bitmap32>(k.atlas.Paint()), false, 0};
}

} // namespace ModelGen
