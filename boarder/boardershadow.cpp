// The riders' shadows: each local player's figure painted into an image of its own,
// seen along the sun, and laid onto the terrain round the rider by texture
// coordinate generation.
#include "boarder/boarders.h"

#include "core/multiplayer.h"
#include "boarder/snowboarder.h"
#include "boarder/stickman.h"
#include "render/render.h"
#include "render/renderstate.h"
#include "render/texture.h"
#include "render/weather.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmeshrender.h"
#include "math/view.h"

#include <SDL_opengl.h>

#include <memory>

namespace Boarder {
namespace {

constexpr int SHADOW_IMAGE_SIZE = 128;
constexpr float SHADOW_SIZE = 3.2f;          // metres across the image
constexpr float SHADOW_TERRAIN_RADIUS = 4.0f; // terrain drawn with the shadow

struct ShadowImage {
	std::unique_ptr<bitmap32> Map;
	Render::Texture* Texture = nullptr;
};
ShadowImage Shadows[MultiPlayer::MAX_LOCAL_PLAYERS];

ShadowImage& ShadowOf(int player)
{
	ShadowImage& shadow = Shadows[player];
	if (!shadow.Map) {
		shadow.Map = std::make_unique<bitmap32>(SHADOW_IMAGE_SIZE, SHADOW_IMAGE_SIZE);
		shadow.Map->Fill(0);
		shadow.Texture = Render::NewTextureFromBitmap(shadow.Map.get(), true, false, false, false);
	}
	return shadow;
}

void RenderRiderShadow(const ViewState& view, const Snowboarder& rider, const BoarderModel& figure, int player)
{
	// The image's rows run along b, square to the sun and in the plane of the sun
	// and the rider's up axis; a sun along that axis takes the rider's X axis instead.
	const vec3 sun = Weather::GetSunDirection();
	vec3 across = sun.cross(rider.Orientation.Y);
	if (across.sqrmag() < 1e-8f) across = sun.cross(rider.Orientation.X);
	vec3 b = across.cross(sun);
	b.normalize();

	vec3 sunInBody, bInBody;
	rider.Orientation.ApplyInverseRotation(&sunInBody, sun);
	rider.Orientation.ApplyInverseRotation(&bInBody, b);
	ShadowImage& shadow = ShadowOf(player);
	figure.PaintShadow(rider.DOF, shadow.Map.get(), SHADOW_SIZE, sunInBody, bInBody, rider.BoardAboveSnow);
	shadow.Texture->ReplaceImage(shadow.Map.get());

	Render::SetTexture(shadow.Texture);
	Render::DisableAlphaTest();
	Render::CommitRenderState();
	glColor4f(1, 1, 1, 1);
	// Darkens by the shadow's colour where it is opaque, leaves the snow elsewhere.
	glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
	glEnable(GL_BLEND);
	glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
	glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
	glEnable(GL_TEXTURE_GEN_S);
	glEnable(GL_TEXTURE_GEN_T);

	// The image spans SHADOW_SIZE metres centred on the rider: texture coordinate
	// 0.5 at the rider. The terrain's vertices carry heights in raw units.
	const float scale = 1.0f / SHADOW_SIZE;
	vec3 c = sun.cross(b);
	c.normalize();
	c *= scale;
	b *= scale;
	const float h = TerrainMesh::GetHeightToMetersFactor();
	const vec3& location = rider.GetLocation();
	const float s[4] = {c.x, c.y * h, c.z, 0.5f - c.dot(location)};
	const float t[4] = {b.x, b.y * h, b.z, 0.5f - b.dot(location)};
	glTexGenfv(GL_S, GL_OBJECT_PLANE, s);
	glTexGenfv(GL_T, GL_OBJECT_PLANE, t);
	TerrainMesh::RenderShadow(view, location, SHADOW_TERRAIN_RADIUS);
	glDisable(GL_TEXTURE_GEN_S);
	glDisable(GL_TEXTURE_GEN_T);

	// GL_BLEND belongs to the cached lightmap-blend state.
	if (Render::GetShadowState().lightmapBlend) {
		glBlendFunc(GL_ONE, GL_ONE);
	} else {
		glDisable(GL_BLEND);
	}
}

} // namespace

void RenderShadow(const ViewState& view)
{
	for (int player = 0; player < MultiPlayer::NumberOfLocalPlayers(); player++) {
		const Snowboarder* rider = GetInstance(player);
		const BoarderModel* figure = rider ? rider->GetFigure() : nullptr;
		if (!figure) return;
		RenderRiderShadow(view, *rider, *figure, player);
	}
}

void CloseShadows()
{
	for (ShadowImage& shadow : Shadows) {
		if (shadow.Texture) Render::DeleteTexture(shadow.Texture);
		shadow.Texture = nullptr;
		shadow.Map.reset();
	}
}

} // namespace Boarder
