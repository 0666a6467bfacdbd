#pragma once

#include "math/geometry.h"

#include <array>

class bitmap32;

// The sky without GL: dome geometry and colours, the sun direction and the scrolling
// cloud layers. render/weather.h draws them.
namespace Weather {

constexpr int WEATHER_BLOCK_SIZE = 14;
constexpr float CLOUD_XZ = 50000;
constexpr float DOME_RADIUS = 20000;
constexpr float DOME_FLATNESS = 0.3f;
constexpr float DEGREES_PER_ROW = 5;
constexpr float CLOUD_Y_MAX[2] = {4000, 2000};

constexpr int DOME_RINGS = 15;
constexpr int DOME_RING_POINTS = 12;
constexpr int CLOUD_LAYERS = 2;
constexpr int CLOUD_GRID = 10; // vertices along each edge of a cloud layer

struct Colour4 {
	float rgba[4];
};
using SkyColours = std::array<Colour4, DOME_RINGS>;
using DomePoints = std::array<std::array<vec3, DOME_RING_POINTS>, DOME_RINGS>;

// The horizon-to-zenith colours used until a gradient image is read.
SkyColours BuiltInSkyColours();
// Colours from the top row of a gradient image, one pixel per ring from the horizon
// up; rings beyond the image's width repeat its last pixel. An empty image changes
// nothing.
void SkyColoursFromGradient(const bitmap32& image, SkyColours* colours);

// Ring i at elevation i x 5 degrees; each ring turned half a step against the one
// below so the bands triangulate evenly. Relative to the dome centre.
DomePoints BuildDomePoints();

// The dome is centred below the viewpoint at half its height. It is drawn without
// depth, so it may be shrunk towards the eye without changing a pixel: the scale
// that keeps it inside a pass's far distance (1 when it fits), and a dome point
// placed in the world with it.
float DomeScaleForFarDistance(const vec3& viewpoint, float farDistance);
vec3 PlaceDomePoint(const vec3& point, const vec3& viewpoint, float scale);

// The unit direction sunlight travels for a sun at bearing theta and elevation phi
// (degrees): it points from the sun down towards the ground.
vec3 SunDirectionFromAngles(float thetaDegrees, float phiDegrees);

// A texture offset brought back into 0 .. 1 (repeating textures look the same).
float WrapCloudOffset(float offset);

struct CloudLayer {
	float UVRepeat = 1; // texture repeats across the layer
	float SpeedU = 0, SpeedV = 0; // texture units per second
	float OffsetU = 0, OffsetV = 0;
};

// Metres per second of cloud drift to texture units per second over the layer.
constexpr float CLOUD_SPEED_TO_UV = 0.00002f;
// Sets the repeat and speeds from the drift (metres per second along x and z) and
// moves the offsets on by seconds of scaled time.
void AdvanceCloudLayer(CloudLayer* layer, float uvRepeat, float xSpeed, float zSpeed, float seconds);

struct CloudVertex {
	vec3 Position; // world coordinates
	float U = 0, V = 0;
};
// Vertex (i, k) of the 10 x 10 grid of a layer: a low paraboloid cap, its crown at the
// world centre crownHeight above base, its corners below base.
CloudVertex MakeCloudVertex(int i, int k, float base, float crownHeight, const CloudLayer& layer);

} // namespace Weather
