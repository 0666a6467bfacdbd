/*
 * Draws the sky dome, its clouds and the snow round the camera from state kept in file-level
 * variables. Open registers the script functions and runs the reset script, which loads the sky
 * colours and the flakes. Update gathers ticks and scrolls the clouds. RenderBackdrop paints dome
 * and clouds without touching the depth buffer; RenderOverlay then spends the gathered ticks on
 * moving the flakes and draws them. Close drops the textures, and they are made again on demand.
 */
#include "render/weather.h"

#include "core/config.h"
#include "core/scripthost.h"
#include "image/bitmap.h"
#include "image/psdread.h"
#include "math/view.h"
#include "render/particledraw.h"
#include "render/render.h"
#include "render/snowfall.h"
#include "render/texture.h"

#include <SDL_opengl.h>

#include <climits>
#include <memory>
#include <vector>

namespace Weather {
namespace {

constexpr uint32_t DEFAULT_SEED = 0x5170F1A4u;
constexpr const char* DEFAULT_GRADIENT = "skydome.psd";
// Only the fraction of a box the snow moved matters, so holding the count here
// loses nothing while the snowfall is off for weeks.
constexpr int MAX_DELTA_TICKS = INT_MAX / 2;

SkyColours SkyColor = BuiltInSkyColours();
DomePoints DomePoint = BuildDomePoints();
float FogDistance = DEFAULT_FOG_DISTANCE;
vec3 SunDirection(-2, -2, 1);
const vec3 SnowVelocity(0, -1, 0);
// The camera position at the last advancing RenderOverlay, from which the next shift is measured.
vec3 PreviousViewpoint;
// Ticks gathered by Update and not yet spent; an advancing RenderOverlay sets them back to 0.
int DeltaTicks = 0;
SnowField Flakes;
float SnowDensity = 0.6f;
// Four vertices per flake: sized by InitFlakes, refilled on every draw.
std::vector<FlakeVertex> FlakeVertices;
Render::Texture* SnowflakeTexture = nullptr;
float SnowflakeWidth = DEFAULT_SNOWFLAKE_SIZE;
float SnowflakeHeight = DEFAULT_SNOWFLAKE_SIZE;
bool FlakesInited = false;
bool OpenFlag = false;
CloudLayer Cloud[CLOUD_LAYERS] = {{3, 0, 0, 0, 0}, {4, 0, 0, 0, 0}};
Render::Texture* CloudTexture = nullptr;
std::mt19937 Random(DEFAULT_SEED);
int TriangleCount = 0;
// The speed scale of the last step: the flakes drift in game time.
float SpeedScale = 1;

int WeatherReset_lua(lua_State* L)
{
	// The argument is optional: absent or nil selects the default gradient.
	InitSkydomeGradient(luaL_optstring(L, 1, DEFAULT_GRADIENT));
	InitFlakes();
	return 0;
}

int WeatherRecalcSunDirection_lua(lua_State*)
{
	RecalcSunDirection();
	return 0;
}

void RunReset()
{
	Script::RunString("weather_reset('skydome.psd')", "=weather");
}

void SetSnowflakeImage(bitmap32* image)
{
	// With an equal size the texture object stays, so pointers from GetSnowflakeTexture remain
	// valid. An image that was shrunk on upload no longer compares equal and takes the longer way.
	if (SnowflakeTexture && SnowflakeTexture->GetWidth() == image->width &&
		SnowflakeTexture->GetHeight() == image->height) {
		SnowflakeTexture->ReplaceImage(image);
		return;
	}
	// A new image of another size cannot go into the old texture.
	Render::DeleteTexture(SnowflakeTexture);
	// Cleared before the next call because that may throw; otherwise the pointer to the deleted
	// texture would survive and Close would delete it again.
	SnowflakeTexture = nullptr;
	SnowflakeTexture = Render::NewTextureFromBitmap(image, true, true, false, false);
}

// Dome points in the world for the current view.
struct DomePlacement {
	vec3 Viewpoint;
	float Scale;
};

void Vertex(const vec3& point, const DomePlacement& at)
{
	const vec3 p = PlaceDomePoint(point, at.Viewpoint, at.Scale);
	glVertex3f(p.x, p.y, p.z);
}

void DrawDome(const DomePlacement& at)
{
	// The first and last rings are each filled as a cap in a single colour. Ring 0 has the colour
	// that GetFadeColor returns.
	glBegin(GL_TRIANGLE_FAN);
	glColor4fv(SkyColor[0].rgba);
	for (const vec3& p : DomePoint[0]) Vertex(p, at);
	glEnd();

	// Each band joins ring i to ring i + 1, so n rings give n - 1 bands. The colour is set per
	// vertex and blends from one ring to the next.
	for (int i = 0; i + 1 < DOME_RINGS; i++) {
		glBegin(GL_TRIANGLE_STRIP);
		for (int j = 0; j <= DOME_RING_POINTS; j++) {
			const int k = j % DOME_RING_POINTS; // the first points again close the band
			glColor4fv(SkyColor[size_t(i)].rgba);
			Vertex(DomePoint[size_t(i)][size_t(k)], at);
			glColor4fv(SkyColor[size_t(i + 1)].rgba);
			Vertex(DomePoint[size_t(i + 1)][size_t(k)], at);
		}
		glEnd();
	}

	glBegin(GL_TRIANGLE_FAN);
	glColor4fv(SkyColor[DOME_RINGS - 1].rgba);
	for (const vec3& p : DomePoint[DOME_RINGS - 1]) Vertex(p, at);
	glEnd();
}

void DrawCloudLayer(int layer, float base)
{
	// One strip per pair of neighbouring rows. Counting starts at 1 because each strip also reads
	// row r - 1.
	for (int r = 1; r < CLOUD_GRID; r++) {
		glBegin(GL_TRIANGLE_STRIP);
		for (int i = 0; i < CLOUD_GRID; i++) {
			CloudVert(i, r - 1, base, layer);
			CloudVert(i, r, base, layer);
		}
		glEnd();
	}
}

void DrawClouds(float base)
{
	// 0 means no clouds, other values up to 1 draw one layer, and values above 1 draw both: 0.5
	// gives one, 2 gives two.
	const float clouds = Config::GetFloat("Clouds");
	if (clouds == 0) return;
	if (!CloudTexture) CloudTexture = Render::NewTexture("cloud0.psd", true, true, true, false);
	Render::SetTexture(CloudTexture);
	Render::DisableAlphaTest();
	Render::CommitRenderState();
	glColor4f(1, 1, 1, 1);
	ParticleDraw::BeginSprites();
	// The far pass's fog fades the layers into the horizon; it stays on for the
	// terrain after them.
	if (Config::GetBool("Fog")) glEnable(GL_FOG);
	DrawCloudLayer(0, base);
	if (clouds > 1) DrawCloudLayer(1, base);
	ParticleDraw::EndSprites();
}

void DrawFlakes(const ViewState& view)
{
	const vec3& p = view.Viewpoint;
	const float half = WEATHER_BLOCK_SIZE * 0.5f;
	glMatrixMode(GL_MODELVIEW);
	glPushMatrix();
	// Flake coordinates count from a corner of the box, so stepping back half a box centres it on
	// the camera.
	glTranslatef(p.x - half, p.y - half, p.z - half);
	glColor4f(1, 1, 1, 1);
	Render::SetTexture(SnowflakeTexture);
	Render::DisableAlphaTest();
	Render::EnableZBuffer();
	Render::CommitRenderState();
	ParticleDraw::BeginSprites();
	vec3 right, up;
	// The view's own x and y axes, turned back into world directions, make every quad face the
	// camera. One pair serves all flakes.
	view.ViewMatrix.ApplyInverseRotation(&right, vec3(-SnowflakeWidth, 0, 0));
	view.ViewMatrix.ApplyInverseRotation(&up, vec3(0, SnowflakeHeight, 0));
	Flakes.BuildQuads(right, up, FlakeVertices.data());
	// The format fixes the layout of FlakeVertex: two texture coordinates, then three position
	// floats.
	ParticleDraw::DrawQuads(GL_T2F_V3F, FlakeVertices.data(), Flakes.Count());
	ParticleDraw::EndSprites();
	glPopMatrix();
}

} // namespace

void Open()
{
	// Registration must precede RunReset, whose script calls weather_reset.
	Script::Register("weather_reset", WeatherReset_lua);
	Script::Register("weather_recalc_sun_direction", WeatherRecalcSunDirection_lua);
	RecalcSunDirection();
	RunReset();
	DomePoint = BuildDomePoints();
	// Set last, so if a step above throws, the module stays closed and the next backdrop tries
	// again.
	OpenFlag = true;
}

void Close()
{
	OpenFlag = false;
	// Makes the next RenderOverlay rebuild the flakes and their sprite unless a reset has done so
	// first.
	FlakesInited = false;
	SpeedScale = 1;
	// Textures live in the GL context that is about to go; a reopened context
	// gets new ones.
	Render::DeleteTexture(SnowflakeTexture);
	SnowflakeTexture = nullptr;
	Render::DeleteTexture(CloudTexture);
	CloudTexture = nullptr;
}

bool IsOpen() { return OpenFlag; }

void Reset()
{
	RunReset();
}

void Update(const UpdateState& state)
{
	// Compares against the room left instead of adding first, so the sum cannot overflow. With
	// 1073741800 gathered, 23 ticks of room remain, and a step of 50 stops at the maximum
	// 1073741823.
	DeltaTicks = state.DeltaTicks > MAX_DELTA_TICKS - DeltaTicks ? MAX_DELTA_TICKS : DeltaTicks + state.DeltaTicks;
	SpeedScale = state.SpeedScale;
	const float seconds = state.ScaledDeltaT();
	AdvanceCloudLayer(&Cloud[0], Config::GetFloat("Cloud0UVRepeat"), Config::GetFloat("Cloud0XSpeed"),
		Config::GetFloat("Cloud0ZSpeed"), seconds);
	AdvanceCloudLayer(&Cloud[1], Config::GetFloat("Cloud1UVRepeat"), Config::GetFloat("Cloud1XSpeed"),
		Config::GetFloat("Cloud1ZSpeed"), seconds);
}

void CloudVert(int i, int k, float base, int layer)
{
	// layer indexes both arrays directly and must be 0 or 1.
	const CloudVertex v = MakeCloudVertex(i, k, base, CLOUD_Y_MAX[layer], Cloud[layer]);
	glTexCoord2f(v.U, v.V);
	glVertex3f(v.Position.x, v.Position.y, v.Position.z);
}

void RenderBackdrop(const ViewState& view)
{
	if (!OpenFlag) Open();
	// While this setting is on, the default gradient and the fog distance are read again for every
	// backdrop, replacing colours a script chose.
	if (Config::GetBool("F4Pressed")) InitSkydomeGradient(DEFAULT_GRADIENT);
	const vec3& p = view.Viewpoint;

	Render::DisableZBuffer();
	// Set directly in GL, so it must be undone below: a depth mask left off would also stop
	// glClear from clearing the depth buffer.
	glDepthMask(GL_FALSE);
	Render::SetTexture(nullptr);
	Render::CommitRenderState();
	// A fog distance short of the dome's radius puts the far plane inside it, which
	// would leave the sky unpainted.
	DrawDome({p, DomeScaleForFarDistance(p, view.MaxZ)});
	// The cloud base rises at half the camera's rate: at a height of 1000 it is 500.
	DrawClouds(0.5f * p.y);
	glColor4f(1, 1, 1, 1);
	Render::EnableZBuffer();
	Render::CommitRenderState();
	glDepthMask(GL_TRUE);
}

int RenderOverlay(const ViewState& view, bool advance)
{
	// Zeroed first, so the early return also reports no triangles.
	TriangleCount = 0;
	if (!FlakesInited || Config::GetBool("F4Pressed")) InitFlakes();
	// Returning here leaves the ticks and the old viewpoint as they are; the first advance after
	// snowfall resumes covers the whole gap in one shift.
	if (Flakes.Count() == 0 || !Config::GetBool("Snowfall")) return 0;
	if (advance) {
		// Ticks count as thousandths of a second: 16 ticks at speed 0.5 give 8, and the snow falls
		// 0.008 units.
		const float dt = float(DeltaTicks) * SpeedScale;
		DeltaTicks = 0;
		// Opposite to the camera's move, so the flakes stand still in the world while
		// the box travels with the camera.
		const vec3 shift = (PreviousViewpoint - view.Viewpoint) + SnowVelocity * (dt * 0.001f);
		PreviousViewpoint = view.Viewpoint;
		Flakes.Shift(shift);
	}
	DrawFlakes(view);
	TriangleCount = Flakes.Count();
	return TriangleCount;
}

int GetTriangleCount() { return TriangleCount; }

const vec3& GetSunDirection() { return SunDirection; }
const Colour4& GetFadeColor() { return SkyColor[0]; }
float GetFadeDistance() { return FogDistance; }

void InitFlakes()
{
	SnowDensity = Config::GetFloat("SnowDensity");
	Flakes.Make(FlakeCountForDensity(SnowDensity), Random);
	FlakeVertices.resize(size_t(Flakes.Count()) * 4);
	// With no flakes the sprite is not read, so its file may be absent.
	if (Flakes.Count() > 0) {
		float width = 0, height = 0;
		const std::unique_ptr<bitmap32> image = ReadSnowflakeImage(&width, &height);
		// Taken over only after the read has succeeded; a throw keeps the old size.
		SnowflakeWidth = width;
		SnowflakeHeight = height;
		SetSnowflakeImage(image.get());
	}
	FlakesInited = true;
}

void InitSkydomeGradient(const char* name)
{
	const std::unique_ptr<bitmap32> image(PSDRead::ReadImageData32(name ? name : DEFAULT_GRADIENT, nullptr, nullptr));
	if (image) SkyColoursFromGradient(*image, &SkyColor);
	FogDistance = Config::GetFloat("FogDistance");
}

void RecalcSunDirection()
{
	SunDirection = SunDirectionFromAngles(Config::GetFloat("SunTheta"), Config::GetFloat("SunPhi"));
}

const SkyColours& GetSkyColours() { return SkyColor; }
const DomePoints& GetDomePoints() { return DomePoint; }
// Anything other than 1 yields layer 0, so no index can leave the array.
const CloudLayer& GetCloudLayer(int layer) { return Cloud[layer == 1 ? 1 : 0]; }
int GetFlakeCount() { return Flakes.Count(); }
const SnowField& GetSnowField() { return Flakes; }
float GetSnowflakeWidth() { return SnowflakeWidth; }
float GetSnowflakeHeight() { return SnowflakeHeight; }
Render::Texture* GetSnowflakeTexture() { return SnowflakeTexture; }
// Affects the next InitFlakes; flakes already made stay.
void SeedRandom(uint32_t seed) { Random.seed(seed); }

} // namespace Weather
