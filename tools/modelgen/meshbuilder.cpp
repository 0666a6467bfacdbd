/*
 * Packs painted regions into one texture and builds triangle meshes that map onto them. Regions
 * are reserved first, each with a painter that is kept and run when the whole texture is painted;
 * their rectangles give the mesh corners their texture coordinates. Tubes, boxes and beams all
 * come down to triangles that share equal positions and equal texture coordinates. The shaded
 * helpers bake light into the texture by the direction a surface faces, so their order of faces
 * and angles has to match that of the shapes.
 */
#include "tools/modelgen/meshbuilder.h"

#include "boarder/figureframes.h"
#include "core/error.h"
#include "tools/modelgen/shading.h"

#include <algorithm>
#include <cmath>

namespace ModelGen {

Atlas::Atlas(std::string fileName, int width, int height) : Name(std::move(fileName)), W(width), H(height) {}

// Fills the texture in rows from left to right, each row as tall as its tallest region. In a
// texture 256 wide, a region 32 wide that would start at 240 opens a new row instead; the space
// left behind is not used again.
Region Atlas::Add(int width, int height, RegionPainter painter)
{
	// A new row cannot help a region wider than the texture, so this is checked before the row
	// breaks.
	if (width > W) throw Error::Format("%s: a region %d wide does not fit", Name.c_str(), width);
	if (RowX + width > W) {
		RowX = 0;
		RowY += RowHeight;
		RowHeight = 0;
	}
	if (RowY + height > H) throw Error::Format("%s: the atlas is full", Name.c_str());
	const Region r{RowX, RowY, RowX + width, RowY + height};
	RowX += width;
	RowHeight = std::max(RowHeight, height);
	// The painter runs later, in Paint, so whatever it refers to has to live until then.
	Regions.emplace_back(r, std::move(painter));
	return r;
}

// Values of s and t outside 0 ... 1 are clamped to the region. One 16 texels wide from x0 = 32
// maps s = 0 to 33 and s = 1 to 47, before the division by the texture size.
VMMUV Atlas::UV(const Region& r, double s, double t) const
{
	// One texel in from the border, so bilinear filtering stays inside the region.
	const double x = r.x0 + 1.0 + std::clamp(s, 0.0, 1.0) * (r.x1 - r.x0 - 2.0);
	const double y = r.y0 + 1.0 + std::clamp(t, 0.0, 1.0) * (r.y1 - r.y0 - 2.0);
	return {float(x / W), float(y / H)};
}

// Uses the inverse of the mapping in UV, so a painter's s and t land where the mesh samples them.
// Regions have to be more than two texels wide and high, or w or h would not be positive.
std::unique_ptr<bitmap32> Atlas::Paint() const
{
	Canvas canvas(W, H);
	canvas.PaintPixels([](double, double) { return Colour{0.5, 0.5, 0.5, 1.0}; });
	for (const auto& [r, painter] : Regions) {
		const double w = r.x1 - r.x0 - 2.0, h = r.y1 - r.y0 - 2.0;
		for (int y = r.y0; y < r.y1; y++) {
			for (int x = r.x0; x < r.x1; x++) {
				// Texel centres on the sampled rectangle's coordinates, the border ring
				// continuing them outwards.
				const double s = std::clamp((x + 0.5 - r.x0 - 1.0) / w, 0.0, 1.0);
				const double t = std::clamp((y + 0.5 - r.y0 - 1.0) / h, 0.0, 1.0);
				canvas.At(x, y) = painter(s, t);
			}
		}
	}
	return canvas.ToBitmap();
}

MeshBuilder::MeshBuilder(const Atlas& atlas) : TextureAtlas(atlas) {}

// Only exactly equal coordinates share a vertex. The lookup comes before the limit, so a full mesh
// can still reuse its points; the highest index given out is 65534.
uint16_t MeshBuilder::PositionIndex(const vec3& p)
{
	const auto key = std::make_tuple(p.x, p.y, p.z);
	const auto found = Positions.find(key);
	if (found != Positions.end()) return found->second;
	if (Data.Vertices.size() >= UINT16_MAX) throw Error::Format("mesh with %s: too many vertices", TextureAtlas.FileName().c_str());
	const uint16_t index = uint16_t(Data.Vertices.size());
	Data.Vertices.push_back(p);
	Positions.emplace(key, index);
	return index;
}

// Kept apart from the positions, so one vertex can carry different texture coordinates in
// different faces, as at a box's edges.
uint16_t MeshBuilder::UVIndex(const VMMUV& uv)
{
	const auto key = std::make_pair(uv.u, uv.v);
	const auto found = UVs.find(key);
	if (found != UVs.end()) return found->second;
	if (Data.UVs.size() >= UINT16_MAX) throw Error::Format("mesh with %s: too many UVs", TextureAtlas.FileName().c_str());
	const uint16_t index = uint16_t(Data.UVs.size());
	Data.UVs.push_back(uv);
	UVs.emplace(key, index);
	return index;
}

void MeshBuilder::Triangle(const Corner& a, const Corner& b, const Corner& c)
{
	VMMFace face;
	const Corner* corners[3] = {&a, &b, &c};
	for (int i = 0; i < 3; i++) {
		// The transform in force at this call is baked into the stored position, so changing it
		// later affects only triangles added afterwards.
		face.Vertex[i] = PositionIndex(Transform * corners[i]->Position);
		face.UV[i] = UVIndex(corners[i]->UV);
	}
	face.Textured = true;
	face.Texture = TextureAtlas.FileName();
	Data.Faces.push_back(face);
}

// The corners go round the outline in order; the split runs from a to c.
void MeshBuilder::Quad(const Corner& a, const Corner& b, const Corner& c, const Corner& d)
{
	Triangle(a, b, c);
	Triangle(a, c, d);
}

// Takes the corners as bottom left, bottom right, top right, top left of the region, where t = 1
// is the bottom.
void MeshBuilder::RegionQuad(const Region& r, const vec3& a, const vec3& b, const vec3& c, const vec3& d)
{
	const Atlas& t = TextureAtlas;
	Quad({a, t.UV(r, 0, 1)}, {b, t.UV(r, 1, 1)}, {c, t.UV(r, 1, 0)}, {d, t.UV(r, 0, 0)});
}

// Starts at -z for s = 0 and passes +x at 0.25, +z at 0.5 and -x at 0.75. Both the tube's points
// and its baked shading use this, so they stay aligned.
vec3 TubeDirection(double s)
{
	const double a = 2.0 * M_PI * s;
	return vec3(float(std::sin(a)), 0.0f, float(-std::cos(a)));
}

void Tube(MeshBuilder& mesh, const Region& r, const std::vector<Section>& sections, int segments, bool capEnds)
{
	const Atlas& atlas = mesh.Texture();
	auto point = [&](const Section& sec, int i) {
		const vec3 d = TubeDirection(double(i) / segments);
		return sec.Centre + sec.XAxis * (d.x * sec.RadiusX) + sec.ZAxis * (d.z * sec.RadiusZ);
	};
	for (size_t k = 0; k + 1 < sections.size(); k++) {
		const Section& a = sections[k];
		const Section& b = sections[k + 1];
		for (int i = 0; i < segments; i++) {
			// The last segment ends at s = 1 rather than wrapping to 0, which would squeeze the
			// whole region backwards into it.
			const double s0 = double(i) / segments, s1 = double(i + 1) / segments;
			mesh.Quad({point(a, i), atlas.UV(r, s0, a.T)}, {point(a, i + 1), atlas.UV(r, s1, a.T)},
				{point(b, i + 1), atlas.UV(r, s1, b.T)}, {point(b, i), atlas.UV(r, s0, b.T)});
		}
	}
	if (!capEnds || sections.empty()) return;
	for (const Section* end : {&sections.front(), &sections.back()}) {
		// An end drawn to a point has no opening to close.
		if (end->RadiusX <= 0 && end->RadiusZ <= 0) continue;
		for (int i = 0; i < segments; i++) {
			const double s0 = double(i) / segments, s1 = double(i + 1) / segments;
			mesh.Triangle({end->Centre, atlas.UV(r, (s0 + s1) * 0.5, end->T)}, {point(*end, i), atlas.UV(r, s0, end->T)},
				{point(*end, i + 1), atlas.UV(r, s1, end->T)});
		}
	}
}

// The first row gets t1 and the last t0, so rows are listed from the bottom up: heights 0, 3 and 4
// with t from 0 to 1 give 1, 0.25 and 0. Rows all at one height get t1, which avoids dividing by
// zero.
std::vector<Section> AlongY(const std::vector<std::array<float, 3>>& rows, double t0, double t1, const vec3& offset)
{
	std::vector<Section> out;
	if (rows.empty()) return out;
	const float first = rows.front()[0], last = rows.back()[0];
	for (const auto& row : rows) {
		Section s;
		s.Centre = offset + vec3(0, row[0], 0);
		s.RadiusX = row[1];
		s.RadiusZ = row[2];
		// t runs top to bottom of the region: from the highest section down.
		const double along = last != first ? (row[0] - first) / double(last - first) : 0.0;
		s.T = t1 + (t0 - t1) * along;
		out.push_back(s);
	}
	return out;
}

// Here a row starts with a fraction of the way from a to b, not a height, and t0 belongs to a. The
// two points must differ, since their difference is normalized.
std::vector<Section> Along(const vec3& a, const vec3& b, const vec3& xHint,
	const std::vector<std::array<float, 3>>& rows, double t0, double t1)
{
	vec3 along = b - a;
	along.normalize();
	const vec3 x = FigureFrames::PerpendicularTo(along, xHint);
	const vec3 z = x.cross(along);
	std::vector<Section> out;
	for (const auto& row : rows) {
		Section s;
		s.Centre = a + (b - a) * row[0];
		s.RadiusX = row[1];
		s.RadiusZ = row[2];
		s.XAxis = x;
		s.ZAxis = z;
		s.T = t0 + (t1 - t0) * row[0];
		out.push_back(s);
	}
	return out;
}

// The faces come in the order -x, +x, -y and +y last, with -z and +z between them; a null entry
// leaves that side open.
void Box(MeshBuilder& mesh, const vec3& min, const vec3& max, const Region* const faces[6])
{
	const float x0 = min.x, y0 = min.y, z0 = min.z, x1 = max.x, y1 = max.y, z1 = max.z;
	// Each quad starts at its bottom left seen from outside.
	if (faces[0]) mesh.RegionQuad(*faces[0], {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0});
	if (faces[1]) mesh.RegionQuad(*faces[1], {x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1});
	if (faces[2]) mesh.RegionQuad(*faces[2], {x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0});
	if (faces[3]) mesh.RegionQuad(*faces[3], {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1});
	if (faces[4]) mesh.RegionQuad(*faces[4], {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1});
	if (faces[5]) mesh.RegionQuad(*faces[5], {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0});
}

void Box(MeshBuilder& mesh, const vec3& min, const vec3& max, const Region& all)
{
	const Region* faces[6] = {&all, &all, &all, &all, &all, &all};
	Box(mesh, min, max, faces);
}

void Beam(MeshBuilder& mesh, const vec3& a, const vec3& b, float width, const Region& r)
{
	vec3 along = b - a;
	along.normalize();
	// A hint nearly parallel to the beam would not fix a direction across it, so steep beams use
	// the x axis.
	const vec3 across = FigureFrames::PerpendicularTo(along, std::fabs(along.y) < 0.9f ? YAxis : XAxis);
	const vec3 other = across.cross(along);
	// The four corners between the two, so the faces lie along them.
	vec3 x = across + other, z = other - across;
	x.normalize();
	z.normalize();
	// Half the diagonal of the square section: a width of 0.2 gives corners 0.141 from the axis
	// and faces 0.1 from it.
	const float radius = width * float(M_SQRT1_2);
	Section s0, s1;
	s0.Centre = a;
	s1.Centre = b;
	s0.RadiusX = s0.RadiusZ = s1.RadiusX = s1.RadiusZ = radius;
	s0.XAxis = s1.XAxis = x;
	s0.ZAxis = s1.ZAxis = z;
	s0.T = 1;
	s1.T = 0;
	Tube(mesh, r, {s0, s1}, 4);
}

BoxSkin AddShadedBox(Atlas& atlas, int width, int height, const RegionPainter& material)
{
	// Has to keep the face order of Box, or sides would carry the light of another direction.
	static const vec3 normals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}};
	BoxSkin skin;
	for (int i = 0; i < 6; i++) {
		const vec3 n = normals[i];
		// The material and normal are captured by value because the painter outlives this call.
		skin.Face[i] = atlas.Add(width, height, [material, n](double s, double t) { return Shading::Lit(material(s, t), n); });
	}
	return skin;
}

// Shades as for an upright tube; one laid in another direction with the same region keeps that
// light.
Region AddShadedTube(Atlas& atlas, int width, int height, const RegionPainter& material)
{
	return atlas.Add(width, height, [material](double s, double t) { return Shading::Lit(material(s, t), TubeDirection(s)); });
}

} // namespace ModelGen
