#pragma once

#include "math/geometry.h"

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

class bitmap32;

// Falling snow without GL: flakes in a 14 m box that travels with the camera. Each
// coordinate is a fraction of 2^32 of the box edge, so moving a flake is one integer
// add and wrapping round the box is the add's overflow.
namespace Weather {

constexpr int MAX_FLAKES = 10000;
constexpr float FLAKES_PER_DENSITY = 2744; // 14^3: density 1 is one flake per cubic metre
constexpr float DEFAULT_SNOWFLAKE_SIZE = 0.04f; // metres, when the sprite image gives none

// Flakes for a density: floor(density x 2744), at most 10000, none below 1.
int FlakeCountForDensity(float density);

// The per-axis add that moves a flake by d box edges (only the fraction matters).
uint32_t FlakeStepForBoxUnits(float d);

// One corner of a flake's sprite as glInterleavedArrays(GL_T2F_V3F) takes it.
struct FlakeVertex {
	float S, T;
	float X, Y, Z;
};

// Reads the flake sprite "snowflake.psd" and its printed size in metres (the default
// size on both axes when the image has no resolution record); throws Error when it
// cannot be read.
std::unique_ptr<bitmap32> ReadSnowflakeImage(float* widthMetres, float* heightMetres);

class SnowField {
public:
	// Replaces the flakes with count random ones (none when count < 1).
	void Make(int count, std::mt19937& random);
	int Count() const { return int(Flakes.size()); }

	// Moves every flake by offset metres (world axes), wrapping round the box.
	void Shift(const vec3& offsetMetres);
	// Position inside the box, 0 .. 14 m on each axis.
	vec3 FlakePosition(int i) const;

	// Four corners per flake, box coordinates: P, P + right, P + right + up, P + up.
	// out must hold 4 x Count() vertices.
	void BuildQuads(const vec3& right, const vec3& up, FlakeVertex* out) const;

private:
	struct Flake {
		uint32_t Coordinate[3];
	};
	std::vector<Flake> Flakes;
};

} // namespace Weather
