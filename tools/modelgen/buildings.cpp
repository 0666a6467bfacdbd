// The base lodge and the hut: log and plank houses with snow on their gable roofs,
// each as a near mesh, a far mesh of a few boxes on the same texture, and a
// level-of-detail file choosing between them. The origin is the middle of the
// footprint on the ground, the front (with the door) faces +z, the ridge runs along
// x. The stone base reaches below the ground so that a house on a slope does not
// float.

#include "tools/modelgen/assets.h"

#include "tools/modelgen/catalogue.h"
#include "tools/modelgen/lettering.h"
#include "tools/modelgen/meshbuilder.h"
#include "tools/modelgen/shading.h"

#include <algorithm>
#include <cmath>

namespace ModelGen {
namespace {

using Shading::Band;
using Shading::Grain;
using Shading::Lit;

constexpr double TEXELS_PER_METRE = 10.0;
constexpr float BASE_DEPTH = 1.5f; // stone below the ground
constexpr float SIGN_WIDTH = 2.6f, SIGN_HEIGHT = 0.65f;

struct House {
	const Catalogue::Entry* entry; // name, far name, level distance and solid
	float halfX, halfZ;            // walls
	float base;                    // top of the stone base
	float eaves, ridge;            // wall top and roof ridge heights
	float overhang;                // roof beyond the walls, all round
	float roofThickness;
	bool logs;                     // log walls, else vertical planks
	Colour wood;
	int frontWindows;              // each side of the door
	const char* sign;              // over the door; null for none
	float chimneyX, chimneyZ;      // chimney position; no chimney at 0, 0
};

struct HouseRegions {
	Region wall[4];  // -x, +x, -z (back), +z (front)
	Region gable[2]; // -x, +x
	Region stone[4];
	Region roof[2];  // back and front slope, snow on top
	Region roofEdge[2];
	Region underside;
	Region chimney[4];
	Region sign; // over the door, when the house has one
};

vec3 FaceNormal(int face)
{
	static const vec3 normals[4] = {{-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
	return normals[face];
}

// Wall: s along it from its left end seen from outside, t from its top down.
RegionPainter WallPainter(const House& h, int face, double width, double height)
{
	const vec3 normal = FaceNormal(face);
	return [=, &h](double s, double t) {
		const double x = s * width, y = (1 - t) * height; // metres from the bottom left
		Colour c;
		if (h.logs) {
			// Logs 0.32 m thick, round in section, with dark chinks between.
			const double log = std::fmod(y, 0.32) / 0.32;
			const double round = std::sin(log * M_PI);
			c = Grain(h.wood, 201 + face, s, t, 24, 0.08);
			c = Scaled(c, 0.55 + 0.5 * std::sqrt(round));
			// Log ends at the corners.
			c = Mix(c, Scaled(h.wood, 1.2), Band(x, -1, 0.18, 0.02) + Band(x, width - 0.18, width + 1, 0.02));
		} else {
			// Vertical boards with battens.
			const double board = std::fmod(x, 0.25) / 0.25;
			c = Grain(h.wood, 211 + face, s, t, 16, 0.1);
			c = Scaled(c, 0.85 + 0.15 * std::sin(board * M_PI) - 0.35 * Band(board, 0.0, 0.08, 0.02));
		}
		// Windows: a cream frame, glass reflecting the sky.
		const bool front = face == 3;
		const double doorHalf = 0.6;
		const int perSide = front ? h.frontWindows : std::max(1, int(width / 3.2));
		auto window = [&](double cx) {
			const double wx = x - cx, wy = y - (height * 0.5 + 0.1);
			const double frame = Band(wx, -0.62, 0.62, 0.01) * Band(wy, -0.62, 0.62, 0.01);
			const double glass = Band(wx, -0.52, 0.52, 0.01) * Band(wy, -0.52, 0.52, 0.01);
			const double bars = Band(wx, -0.04, 0.04, 0.01) + Band(wy, -0.04, 0.04, 0.01);
			const Colour sky = Mix(Rgb(60, 80, 110), Rgb(150, 180, 210), Clamp01(0.5 + wy - wx * 0.3));
			c = Mix(c, Rgb(232, 224, 200), frame);
			c = Mix(c, sky, glass * (1 - Clamp01(bars)));
		};
		if (front) {
			const double spacing = (width * 0.5 - doorHalf - 0.6) / std::max(1, h.frontWindows);
			for (int i = 0; i < h.frontWindows; i++) {
				const double offset = doorHalf + 0.6 + spacing * (i + 0.5);
				window(width * 0.5 - offset);
				window(width * 0.5 + offset);
			}
			// The door, dark planks in a frame, with a handle.
			const double dx = x - width * 0.5;
			const double frame = Band(dx, -doorHalf - 0.1, doorHalf + 0.1, 0.01) * Band(y, -1, 2.2, 0.01);
			const double door = Band(dx, -doorHalf, doorHalf, 0.01) * Band(y, -1, 2.1, 0.01);
			c = Mix(c, Rgb(232, 224, 200), frame);
			c = Mix(c, Scaled(Grain(Rgb(92, 50, 30), 221, s, t, 8, 0.1), 0.9 + 0.1 * std::cos(dx * 40)), door);
			c = Mix(c, Rgb(200, 190, 120), door * Band(dx, 0.38, 0.46, 0.01) * Band(y, 0.95, 1.05, 0.01));
		} else {
			for (int i = 0; i < perSide; i++) window(width * (i + 0.5) / perSide);
		}
		return Lit(c, normal);
	};
}

RegionPainter GablePainter(const House& h, int face)
{
	const vec3 normal = FaceNormal(face);
	return [=, &h](double s, double t) {
		const double board = std::fmod(s * 2 * h.halfZ, 0.25) / 0.25;
		Colour c = Grain(Scaled(h.wood, 0.9), 231 + face, s, t, 16, 0.1);
		c = Scaled(c, 0.85 + 0.15 * std::sin(board * M_PI) - 0.35 * Band(board, 0.0, 0.08, 0.02));
		// A small round window under the ridge.
		const double r = std::hypot((s - 0.5) * 2 * h.halfZ, (1 - t) * (h.ridge - h.eaves) - (h.ridge - h.eaves) * 0.45);
		c = Mix(c, Rgb(232, 224, 200), SmoothStep(0.42, 0.4, r));
		c = Mix(c, Rgb(70, 90, 120), SmoothStep(0.34, 0.32, r));
		return Lit(c, normal);
	};
}

// The name board over the door: light capitals on dark green, lit from the front.
RegionPainter SignPainter(const House& h)
{
	return [&h](double s, double t) {
		const double capHeight = 0.6 * SIGN_HEIGHT, width = Lettering::Width(h.sign, capHeight);
		const double x = s * SIGN_WIDTH - (SIGN_WIDTH - width) * 0.5, y = (1 - t) * SIGN_HEIGHT - 0.2 * SIGN_HEIGHT;
		const Colour c = Mix(Rgb(40, 62, 40), Rgb(240, 230, 200), Lettering::Coverage(h.sign, x, y, capHeight, 0.12 * capHeight));
		return Lit(Mix(c, Rgb(232, 224, 200), 1 - Band(s, 0.03, 0.97, 0.005) * Band(t, 0.1, 0.9, 0.01)), ZAxis);
	};
}

RegionPainter StonePainter(int face, uint32_t seed)
{
	const vec3 normal = face < 4 ? FaceNormal(face) : YAxis;
	return [=](double s, double t) {
		const Noise::CellDistances cell = Noise::Cellular(seed, s, t, 12);
		const double grey = 0.45 + 0.2 * (cell.nearestId % 97) / 97.0;
		Colour c = Rgb(int(255 * grey), int(250 * grey), int(240 * grey));
		c = Scaled(c, 0.6 + 0.4 * SmoothStep(0.0, 0.12, cell.second - cell.nearest)); // mortar
		return Lit(c, normal);
	};
}

RegionPainter SnowPainter(const vec3& normal, uint32_t seed)
{
	return [=](double s, double t) {
		const Colour c = Grain(Rgb(240, 244, 252), seed, s, t, 8, 0.04);
		return Lit(Mix(c, Rgb(200, 215, 240), 0.2), normal);
	};
}

// The roof's edge: snow on top, the dark fascia board below.
RegionPainter RoofEdgePainter(const House& h, const vec3& normal)
{
	return [=, &h](double s, double t) {
		Colour c = Mix(Rgb(240, 244, 252), Grain(Scaled(h.wood, 0.6), 241, s, t, 8, 0.1), SmoothStep(0.45, 0.5, t));
		return Lit(c, normal);
	};
}

HouseRegions AddRegions(Atlas& atlas, const House& h)
{
	HouseRegions r;
	const double wallHeight = h.eaves - h.base;
	auto px = [](double metres) { return std::max(8, int(std::lround(metres * TEXELS_PER_METRE))); };
	for (int face = 0; face < 4; face++) {
		const double width = face < 2 ? 2 * h.halfZ : 2 * h.halfX;
		r.wall[face] = atlas.Add(px(width), px(wallHeight), WallPainter(h, face, width, wallHeight));
	}
	for (int side = 0; side < 2; side++) {
		r.gable[side] = atlas.Add(px(2 * h.halfZ), px(h.ridge - h.eaves), GablePainter(h, side));
	}
	for (int face = 0; face < 4; face++) r.stone[face] = atlas.Add(32, 16, StonePainter(face, 251));
	const float run = h.halfZ + h.overhang, rise = (h.ridge - h.eaves) * run / h.halfZ;
	for (int side = 0; side < 2; side++) {
		vec3 normal(0, run, (side ? 1.0f : -1.0f) * rise);
		normal.normalize();
		r.roof[side] = atlas.Add(px(2 * (h.halfX + h.overhang)) / 2, px(std::hypot(run, rise)) / 2, SnowPainter(normal, 261 + side));
		r.roofEdge[side] = atlas.Add(32, 16, RoofEdgePainter(h, FaceNormal(2 + side)));
	}
	r.underside = atlas.Add(32, 32, [&h](double s, double t) { return Scaled(Grain(h.wood, 271, s, t, 4, 0.1), 0.35); });
	for (int face = 0; face < 4; face++) r.chimney[face] = atlas.Add(8, 24, StonePainter(face, 281));
	if (h.sign) r.sign = atlas.Add(64, 16, SignPainter(h));
	return r;
}

// One slope of the roof: from the ridge down to the eave on the side of sign, a slab
// roofThickness deep. The slope continues the line from the ridge over the wall top.
void RoofSlab(MeshBuilder& mesh, const House& h, const HouseRegions& r, int side)
{
	const Atlas& a = mesh.Texture();
	const float sign = side ? 1.0f : -1.0f;
	const float x = h.halfX + h.overhang, run = h.halfZ + h.overhang;
	const float drop = (h.ridge - h.eaves) * run / h.halfZ;
	const float d = h.roofThickness;
	const vec3 ridge0(-x, h.ridge + d, 0), ridge1(x, h.ridge + d, 0);
	const vec3 eave0(-x, h.ridge + d - drop, sign * run), eave1(x, h.ridge + d - drop, sign * run);
	const vec3 down(0, -d, 0);
	const Region& top = r.roof[side];
	mesh.Quad({eave0, a.UV(top, 0, 1)}, {eave1, a.UV(top, 1, 1)}, {ridge1, a.UV(top, 1, 0)}, {ridge0, a.UV(top, 0, 0)});
	mesh.Quad({eave0 + down, a.UV(r.underside, 0, 1)}, {ridge0 + down, a.UV(r.underside, 0, 0)},
		{ridge1 + down, a.UV(r.underside, 1, 0)}, {eave1 + down, a.UV(r.underside, 1, 1)});
	mesh.RegionQuad(r.roofEdge[side], eave0 + down, eave1 + down, eave1, eave0);
	for (const float end : {-x, x}) {
		const vec3 e(end, eave0.y, eave0.z), rg(end, ridge0.y, 0);
		const Region& edge = r.roofEdge[side];
		mesh.Quad({e + down, a.UV(edge, 0, 1)}, {rg + down, a.UV(edge, 1, 1)}, {rg, a.UV(edge, 1, 0)}, {e, a.UV(edge, 0, 0)});
	}
}

void Walls(MeshBuilder& mesh, const House& h, const HouseRegions& r)
{
	const float x = h.halfX, z = h.halfZ, y0 = h.base, y1 = h.eaves;
	mesh.RegionQuad(r.wall[0], {-x, y0, -z}, {-x, y0, z}, {-x, y1, z}, {-x, y1, -z});
	mesh.RegionQuad(r.wall[1], {x, y0, z}, {x, y0, -z}, {x, y1, -z}, {x, y1, z});
	mesh.RegionQuad(r.wall[2], {x, y0, -z}, {-x, y0, -z}, {-x, y1, -z}, {x, y1, -z});
	mesh.RegionQuad(r.wall[3], {-x, y0, z}, {x, y0, z}, {x, y1, z}, {-x, y1, z});
	const Atlas& a = mesh.Texture();
	for (int side = 0; side < 2; side++) {
		const float gx = side ? x : -x, near = side ? z : -z;
		mesh.Triangle({{gx, y1, -near}, a.UV(r.gable[side], 0, 1)}, {{gx, y1, near}, a.UV(r.gable[side], 1, 1)},
			{{gx, h.ridge, 0}, a.UV(r.gable[side], 0.5, 0)});
	}
	const float margin = 0.12f;
	const Region* stone[6] = {&r.stone[0], &r.stone[1], &r.stone[2], &r.stone[3], nullptr, &r.stone[3]};
	Box(mesh, vec3(-x - margin, -BASE_DEPTH, -z - margin), vec3(x + margin, h.base, z + margin), stone);
}

VMMFile NearMesh(const Atlas& atlas, const House& h, const HouseRegions& r)
{
	MeshBuilder mesh(atlas);
	Walls(mesh, h, r);
	RoofSlab(mesh, h, r, 0);
	RoofSlab(mesh, h, r, 1);
	if (h.chimneyX != 0 || h.chimneyZ != 0) {
		const Region* faces[6] = {&r.chimney[0], &r.chimney[1], &r.chimney[2], &r.chimney[3], nullptr, &r.stone[3]};
		const float half = std::max(0.25f, 0.065f * h.halfX), top = h.ridge + 0.3f * (h.ridge - h.eaves);
		Box(mesh, vec3(h.chimneyX - half, h.eaves, h.chimneyZ - half), vec3(h.chimneyX + half, top, h.chimneyZ + half), faces);
	}
	if (h.sign) {
		const float y0 = h.base + 2.3f, z = h.halfZ + 0.04f;
		mesh.RegionQuad(r.sign, {-0.5f * SIGN_WIDTH, y0, z}, {0.5f * SIGN_WIDTH, y0, z}, {0.5f * SIGN_WIDTH, y0 + SIGN_HEIGHT, z},
			{-0.5f * SIGN_WIDTH, y0 + SIGN_HEIGHT, z});
	}
	// A step up to the door.
	const Region* step[6] = {&r.stone[0], &r.stone[1], &r.stone[2], &r.stone[3], nullptr, &r.stone[3]};
	Box(mesh, vec3(-1.0f, -0.3f, h.halfZ), vec3(1.0f, h.base, h.halfZ + 0.8f), step);
	VMMFile file;
	file.Blocks.push_back(mesh.Block());
	return file;
}

// Walls, gables and a roof without thickness: what is left of the house at a distance.
VMMFile FarMesh(const Atlas& atlas, const House& h, const HouseRegions& r)
{
	MeshBuilder mesh(atlas);
	Walls(mesh, h, r);
	const Atlas& a = atlas;
	const float x = h.halfX + h.overhang, run = h.halfZ + h.overhang;
	const float drop = (h.ridge - h.eaves) * run / h.halfZ;
	for (int side = 0; side < 2; side++) {
		const float sign = side ? 1.0f : -1.0f;
		const vec3 ridge0(-x, h.ridge, 0), ridge1(x, h.ridge, 0), eave0(-x, h.ridge - drop, sign * run), eave1(x, h.ridge - drop, sign * run);
		const Region& top = r.roof[side];
		mesh.Quad({eave0, a.UV(top, 0, 1)}, {eave1, a.UV(top, 1, 1)}, {ridge1, a.UV(top, 1, 0)}, {ridge0, a.UV(top, 0, 0)});
	}
	VMMFile file;
	file.Blocks.push_back(mesh.Block());
	return file;
}

void AddHouse(Assets& out, Atlas& atlas, const House& h, const HouseRegions& r)
{
	out.Meshes[h.entry->nearMesh] = NearMesh(atlas, h, r);
	out.Meshes[h.entry->farMesh] = FarMesh(atlas, h, r);
	LODFile lod;
	lod.Levels = {{0.0f, h.entry->nearMesh}, {h.entry->farDistance, h.entry->farMesh}};
	out.LODs[h.entry->file] = lod;
}

} // namespace

void AddBuildings(Assets& out)
{
	const House lodge{Catalogue::Find("lodge.lod"), 7.0f, 4.5f, 0.6f, 4.4f, 7.6f, 1.0f, 0.35f, true, Rgb(150, 98, 58), 2,
		"LODGE", 4.0f, -1.6f};
	const House hut{Catalogue::Find("hut.lod"), 2.5f, 2.0f, 0.4f, 2.6f, 4.2f, 0.6f, 0.25f, false, Rgb(150, 42, 34), 0,
		nullptr, -1.4f, -0.8f};
	Atlas lodgeAtlas(Catalogue::Find("lodge.lod")->texture, 256, 256);
	const HouseRegions lodgeRegions = AddRegions(lodgeAtlas, lodge);
	Atlas hutAtlas(Catalogue::Find("hut.lod")->texture, 256, 128);
	const HouseRegions hutRegions = AddRegions(hutAtlas, hut);
	AddHouse(out, lodgeAtlas, lodge, lodgeRegions);
	AddHouse(out, hutAtlas, hut, hutRegions);
	for (const Atlas* atlas : {&lodgeAtlas, &hutAtlas}) {
		out.Images[atlas->FileName()] = {std::shared_ptr<const bitmap32>(atlas->Paint()), false, 0};
	}
}

} // namespace ModelGen
