/*
 * Draws a model as a sheet of pictures with a small software rasteriser. Render collects mesh
 * blocks as pieces, or one image as a stamp, frames them by their bounds and lays a ground under
 * them. For every camera a fresh View takes all the triangles and is then copied into its cell of
 * the sheet. Pieces and stamps hold bare pointers, so the assets and Render's own ground and snow
 * must stay alive and in place until the last view is drawn.
 */
#include "tools/modelgen/turntable.h"

#include "core/error.h"
#include "tools/modelgen/figurepose.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace ModelGen::Turntable {
namespace {

struct Piece {
	const VMMBlock* Block;
	const bitmap32* Texture;
	matrix Transform;
	bool AlphaTest = false;
};

// Right, Up and Forward are perpendicular unit vectors. Focal is in pixels: an offset d at depth z
// lands Focal * d / z from the middle.
struct Camera {
	vec3 Eye, Right, Up, Forward;
	float Focal;
};

// A stamp stands on its base point facing the viewer, as the game draws it.
struct Stamp {
	const bitmap32* Texture;
	float Width, Height;
};

// One square picture with its own depth buffer. Depth is measured along the camera's Forward, and
// starts so large that the first triangle on a pixel wins over the sky.
class View {
public:
	explicit View(int size) : Size(size), Colour(size * size), Depth(size * size, 1e30f)
	{
		for (int y = 0; y < size; y++) {
			const double t = double(y) / size;
			for (int x = 0; x < size; x++) {
				Colour[size_t(y) * size + x] = MakePixel(uint32_t(150 + 60 * t), uint32_t(180 + 50 * t), uint32_t(220 + 25 * t), 255);
			}
		}
	}

	// Projects the corners, then tests each pixel centre in the triangle's bounding box. Triangles
	// of either winding are drawn, so a mesh shows its back faces too.
	void Draw(const Camera& cam, const vec3 p[3], const VMMUV uv[3], const bitmap32& tex, bool alphaTest)
	{
		float sx[3], sy[3], iz[3];
		for (int i = 0; i < 3; i++) {
			const vec3 d = p[i] - cam.Eye;
			const float z = d.dot(cam.Forward);
			// Nothing is clipped: one corner too near or behind drops the whole triangle, which
			// also keeps 1 / z positive and finite.
			if (z < 0.05f) return; // the camera stays outside every model
			iz[i] = 1.0f / z;
			sx[i] = Size * 0.5f + cam.Focal * d.dot(cam.Right) * iz[i];
			sy[i] = Size * 0.5f - cam.Focal * d.dot(cam.Up) * iz[i];
		}
		// Twice the signed area on screen. Its sign follows the winding, and dividing by it below
		// makes the weights positive inside either way; a triangle seen edge-on would divide by
		// almost nothing.
		const float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
		if (std::fabs(area) < 1e-8f) return;
		const int x0 = std::max(0, int(std::floor(std::min({sx[0], sx[1], sx[2]}))));
		const int x1 = std::min(Size - 1, int(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
		const int y0 = std::max(0, int(std::floor(std::min({sy[0], sy[1], sy[2]}))));
		const int y1 = std::min(Size - 1, int(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
		for (int y = y0; y <= y1; y++) {
			for (int x = x0; x <= x1; x++) {
				const float px = x + 0.5f, py = y + 0.5f;
				float w[3];
				for (int i = 0; i < 3; i++) {
					const int a = (i + 1) % 3, b = (i + 2) % 3;
					// The weight of corner i is the share of the area between the pixel and the
					// opposite edge; the three add up to 1.
					w[i] = ((sx[b] - sx[a]) * (py - sy[a]) - (sy[b] - sy[a]) * (px - sx[a])) / area;
				}
				// A weight of zero counts as inside, so a pixel centre on an edge shared by two
				// triangles leaves no gap.
				if (w[0] < 0 || w[1] < 0 || w[2] < 0) continue;
				// 1 / z runs evenly across the screen, z does not. Halfway between corners at
				// depths 1 and 3, inv is 0.667 and the depth 1.5, not 2.
				const float inv = w[0] * iz[0] + w[1] * iz[1] + w[2] * iz[2];
				const float depth = 1.0f / inv;
				const size_t at = size_t(y) * Size + x;
				if (depth >= Depth[at]) continue;
				// u / z is blended and multiplied back by the depth. With u from 0 to 1 in the
				// same example this gives 0.25; a plain blend would give 0.5 and bend the texture.
				const float u = (w[0] * uv[0].u * iz[0] + w[1] * uv[1].u * iz[1] + w[2] * uv[2].u * iz[2]) * depth;
				const float v = (w[0] * uv[0].v * iz[0] + w[1] * uv[1].v * iz[1] + w[2] * uv[2].v * iz[2]) * depth;
				const uint32_t texel = Sample(tex, u, v);
				// Tested before the depth is written, or clear texels would hide whatever is drawn
				// behind them later.
				if (alphaTest && PixelChannel(texel, 3) < 128) continue;
				Depth[at] = depth;
				Colour[at] = texel | 0xFF000000u;
			}
		}
	}

	// The square must lie wholly inside the sheet; left and top are not clamped.
	void CopyTo(bitmap32& sheet, int left, int top) const
	{
		for (int y = 0; y < Size; y++) {
			for (int x = 0; x < Size; x++) sheet.data[size_t(top + y) * sheet.width + left + x] = Colour[size_t(y) * Size + x];
		}
	}

private:
	static uint32_t Sample(const bitmap32& tex, float u, float v)
	{
		// Bilinear, clamped: what the game's filtering shows close up.
		const float fx = std::clamp(u, 0.0f, 1.0f) * tex.width - 0.5f, fy = std::clamp(v, 0.0f, 1.0f) * tex.height - 0.5f;
		// Texel centres lie at halves, so u = 0 gives fx = -0.5, ix = -1 and ax = 0.5. A plain
		// cast would round towards zero and make ax negative.
		const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
		const float ax = fx - ix, ay = fy - iy;
		float out[4] = {};
		for (int dy = 0; dy < 2; dy++) {
			for (int dx = 0; dx < 2; dx++) {
				const int cx = std::clamp(ix + dx, 0, tex.width - 1), cy = std::clamp(iy + dy, 0, tex.height - 1);
				const uint32_t p = tex.data[size_t(cy) * tex.width + cx];
				const float weight = (dx ? ax : 1 - ax) * (dy ? ay : 1 - ay);
				for (int c = 0; c < 4; c++) out[c] += weight * PixelChannel(p, c);
			}
		}
		return MakePixel(uint32_t(out[0] + 0.5f), uint32_t(out[1] + 0.5f), uint32_t(out[2] + 0.5f), uint32_t(out[3] + 0.5f));
	}

	int Size;
	std::vector<uint32_t> Colour;
	std::vector<float> Depth;
};

// The first face names the texture for the whole block, so all faces of a block must share one.
const bitmap32& TextureOf(const Assets& assets, const VMMBlock& block)
{
	const std::string& name = block.Faces.empty() ? std::string() : block.Faces.front().Texture;
	const auto found = assets.Images.find(name);
	if (found == assets.Images.end()) throw Error::Format("turntable: no texture %s", name.c_str());
	return *found->second.Pixels;
}

void AddMesh(const Assets& assets, const std::string& name, const matrix& transform, std::vector<Piece>* pieces)
{
	const auto mesh = assets.Meshes.find(name);
	if (mesh == assets.Meshes.end()) throw Error::Format("turntable: no mesh %s", name.c_str());
	for (const VMMBlock& block : mesh->second.Blocks) pieces->push_back({&block, &TextureOf(assets, block), transform});
}

// The box around everything, for framing.
void Bounds(const std::vector<Piece>& pieces, const std::vector<Stamp>& stamps, vec3* lo, vec3* hi)
{
	*lo = vec3(1e9f, 1e9f, 1e9f);
	*hi = vec3(-1e9f, -1e9f, -1e9f);
	auto grow = [&](const vec3& p) {
		for (int a = 0; a < 3; a++) {
			(*lo)[a] = std::min((*lo)[a], p[a]);
			(*hi)[a] = std::max((*hi)[a], p[a]);
		}
	};
	for (const Piece& piece : pieces) {
		for (const vec3& v : piece.Block->Vertices) grow(piece.Transform * v);
	}
	// A stamp turns with the viewer, so its width counts along z as well as x.
	for (const Stamp& s : stamps) {
		grow(vec3(-0.5f * s.Width, 0, -0.5f * s.Width));
		grow(vec3(0.5f * s.Width, s.Height, 0.5f * s.Width));
	}
}

} // namespace

std::unique_ptr<bitmap32> Render(const Assets& assets, const std::string& name)
{
	std::vector<Piece> pieces;
	std::vector<Stamp> stamps;
	// These names are tried first, then meshes, then levels of detail, then images; an asset that
	// shares a name with an earlier kind is not reached.
	if (name == "figure" || name == "figure-crouch") {
		const FigurePose::Joints joints =
			FigurePose::Solve(name == "figure" ? FigurePose::ConstructionPose() : FigurePose::ResetPose());
		for (int part = 0; part < FigureFrames::PART_COUNT; part++) {
			AddMesh(assets, FigureFrames::PART_FILES[part], FigurePose::PartFrame(joints, FigureFrames::Part(part)), &pieces);
		}
	} else if (assets.Meshes.count(name)) {
		AddMesh(assets, name, matrix(), &pieces);
	} else if (const auto lod = assets.LODs.find(name); lod != assets.LODs.end() && !lod->second.Levels.empty()) {
		AddMesh(assets, lod->second.Levels.front().ModelName, matrix(), &pieces);
	} else if (const auto image = assets.Images.find(name); image != assets.Images.end() && image->second.PrintedSize > 0) {
		const bitmap32& picture = *image->second.Pixels;
		const float width = image->second.PrintedSize;
		// The height keeps the picture's proportions: 128 by 256 pixels printed 3.8 wide stands
		// 7.6 high.
		stamps.push_back({&picture, width, width * float(picture.height) / float(picture.width)});
	} else {
		throw Error::Format("turntable: nothing to show as %s (a mesh, a lod, a stamp, figure or figure-crouch)", name.c_str());
	}

	vec3 lo, hi;
	Bounds(pieces, stamps, &lo, &hi);
	// Snow to stand on, at the origin's height (the board's base for the figure),
	// with a line every metre.
	// A model hanging below its origin (the chair) gets the snow well below it.
	const bool figure = name.rfind("figure", 0) == 0;
	// Low models, reaching no higher than 0.5, get the ground 0.5 under their lowest point. Any
	// name that starts with "figure" stands on its lowest point instead.
	const float groundY = figure ? lo.y : hi.y <= 0.5f ? lo.y - 0.5f : 0.0f;
	// Whatever lies below the ground is left out of the framing.
	lo.y = std::max(lo.y, groundY);
	const float groundHalf = std::max(hi.x - lo.x, hi.z - lo.z) * 0.75f + 1.0f;
	// Eight texels to a metre: a groundHalf of 4 gives 64 across 8 metres. Cutting to whole metres
	// before multiplying keeps the count a multiple of the 8 texel line spacing.
	const int groundTexels = std::clamp(int(groundHalf * 2) * 8, 8, 4096);
	bitmap32 snow(groundTexels, groundTexels);
	for (int y = 0; y < groundTexels; y++) {
		for (int x = 0; x < groundTexels; x++) {
			const bool line = x % 8 == 0 || y % 8 == 0;
			snow.data[size_t(y) * groundTexels + x] = line ? MakePixel(190, 200, 215, 255) : MakePixel(236, 240, 248, 255);
		}
	}
	// In small squares, so that those behind the camera drop out alone.
	VMMBlock ground;
	constexpr int GROUND_STEPS = 24;
	for (int j = 0; j <= GROUND_STEPS; j++) {
		for (int i = 0; i <= GROUND_STEPS; i++) {
			const float u = float(i) / GROUND_STEPS, v = float(j) / GROUND_STEPS;
			ground.Vertices.push_back({(2 * u - 1) * groundHalf, groundY, (2 * v - 1) * groundHalf});
			ground.UVs.push_back({u, v});
		}
	}
	for (int j = 0; j < GROUND_STEPS; j++) {
		for (int i = 0; i < GROUND_STEPS; i++) {
			// Rows hold 25 vertices, so j = 1, i = 2 gives a = 27, b = 28, d = 52 in the next row
			// and c = 53 across the diagonal.
			const uint16_t a = uint16_t(j * (GROUND_STEPS + 1) + i), b = uint16_t(a + 1), c = uint16_t(a + GROUND_STEPS + 2),
						   d = uint16_t(a + GROUND_STEPS + 1);
			for (const auto& [p, q, r] : {std::array<uint16_t, 3>{a, b, c}, std::array<uint16_t, 3>{a, c, d}}) {
				VMMFace face;
				// Vertices and UVs were pushed in pairs, so one index serves both.
				face.Vertex[0] = face.UV[0] = p;
				face.Vertex[1] = face.UV[1] = q;
				face.Vertex[2] = face.UV[2] = r;
				ground.Faces.push_back(face);
			}
		}
	}
	matrix groundPlace;
	groundPlace.Origin = vec3(std::round((lo.x + hi.x) * 0.5f), 0, std::round((lo.z + hi.z) * 0.5f));
	// Added after Bounds, so that the wide ground does not shrink the model in the picture.
	pieces.push_back({&ground, &snow, groundPlace});
	const vec3 centre = (lo + hi) * 0.5f;
	const float radius = std::max(0.1f, (hi - lo).magnitude() * 0.5f);
	constexpr float FOCAL_FACTOR = 1.3f; // about 42 degrees across
	// With a radius of 2 the eye is 2.99 away, and a point 2 to the side of the centre lands 139
	// pixels from the middle, of 160.
	const float distance = radius * FOCAL_FACTOR * 1.15f;

	constexpr int COLUMNS = 4;
	// VIEWS must be a multiple of COLUMNS: the division drops a part row, and CopyTo would then
	// write past the sheet.
	auto sheet = std::make_unique<bitmap32>(COLUMNS * VIEW_SIZE, (VIEWS / COLUMNS) * VIEW_SIZE);
	for (int view = 0; view < VIEWS; view++) {
		// Azimuth 0 looks from +z. The last two views stand at 30 and 210 degrees, raised by about
		// 63 and lowered by about 9 degrees.
		const double azimuth = view < 6 ? view * M_PI / 3.0 : (view == 6 ? M_PI / 6 : M_PI * 7 / 6);
		const double elevation = view < 6 ? 0.25 : (view == 6 ? 1.1 : -0.15);
		Camera cam;
		cam.Eye = centre + vec3(float(std::cos(elevation) * std::sin(azimuth)), float(std::sin(elevation)),
			float(std::cos(elevation) * std::cos(azimuth))) * distance;
		cam.Forward = centre - cam.Eye;
		cam.Forward.normalize();
		// Needs a Forward that is not vertical, or the cross product vanishes; an elevation must
		// stay short of 90 degrees either way.
		cam.Right = cam.Forward.cross(YAxis);
		cam.Right.normalize();
		cam.Up = cam.Right.cross(cam.Forward);
		cam.Focal = VIEW_SIZE * 0.5f * FOCAL_FACTOR;

		View out(VIEW_SIZE);
		for (const Piece& piece : pieces) {
			const VMMBlock& b = *piece.Block;
			for (const VMMFace& face : b.Faces) {
				vec3 p[3];
				VMMUV uv[3];
				for (int c = 0; c < 3; c++) {
					p[c] = piece.Transform * b.Vertices[face.Vertex[c]];
					// An untextured face takes the block's first UV at all corners, and so a
					// single colour; the block needs at least one UV.
					uv[c] = face.Textured ? b.UVs[face.UV[c]] : b.UVs.front();
				}
				out.Draw(cam, p, uv, *piece.Texture, piece.AlphaTest);
			}
		}
		for (const Stamp& s : stamps) {
			// Facing the viewer about the vertical, v = 1 at the bottom, as the game does.
			vec3 right = cam.Right;
			right.y = 0;
			right.normalize();
			const vec3 a = right * (-0.5f * s.Width), b = -a, up(0, s.Height, 0);
			const vec3 quad[4] = {a, b, b + up, a + up};
			const VMMUV uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
			const vec3 t0[3] = {quad[0], quad[1], quad[2]}, t1[3] = {quad[0], quad[2], quad[3]};
			const VMMUV u0[3] = {uvs[0], uvs[1], uvs[2]}, u1[3] = {uvs[0], uvs[2], uvs[3]};
			out.Draw(cam, t0, u0, *s.Texture, true);
			out.Draw(cam, t1, u1, *s.Texture, true);
		}
		out.CopyTo(*sheet, (view % COLUMNS) * VIEW_SIZE, (view / COLUMNS) * VIEW_SIZE);
	}
	return sheet;
}

} // namespace ModelGen::Turntable
