#pragma once

#include "math/geometry.h"

#include <cstdint>

struct ViewState;

namespace Render {
class Texture;
}

// Drawing the mesh the level-of-detail update enabled: nodes culled hierarchically
// against the view frustum, each node's own triangles as fans chosen by its enabled
// children and vertices, surface tiles from the texture cache mapped by texture
// coordinate generation, an additive detail texture near the viewer and a pass
// limited to the rider's shadow. Main thread only, with the GL context for Render
// and RenderShadow; DrawPass needs no GL.
namespace TerrainMesh {

class VertexSink;

enum PassID : int {
	MAIN_PASS = 0,   // culling and surface textures
	DETAIL_PASS = 1, // the cull box round the viewer, nodes the main pass saw
	SHADOW_PASS = 2, // the cull box round the shadow
};

constexpr int DETAIL_EXTENT = 100;        // metres round the viewer
constexpr int DETAIL_REPEAT_SHIFT = 4;    // the detail texture repeats every 16 m
constexpr int MIN_SURFACE_TILE_LEVEL = 4; // 16 m

// Draws the terrain for one depth pass of a view: the main pass and, with
// "DetailMapping", the detail pass. Called twice per frame. A detail texture that
// cannot be loaded throws Render::NewTextureError.
void Render(const ViewState& view);
// The mesh within radius of center (horizontally) for the rider's shadow; the caller
// has set texture, blending and texture generation.
void RenderShadow(const ViewState& view, const vec3& center, float radius);

// Deletes the detail texture (it belongs to the GL context); the next Render loads
// it again. Call before the context closes.
void CloseRender();

// The drawing of one pass without GL state: the main pass culls against Frustum
// (clip Clip::ALL_INSIDE draws everything) and, unless textureSet, binds tiles; the
// others keep to the cull box and the nodes the last main pass saw.
void DrawPass(PassID pass, int clip, bool textureSet, VertexSink& sink);
// Frustum from the view's planes.
void SetFrustum(const ViewState& view);
// Forgets the bound tile: the next request binds and maps again.
void ForgetSurfaceTexture();

// Binds the surface tile of side 2^level with corner (x, z) (world metres), or the
// coarser tile the cache answers with, and maps it when its key differs from the
// bound one. Keys decide, not texture pointers: the cache recycles textures.
void RequestAndSetTexture(int x, int z, int level, VertexSink& sink);
// The tile level for the node square of side 2^nodeLevel at (x, z): 4 when the
// viewer is inside it (edges included), else by distance to its nearer edge. True
// when the far edge wants the same level (the whole square can share one tile).
bool ComputeDesiredBlockScaleLevel(int* level, int x, int z, int nodeLevel);
// Number of significant bits, the argument clamped to 0 .. 2047.
int Log2(int value);
// Texture generation planes (object-linear, coefficients of x, y, z, 1) that put the
// tile's first and last texel centres on its edges, so neighbours share edge texels.
void TileTexGenPlanes(int x0, int z0, int level, float s[4], float t[4]);

int GetRenderedTriangleCount();

// A damaged heap block found by the once-per-frame guard check: "%d: x%X x%X" (block,
// first and second guard word), for the overlay at (630, 200), right-aligned, font 1,
// white. The default prints each damaged block once on the console.
void SetHeapDamageReporter(void (*report)(const char* text));
// The check itself; returns the number of damaged blocks.
int CheckHeapGuards();

} // namespace TerrainMesh
