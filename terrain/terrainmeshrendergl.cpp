/*
 * Sets up the GL state, scaled matrix and texture generation for terrain drawing, while DrawPass
 * walks the mesh and sends its tiles and fans to the one shared sink. Render runs the main pass
 * first, since the detail pass draws only nodes that pass saw. The detail and shadow passes take
 * their area from the cull box variables, which must be written before DrawPass.
 */
#include "terrain/terrainmeshrender.h"

#include "core/config.h"
#include "math/clip.h"
#include "math/view.h"
#include "render/render.h"
#include "render/texture.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmeshinternal.h"
#include "terrain/vertexsink.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace TerrainMesh {
namespace {

class GLVertexSink : public VertexSink {
public:
	void BindTexture(Render::Texture* texture) override
	{
		Render::SetTexture(texture);
		// Committed before the next fan begins, because GL accepts no texture bind between glBegin
		// and glEnd.
		Render::CommitRenderState();
	}
	void MapTile(int x0, int z0, int level) override
	{
		float s[4], t[4];
		TileTexGenPlanes(x0, z0, level, s, t);
		glTexGenfv(GL_S, GL_OBJECT_PLANE, s);
		glTexGenfv(GL_T, GL_OBJECT_PLANE, t);
	}
	void BeginFan() override { glBegin(GL_TRIANGLE_FAN); }
	void Vertex(int x, int height, int z) override { glVertex3f(float(x), float(height), float(z)); }
	void EndFan() override { glEnd(); }
};

GLVertexSink Sink;
Render::Texture* Detail = nullptr;
int LastFrame = INT_MIN;

// Heights are raw 1/16 m counts; texture coordinates come from object positions.
void BeginTerrainDrawing()
{
	glPushMatrix();
	glScalef(1, HEIGHT_TO_METERS_FACTOR, 1);
	glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
	glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
	glEnable(GL_TEXTURE_GEN_S);
	glEnable(GL_TEXTURE_GEN_T);
}

void EndTerrainDrawing()
{
	glDisable(GL_TEXTURE_GEN_S);
	glDisable(GL_TEXTURE_GEN_T);
	glPopMatrix();
}

void DrawDetailPass()
{
	// With fog on, the fog colour would be blended in again with the detail layer. It comes back
	// from the "Fog" setting, not from the state found on entry.
	glDisable(GL_FOG);
	Render::SetTexture(Detail);
	Render::EnableLightmapBlend();
	Render::CommitRenderState();
	constexpr float repeat = 1.0f / (1 << DETAIL_REPEAT_SHIFT);
	// Relative to the viewer's 16 m cell, so the coordinates stay small and exact.
	const int cellX = ViewX & ~((1 << DETAIL_REPEAT_SHIFT) - 1), cellZ = ViewZ & ~((1 << DETAIL_REPEAT_SHIFT) - 1);
	// For ViewX = 37 the cell starts at 32, so x = 37 gets 37/16 - 2 = 0.3125. The offset is a
	// whole number of repeats, so the pattern stays put when the viewer changes cell.
	const float s[4] = {repeat, 0, 0, -float(cellX) * repeat};
	const float t[4] = {0, 0, repeat, -float(cellZ) * repeat};
	glTexGenfv(GL_S, GL_OBJECT_PLANE, s);
	glTexGenfv(GL_T, GL_OBJECT_PLANE, t);
	CullBoxX = ViewX;
	CullBoxZ = ViewZ;
	CullBoxExtent = DETAIL_EXTENT;
	DrawPass(DETAIL_PASS, 0, false, Sink);
	Render::DisableLightmapBlend();
	Render::CommitRenderState();
	if (Config::GetBool("Fog")) glEnable(GL_FOG);
}

} // namespace

void Render(const ViewState& view)
{
	// Two calls share a frame number, so the counters add up over both depth passes.
	if (view.FrameNumber != LastFrame) {
		LastFrame = view.FrameNumber;
		Stats.Triangles = 0;
		Stats.NodesEnabled = 0;
		CheckHeapGuards();
	}
	if (!Root) return;
	TextureDetailDivisor = std::clamp(Config::GetInt("TextureDetailSlider"), 1, 10);

	if (Config::GetBool("F4Pressed") && Detail) {
		Render::DeleteTexture(Detail);
		Detail = nullptr;
	}
	// Loaded when first wanted, so a view without detail mapping needs no detail image.
	const bool detailMapping = Config::GetBool("DetailMapping");
	// Loading can throw, so it comes before the matrix push in BeginTerrainDrawing, which would
	// otherwise stay unbalanced.
	if (detailMapping && !Detail) Detail = Render::NewTexture("detail.psd", false, true, true, true);

	glColor4f(1, 1, 1, 1);
	Render::SetTexture(nullptr);
	Render::DisableLightmapBlend();
	Render::CommitRenderState();
	// The texture was just unset, so a remembered tile key would wrongly skip the first bind.
	ForgetSurfaceTexture();

	BeginTerrainDrawing();
	SetFrustum(view);
	DrawPass(MAIN_PASS, 0, Config::GetBool("NoTerrainTexture"), Sink);
	if (detailMapping) DrawDetailPass();
	EndTerrainDrawing();
}

void RenderShadow(const ViewState&, const vec3& center, float radius)
{
	// The negated range test also turns away a NaN radius.
	if (!Root || !std::isfinite(center.x) || !std::isfinite(center.z) || !(radius >= 0 && radius < 1e6f)) return;
	glPushMatrix();
	glScalef(1, HEIGHT_TO_METERS_FACTOR, 1);
	CullBoxX = static_cast<int>(std::lround(center.x));
	CullBoxZ = static_cast<int>(std::lround(center.z));
	CullBoxExtent = static_cast<int>(radius + 0.5f);
	DrawPass(SHADOW_PASS, 0, false, Sink);
	glPopMatrix();
}

void CloseRender()
{
	if (Detail) Render::DeleteTexture(Detail);
	Detail = nullptr;
}

} // namespace TerrainMesh
