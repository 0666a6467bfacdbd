#pragma once

#include "core/updatestate.h"
#include "render/sky.h"

#include <cstdint>

struct ViewState;

namespace Render {
class Texture;
}

// The air round the mountain: a colour-graded sky dome with up to two scrolling
// cloud layers, the fog colour and distance, the sun direction for lighting and
// shadows, and falling snow in a 14 m box that travels with the camera. The look is
// set by configuration values and the weather scripts ("clear.lua", "cloudy.lua",
// "sunset.lua", "snowing.lua", "whiteout.lua"). Main thread only.
namespace Weather {

class SnowField;

constexpr float DEFAULT_FOG_DISTANCE = 25000;

// Registers "weather_reset" and "weather_recalc_sun_direction", computes the sun
// direction, runs weather_reset('skydome.psd') and builds the dome.
void Open();
// Deletes the sky's textures (they belong to the current GL context); the next
// backdrop draw opens again.
void Close();
bool IsOpen();
// Runs weather_reset('skydome.psd'): on every mountain load.
void Reset();
// Accumulates ticks for the snow and scrolls the clouds, in game time (the step's
// speed scale).
void Update(const UpdateState& state);
// Dome and clouds, first thing in the far pass.
void RenderBackdrop(const ViewState& view);
// The snowfall; advance moves the flakes (first view of a frame only) by the ticks
// since the last advance at the last step's speed scale. Returns the triangles drawn
// (one per flake) for the frame's count.
int RenderOverlay(const ViewState& view, bool advance);
// What the last RenderOverlay drew.
int GetTriangleCount();

const vec3& GetSunDirection();
// The horizon colour, red, green, blue and alpha 0 .. 1: the fog colour.
const Colour4& GetFadeColor();
float GetFadeDistance();

// Recreates the flakes from "SnowDensity" and the snowflake sprite; throws Error
// when "snowflake.psd" cannot be read.
void InitFlakes();
// The sky colours from the top row of an image; an unreadable image keeps them.
// Re-reads "FogDistance" either way.
void InitSkydomeGradient(const char* name);
// The sun direction from "SunTheta" and "SunPhi".
void RecalcSunDirection();
// Emits vertex (i, k) of cloud layer 0 or 1 (texture coordinates, then position)
// inside a glBegin.
void CloudVert(int i, int k, float base, int layer);

// Read-outs and seams for tests and tools.
const SkyColours& GetSkyColours();
const DomePoints& GetDomePoints();
const CloudLayer& GetCloudLayer(int layer);
int GetFlakeCount();
const SnowField& GetSnowField();
float GetSnowflakeWidth();
float GetSnowflakeHeight();
Render::Texture* GetSnowflakeTexture();
// The flakes come from the module's own generator, seeded with a fixed value.
void SeedRandom(uint32_t seed);

} // namespace Weather
