#pragma once

#include "objects/mesh.h"
#include "tools/texturegen/canvas.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// Building blocks of velmora-modelgen: texture atlases whose regions the meshes map
// into, and a mesh block builder with the shapes the models are made of. Meshes are
// drawn unlit, so every region is painted with its own shading.
namespace ModelGen {

// A rectangle of an atlas in pixels; painted whole, sampled one texel inside its
// border so that filtering does not pick up the neighbours.
struct Region {
	int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// s across the region (left to right), t down it (top to bottom), both 0 ... 1.
using RegionPainter = std::function<Colour(double s, double t)>;

// A texture made of regions, packed in rows in the order they are added.
class Atlas {
public:
	Atlas(std::string fileName, int width, int height);

	// Throws Error when the region does not fit any more.
	Region Add(int width, int height, RegionPainter painter);

	const std::string& FileName() const { return Name; }
	int Width() const { return W; }
	int Height() const { return H; }
	// The texture coordinate of (s, t) of a region.
	VMMUV UV(const Region& r, double s, double t) const;
	std::unique_ptr<bitmap32> Paint() const;

private:
	std::string Name;
	int W, H;
	int RowX = 0, RowY = 0, RowHeight = 0;
	std::vector<std::pair<Region, RegionPainter>> Regions;
};

struct Corner {
	vec3 Position;
	VMMUV UV;
};

// One mesh block with one texture. Equal positions and equal UVs are stored once.
class MeshBuilder {
public:
	explicit MeshBuilder(const Atlas& atlas);

	const Atlas& Texture() const { return TextureAtlas; }
	void Triangle(const Corner& a, const Corner& b, const Corner& c);
	// a b c d around the quad: triangles (a, b, c) and (a, c, d).
	void Quad(const Corner& a, const Corner& b, const Corner& c, const Corner& d);
	// A flat quad mapped onto a whole region: a at (0, 1), b at (1, 1), c at (1, 0),
	// d at (0, 0) (a picture seen upright with a b along its bottom edge).
	void RegionQuad(const Region& r, const vec3& a, const vec3& b, const vec3& c, const vec3& d);
	// Every later position goes through this transform first.
	void SetTransform(const matrix& m) { Transform = m; }

	VMMBlock Block() const { return Data; }

private:
	uint16_t PositionIndex(const vec3& p);
	uint16_t UVIndex(const VMMUV& uv);

	const Atlas& TextureAtlas;
	matrix Transform;
	VMMBlock Data;
	std::map<std::tuple<float, float, float>, uint16_t> Positions;
	std::map<std::pair<float, float>, uint16_t> UVs;
};

// The outward direction of a tube at s around it, in its section frame: s = 0 at the
// back (-z), 0.25 at +x, 0.5 at the front (+z), 0.75 at -x. Painters of tube regions
// shade by it.
vec3 TubeDirection(double s);

// A section of a tube: an ellipse about centre with radii along xAxis and zAxis, at
// t of the region.
struct Section {
	vec3 Centre;
	float RadiusX = 0, RadiusZ = 0;
	double T = 0;
	vec3 XAxis = ::XAxis;
	vec3 ZAxis = ::ZAxis;
};

// A closed tube through the sections, mapped onto the region with s around and each
// section's t along; ends with a radius above zero are closed by fans.
void Tube(MeshBuilder& mesh, const Region& r, const std::vector<Section>& sections, int segments,
	bool capEnds = true);
// Sections along y at the given heights, radii and t: a tube whose axis is the y axis.
std::vector<Section> AlongY(const std::vector<std::array<float, 3>>& heightRadiusXRadiusZ, double t0 = 0,
	double t1 = 1, const vec3& offset = ZeroVector);

// Sections along the line from a to b, each row {fraction of the way, radius across,
// radius in z}: x is xHint made perpendicular to the line, z = x cross the line.
// t runs from t0 at a to t1 at b.
std::vector<Section> Along(const vec3& a, const vec3& b, const vec3& xHint,
	const std::vector<std::array<float, 3>>& fractionRadiusXRadiusZ, double t0 = 0, double t1 = 1);

// An axis-aligned box; each face mapped whole onto its region, upright where the face
// is vertical. Faces in order -x, +x, -z, +z, bottom, top.
void Box(MeshBuilder& mesh, const vec3& min, const vec3& max, const Region* const faces[6]);
void Box(MeshBuilder& mesh, const vec3& min, const vec3& max, const Region& all);
// A box from a to b with a square section of side width, for beams and posts.
void Beam(MeshBuilder& mesh, const vec3& a, const vec3& b, float width, const Region& r);

// Regions painted with one material under the baked light: a box's six faces (in the
// order Box takes them, each lit by its own normal) and a tube (lit by TubeDirection
// round it, its axis taken as up).
struct BoxSkin {
	Region Face[6];
	const Region* Faces[6] = {&Face[0], &Face[1], &Face[2], &Face[3], &Face[4], &Face[5]};
	BoxSkin() = default;
	BoxSkin(const BoxSkin& other) { *this = other; }
	BoxSkin& operator=(const BoxSkin& other)
	{
		for (int i = 0; i < 6; i++) Face[i] = other.Face[i];
		return *this;
	}
};
BoxSkin AddShadedBox(Atlas& atlas, int width, int height, const RegionPainter& material);
Region AddShadedTube(Atlas& atlas, int width, int height, const RegionPainter& material);

} // namespace ModelGen
