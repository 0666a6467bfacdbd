/*
 * Computes the sky's shape, colours and motion as plain numbers for a renderer to draw. Dome
 * points are built around the dome's own centre; PlaceDomePoint then moves them into the world,
 * using the scale DomeScaleForFarDistance gives for the same viewpoint. A cloud layer is advanced
 * first, and MakeCloudVertex reads its repeat and offsets.
 */
#include "render/sky.h"

#include "image/bitmap.h"

#include <algorithm>
#include <cmath>

namespace Weather {
namespace {

constexpr float DEGREES_TO_RADIANS = 0.017453294f;
constexpr float CLOUD_GRID_STEP = 0.22222222f; // 2 / (CLOUD_GRID - 1): -1 .. 1
constexpr float CLOUD_UV_STEP = 0.11111111f;   // 1 / (CLOUD_GRID - 1)
constexpr float DOME_FIT = 0.9f; // share of the far distance the shrunk dome may reach

Colour4 Opaque(float r, float g, float b)
{
	return Colour4{{r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}};
}

} // namespace

SkyColours BuiltInSkyColours()
{
	SkyColours colours{};
	colours[0] = Opaque(206, 226, 227);
	colours[1] = Opaque(161, 187, 200);
	colours[2] = Opaque(118, 142, 185);
	colours[3] = Opaque(72, 116, 161);
	colours[4] = Opaque(66, 101, 155);
	return colours;
}

void SkyColoursFromGradient(const bitmap32& image, SkyColours* colours)
{
	const int n = std::min(image.width, DOME_RINGS);
	if (n < 1 || image.height < 1) return;
	for (int i = 0; i < n; i++) {
		const uint32_t pixel = image.data[i];
		(*colours)[i] = Opaque(float(PixelChannel(pixel, 0)), float(PixelChannel(pixel, 1)),
			float(PixelChannel(pixel, 2)));
	}
	// An image 4 pixels wide colours rings 0 to 3, and rings 4 to 14 copy ring 3.
	for (int i = n; i < DOME_RINGS; i++) (*colours)[i] = (*colours)[n - 1];
}

DomePoints BuildDomePoints()
{
	const float height = DOME_RADIUS * DOME_FLATNESS;
	const float bearingStep = 360.0f / DOME_RING_POINTS;
	DomePoints points;
	for (int i = 0; i < DOME_RINGS; i++) {
		// The last ring, 14, lies at 70 degrees, so the points stop short of the zenith.
		const float e = i * DEGREES_PER_ROW * DEGREES_TO_RADIANS;
		for (int j = 0; j < DOME_RING_POINTS; j++) {
			// Points are 30 degrees apart, so ring 1 starts at 15 degrees and ring 2 at 30, back
			// in line with ring 0.
			const float a = (j + 0.5f * i) * bearingStep * DEGREES_TO_RADIANS;
			points[i][j] = vec3(std::cos(a) * DOME_RADIUS * std::cos(e), height * std::sin(e),
				-std::sin(a) * DOME_RADIUS * std::cos(e));
		}
	}
	return points;
}

float DomeScaleForFarDistance(const vec3& viewpoint, float farDistance)
{
	// The farthest dome point is at most the radius plus the centre's drop away.
	const float reach = DOME_RADIUS + 0.5f * std::fabs(viewpoint.y);
	// From y = 0 with a far distance of 10000, this is 0.9 x 10000 / 20000 = 0.45.
	const float fit = DOME_FIT * farDistance / reach;
	return fit > 0 && fit < 1 ? fit : 1;
}

vec3 PlaceDomePoint(const vec3& point, const vec3& viewpoint, float scale)
{
	const vec3 fromEye(point.x, point.y - 0.5f * viewpoint.y, point.z);
	return viewpoint + fromEye * scale;
}

vec3 SunDirectionFromAngles(float thetaDegrees, float phiDegrees)
{
	// Elevation must come before bearing: the turn about Y then leaves the tilted vector's height
	// alone. The result points at the sun, hence the final minus.
	vec3 v = Geometry::Rotate(phiDegrees * DEGREES_TO_RADIANS, ZAxis, XAxis);
	v = Geometry::Rotate(thetaDegrees * DEGREES_TO_RADIANS, YAxis, v);
	v.normalize();
	return -v;
}

float WrapCloudOffset(float offset)
{
	// floor rather than a single +-1 so a large step from a script cannot leave the
	// offset growing without bound (and losing precision).
	if (!std::isfinite(offset)) return 0;
	// Negative offsets wrap upwards: -0.25 gives 0.75.
	return offset - std::floor(offset);
}

void AdvanceCloudLayer(CloudLayer* layer, float uvRepeat, float xSpeed, float zSpeed, float seconds)
{
	layer->UVRepeat = uvRepeat;
	// Speeds are set before the offsets move, so this step already uses the new values. A drift of
	// 10 with a repeat of 4 gives 0.0008 texture units per second.
	layer->SpeedU = xSpeed * uvRepeat * CLOUD_SPEED_TO_UV;
	layer->SpeedV = zSpeed * uvRepeat * CLOUD_SPEED_TO_UV;
	layer->OffsetU = WrapCloudOffset(layer->OffsetU + layer->SpeedU * seconds);
	layer->OffsetV = WrapCloudOffset(layer->OffsetV + layer->SpeedV * seconds);
}

CloudVertex MakeCloudVertex(int i, int k, float base, float crownHeight, const CloudLayer& layer)
{
	const float fx = i * CLOUD_GRID_STEP - 1;
	const float fz = k * CLOUD_GRID_STEP - 1;
	const float half = CLOUD_XZ * 0.5f;
	CloudVertex v;
	// At a corner the bracket is 1 - 2 = -1, which is one crownHeight below base. With ten
	// vertices an edge none falls on the centre, and the middle four reach about 0.975 of
	// crownHeight.
	v.Position = vec3(fx * half, (1 - (fx * fx + fz * fz)) * crownHeight + base, fz * half);
	v.U = i * layer.UVRepeat * CLOUD_UV_STEP + layer.OffsetU;
	v.V = k * layer.UVRepeat * CLOUD_UV_STEP + layer.OffsetV;
	return v;
}

} // namespace Weather
