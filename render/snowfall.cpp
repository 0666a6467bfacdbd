#include "render/snowfall.h"

#include "core/error.h"
#include "image/bitmap.h"
#include "image/psdread.h"
#include "render/sky.h"

#include <algorithm>
#include <cmath>

namespace Weather {
namespace {

constexpr float BOX_UNITS_PER_METRE = 1.0f / WEATHER_BLOCK_SIZE;
constexpr float METRES_PER_STEP = WEATHER_BLOCK_SIZE / 65536.0f; // one unit of the top 16 bits

} // namespace

int FlakeCountForDensity(float density)
{
	if (!(density > 0)) return 0; // also NaN
	const float flakes = std::floor(density * FLAKES_PER_DENSITY);
	return flakes >= MAX_FLAKES ? MAX_FLAKES : int(flakes);
}

uint32_t FlakeStepForBoxUnits(float d)
{
	if (!std::isfinite(d)) return 0;
	const float fraction = d - std::floor(d);
	// fraction may round up to 1 for a tiny negative d: 65536 << 16 wraps to 0, the
	// same place.
	return uint32_t(uint32_t(fraction * 65536.0f) << 16);
}

std::unique_ptr<bitmap32> ReadSnowflakeImage(float* widthMetres, float* heightMetres)
{
	// The reader leaves the outputs alone without a resolution record, so they start
	// from the default every time: starting from the last result, which is already
	// scaled, would shrink the flakes a hundredfold with each re-creation.
	float width = DEFAULT_SNOWFLAKE_SIZE * 100, height = DEFAULT_SNOWFLAKE_SIZE * 100; // centimetres
	std::unique_ptr<bitmap32> image(PSDRead::ReadImageData32("snowflake.psd", &width, &height));
	if (!image) throw Error("Can't open snowflake.psd");
	*widthMetres = width * 0.01f;
	*heightMetres = height * 0.01f;
	return image;
}

void SnowField::Make(int count, std::mt19937& random)
{
	Flakes.clear();
	if (count < 1) {
		Flakes.shrink_to_fit();
		return;
	}
	Flakes.resize(size_t(std::min(count, MAX_FLAKES)));
	for (Flake& flake : Flakes)
		for (uint32_t& c : flake.Coordinate) c = uint32_t(random());
}

void SnowField::Shift(const vec3& offsetMetres)
{
	const uint32_t step[3] = {
		FlakeStepForBoxUnits(offsetMetres.x * BOX_UNITS_PER_METRE),
		FlakeStepForBoxUnits(offsetMetres.y * BOX_UNITS_PER_METRE),
		FlakeStepForBoxUnits(offsetMetres.z * BOX_UNITS_PER_METRE),
	};
	for (Flake& flake : Flakes) {
		flake.Coordinate[0] += step[0];
		flake.Coordinate[1] += step[1];
		flake.Coordinate[2] += step[2];
	}
}

vec3 SnowField::FlakePosition(int i) const
{
	const uint32_t* c = Flakes[size_t(i)].Coordinate;
	return vec3(float(c[0] >> 16) * METRES_PER_STEP, float(c[1] >> 16) * METRES_PER_STEP,
		float(c[2] >> 16) * METRES_PER_STEP);
}

void SnowField::BuildQuads(const vec3& right, const vec3& up, FlakeVertex* out) const
{
	const vec3 rightUp = right + up;
	for (int i = 0; i < Count(); i++) {
		const vec3 p = FlakePosition(i);
		const vec3 a = p + right, b = p + rightUp, c = p + up;
		*out++ = {0, 1, p.x, p.y, p.z};
		*out++ = {1, 1, a.x, a.y, a.z};
		*out++ = {1, 0, b.x, b.y, b.z};
		*out++ = {0, 0, c.x, c.y, c.z};
	}
}

} // namespace Weather
