/*
 * Draws the enabled part of the quadtree as triangle fans into a VertexSink, choosing surface
 * tiles by distance from the viewer. SetFrustum must come before the main pass, which culls nodes
 * and records the result in their RefBits; the other passes read those bits, so they depend on a
 * main pass for the same view. Texture and tile mapping are cached across calls until
 * ForgetSurfaceTexture. The heap guard check at the end is independent of drawing.
 */
#include "terrain/terrainmeshrender.h"

#include "core/console.h"
#include "math/clip.h"
#include "math/view.h"
#include "terrain/surface.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmeshinternal.h"
#include "terrain/vertexsink.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>

namespace TerrainMesh {

Plane Frustum[6];
int CullBoxX = 0, CullBoxZ = 0;
int CullBoxExtent = 0;
int TextureDetailDivisor = 6;

namespace {

// The bound surface tile; level -1 when none.
struct TileKey {
	int X = 0, Z = 0, Level = -1;
	bool operator==(const TileKey&) const = default;
};
TileKey CurrentTile;
Render::Texture* CurrentSurfaceTexture = nullptr;
// Kept apart from the pointer so that a null texture still gets bound on the first request after
// ForgetSurfaceTexture.
bool CurrentTextureBound = false;

// By the mask of child quadrants that are not enabled (bit i for quadrant i): the
// first not-enabled quadrant of the cyclic run and the run's length. Masks 0, 5, 10
// and 15 are drawn without the table.
struct FanStart {
	uint8_t StartEdge;
	uint8_t Quadrants;
};
// Mask 9 (quadrants 0 and 3) gives {3, 2}: the run starts at quadrant 3 and wraps round to 0.
constexpr FanStart FAN_INFO[16] = {
	{0, 0}, {0, 1}, {1, 1}, {0, 2}, {2, 1}, {0, 0}, {1, 2}, {0, 3},
	{3, 1}, {3, 2}, {0, 0}, {3, 3}, {2, 2}, {2, 3}, {1, 3}, {0, 0},
};

// Z grows southward, so north is -1. Quadrant k lies between edge k and edge (k + 1) & 3, which
// the fan loops rely on.
constexpr int EDGE_DX[4] = {1, 0, -1, 0};
constexpr int EDGE_DZ[4] = {0, -1, 0, 1};
constexpr int CORNER_DX[4] = {1, -1, -1, 1};
constexpr int CORNER_DZ[4] = {-1, -1, 1, 1};

class FanWriter {
public:
	FanWriter(const qsquare& s, const quadcornerdata& cd, VertexSink& sink)
		: S(s), Cd(cd), Sink(sink), Half(1 << cd.Level), Cx(cd.OriginX + Half), Cz(cd.OriginZ + Half)
	{
	}

	bool EdgeEnabled(int k) const { return (S.EnabledMask & (1 << k)) != 0; }
	void Begin()
	{
		Sink.BeginFan();
		Sink.Vertex(Cx, S.Height[0], Cz);
		Vertices = 1;
	}
	void Edge(int k) { Emit(Cx + EDGE_DX[k] * Half, S.Height[k + 1], Cz + EDGE_DZ[k] * Half); }
	void Corner(int k) { Emit(Cx + CORNER_DX[k] * Half, Cd.Corner[k], Cz + CORNER_DZ[k] * Half); }
	void End()
	{
		Sink.EndFan();
		// A fan of n vertices, centre included, has n - 2 triangles: a childless node with no edge
		// vertices emits 6 and draws 4.
		Stats.Triangles += Vertices - 2;
	}

private:
	void Emit(int x, int height, int z)
	{
		Sink.Vertex(x, height, z);
		Vertices++;
	}

	const qsquare& S;
	const quadcornerdata& Cd;
	VertexSink& Sink;
	const int Half, Cx, Cz;
	int Vertices = 0;
};

// The node's own triangles over its quadrants whose children are not enabled.
void DrawFans(const qsquare& s, const quadcornerdata& cd, VertexSink& sink)
{
	FanWriter fan(s, cd, sink);
	const int notEnabled = (~s.EnabledMask >> 4) & 15;
	if (notEnabled == 15) {
		fan.Begin();
		// Corner 0 is emitted again at k = 4 to close the fan.
		fan.Corner(0);
		for (int k = 1; k <= 4; k++) {
			if (fan.EdgeEnabled(k & 3)) fan.Edge(k & 3);
			fan.Corner(k & 3);
		}
		fan.End();
		return;
	}
	if (notEnabled == 5 || notEnabled == 10) {
		// Children on one diagonal: a two-triangle fan in each of the other quadrants.
		for (int k = 0; k < 4; k++) {
			if (!(notEnabled & (1 << k))) continue;
			fan.Begin();
			// Both edge vertices border an enabled child, which needs them, so neither is tested.
			fan.Edge(k);
			fan.Corner(k);
			fan.Edge((k + 1) & 3);
			fan.End();
		}
		return;
	}
	// Mask 9 emits the south edge, SE corner, east edge if enabled, NE corner and north edge. Mask
	// 0 does not get here, since RenderNode returns when all four children are enabled.
	const FanStart info = FAN_INFO[notEnabled];
	int edge = info.StartEdge;
	fan.Begin();
	fan.Edge(edge);
	for (int n = 0; n < info.Quadrants; n++) {
		fan.Corner(edge);
		edge = (edge + 1) & 3;
		// The run's last edge vertex is always enabled: the child beyond it needs it.
		if (fan.EdgeEnabled(edge)) fan.Edge(edge);
	}
	fan.End();
}

// Each doubling of distance adds about one level. With divisor 6, 95 m gives the minimum level, 96
// m one more, and 1000 m gives 1000 / 6 >> 4 = 10, so four more.
int TileLevelAt(int distance)
{
	return MIN_SURFACE_TILE_LEVEL + Log2((distance / TextureDetailDivisor) >> 4);
}

void BindTileFor(const quadcornerdata& cd, int level, VertexSink& sink)
{
	// Masking rounds negative origins west and north too: at level 8, -300 becomes -512.
	const int mask = ~((1 << level) - 1);
	RequestAndSetTexture(cd.OriginX & mask, cd.OriginZ & mask, level, sink);
}

void RenderNode(qsquare* s, const quadcornerdata& cd, int clip, bool textureSet, PassID pass, VertexSink& sink)
{
	const int half = 1 << cd.Level;
	const int cx = cd.OriginX + half, cz = cd.OriginZ + half;
	if (pass == MAIN_PASS) {
		if (clip != Clip::ALL_INSIDE) {
			// Height bounds count 16 m, so the factor 8 yields midpoint and half range: bounds 10
			// and 14 give a centre at 192 m and a vertical radius of 32 m.
			const vec3 centre(float(cx), float(s->MaxHeight + s->MinHeight) * 8, float(cz));
			const float vertical = float(s->MaxHeight - s->MinHeight) * 8;
			const float r2 = vertical * vertical + 2 * float(half) * float(half);
			clip = Clip::ComputeSphereSquaredVisibility(centre, r2, Frustum, clip);
			if (clip == Clip::OUTSIDE) {
				// Only the top node of a culled subtree is marked. The other passes turn back
				// here, so old bits further down are not reached.
				s->RefBits |= REF_CULLED;
				return;
			}
		}
		// Also below a node wholly inside: a stale bit would hide the node from the
		// detail and shadow passes.
		s->RefBits &= uint8_t(~REF_CULLED);
	} else {
		if (s->RefBits & REF_CULLED) return;
		// Skips the node when the gap between its square and the box centre, on the larger axis,
		// exceeds the extent.
		if (std::max(std::abs(CullBoxX - cx) - half, std::abs(CullBoxZ - cz) - half) > CullBoxExtent) return;
	}

	const int nodeLevel = cd.Level + 1;
	int tileLevel = MIN_SURFACE_TILE_LEVEL;
	if (pass == MAIN_PASS && !textureSet) {
		const bool uniform = ComputeDesiredBlockScaleLevel(&tileLevel, cd.OriginX, cd.OriginZ, nodeLevel);
		// A uniform level smaller than the node would take several tiles, so that choice is left
		// to the descendants.
		if (uniform && tileLevel >= nodeLevel) {
			// One tile for the whole subtree: the state changes stay high in the tree.
			BindTileFor(cd, tileLevel, sink);
			textureSet = true;
		}
	}

	int enabledChildren = 0;
	for (int i = 0; i < 4; i++) {
		if (!(s->EnabledMask & (16 << i))) continue;
		enabledChildren++;
		quadcornerdata q;
		s->SetupCornerData(&q, cd, i);
		RenderNode(q.Square, q, clip, textureSet, pass, sink);
	}
	if (enabledChildren == 4) return;

	// Comes after the children, which may have bound tiles of their own. The tile is at least as
	// large as the node because all its fans are drawn under one mapping.
	if (pass == MAIN_PASS && !textureSet) BindTileFor(cd, std::max(tileLevel, nodeLevel), sink);
	DrawFans(*s, cd, sink);
}

void (*HeapDamageReporter)(const char*) = nullptr;
bool ReportedBlock[MQHBLOCKS] = {};

} // namespace

// Returns the bit width, one more than the floor of the logarithm: 0 gives 0, 1 gives 1, 10 gives
// 4, and 2047 or more gives 11.
int Log2(int value)
{
	return std::bit_width(unsigned(std::clamp(value, 0, 2047)));
}

bool ComputeDesiredBlockScaleLevel(int* level, int x, int z, int nodeLevel)
{
	const int size = 1 << nodeLevel;
	if (ViewX >= x && ViewX <= x + size && ViewZ >= z && ViewZ <= z + size) {
		*level = MIN_SURFACE_TILE_LEVEL;
		return false;
	}
	const int dx = ViewX < x ? x - ViewX : ViewX - (x + size);
	const int dz = ViewZ < z ? z - ViewZ : ViewZ - (z + size);
	// An axis on which the viewer lies within the node's span gives a value of zero or less, so
	// the other axis decides.
	const int nearDistance = std::max(dx, dz);
	*level = TileLevelAt(nearDistance);
	// The far side is size further away. With divisor 6, a 256 m node at 1000 m has level offset 4
	// at both ends and is uniform; a 1024 m node reaches 5 and is not.
	return *level == TileLevelAt(nearDistance + size);
}

// Maps the tile's span to 1/128 .. 127/128, half a texel in from each border when the tile has 64
// texels, so filtering stays inside it.
void TileTexGenPlanes(int x0, int z0, int level, float s[4], float t[4])
{
	const float scale = 63.0f / (64.0f * float(1 << level));
	s[0] = scale, s[1] = 0, s[2] = 0, s[3] = -scale * float(x0) + 1.0f / 128;
	t[0] = 0, t[1] = 0, t[2] = scale, t[3] = -scale * float(z0) + 1.0f / 128;
}

void RequestAndSetTexture(int x, int z, int level, VertexSink& sink)
{
	int mapX = x + WORLD_HALF_SIZE, mapZ = z + WORLD_HALF_SIZE;
	Render::Texture* texture = Surface::GetSurfaceTexture(&mapX, &mapZ, &level, CurrentFrameNumber);
	if (!CurrentTextureBound || texture != CurrentSurfaceTexture) {
		sink.BindTexture(texture);
		CurrentSurfaceTexture = texture;
		CurrentTextureBound = true;
	}
	// Built after the call, which takes position and level by address, so the mapping follows the
	// tile actually delivered.
	const TileKey key{mapX - WORLD_HALF_SIZE, mapZ - WORLD_HALF_SIZE, level};
	if (key != CurrentTile) {
		sink.MapTile(key.X, key.Z, key.Level);
		CurrentTile = key;
	}
}

// Needed whenever other code may have changed the sink's texture or mapping; otherwise the next
// request could match the cache and send nothing.
void ForgetSurfaceTexture()
{
	CurrentTile = TileKey();
	CurrentSurfaceTexture = nullptr;
	CurrentTextureBound = false;
}

void SetFrustum(const ViewState& view)
{
	std::copy(view.ClipPlane, view.ClipPlane + 6, Frustum);
	Clip::TransformFrustum(Frustum, view.CameraMatrix);
}

void DrawPass(PassID pass, int clip, bool textureSet, VertexSink& sink)
{
	if (Root) RenderNode(Root, RootCornerData, clip, textureSet, pass, sink);
}

int GetRenderedTriangleCount()
{
	return Stats.Triangles;
}

void SetHeapDamageReporter(void (*report)(const char*))
{
	HeapDamageReporter = report;
}

int CheckHeapGuards()
{
	int damaged = 0;
	uint32_t first = 0, second = 0;
	for (int block = 0; GetHeapBlockGuards(block, &first, &second); block++) {
		if (first == HEAP_GUARD && second == HEAP_GUARD) continue;
		damaged++;
		char text[64];
		std::snprintf(text, sizeof text, "%d: x%X x%X", block, first, second);
		// A reporter hears of a damaged block on every check, while the console names each block
		// once.
		if (HeapDamageReporter) {
			HeapDamageReporter(text);
		} else if (!ReportedBlock[block]) {
			ReportedBlock[block] = true;
			Console::Printf("terrain heap damaged: %s\n", text);
		}
	}
	return damaged;
}

} // namespace TerrainMesh
