#pragma once

#include "math/geometry.h"

#include <cstdint>

// The rider's two chunks of a recording: its pose each frame (type 1) and the snow
// spray of its board while both spray sources are active (type 4). The recorder
// frames them; what is inside is written and read here, so the rider's writer, the
// recorder's validation and velmora-check share one layout.

// Chunk type 1, 46 bytes: location (3 float32), orientation (4 float32 in w, x, y, z
// order), the first 15 degrees of freedom as bytes over their limits, the heading of
// travel as a 16-bit angle, and whether the board is above the snow.
struct RiderStateChunk {
	static constexpr int TYPE_ID = 1;
	static constexpr int PAYLOAD_SIZE = 46;
	static constexpr int DOF_COUNT = 15;
	// A 16-bit heading counts 65536 steps per turn.
	static constexpr double HEADING_STEPS_PER_RADIAN = 10430.37806021874;
	static constexpr float RADIANS_PER_HEADING_STEP = 0.0000958738f;
	// Below this squared horizontal speed the direction of travel is noise: heading 0.
	static constexpr float MIN_HEADING_SPEED_SQUARED = 0.1f;

	vec3 Location;
	quaternion Orientation;
	uint8_t DOF[DOF_COUNT] = {};
	uint16_t Heading = 0;
	uint8_t BoardAboveSnow = 0;

	void Encode(uint8_t* payload) const;
	static RiderStateChunk Decode(const uint8_t* payload);
	// False when a location or orientation value is not finite or the location lies
	// far outside the terrain square: such a chunk cannot come from a ride.
	static bool IsPlausible(const uint8_t* payload);

	// (value - minimum) x 255 / (maximum - minimum), truncated and held to 0 .. 255
	// (a degree of freedom pushed past its limit must not wrap to the other end).
	static uint8_t QuantizeDOF(float value, float minimum, float maximum);
	// atan2(-v.z, v.x) in 0 .. 2 pi as 65536 steps, truncated; 0 when slower than
	// MIN_HEADING_SPEED_SQUARED.
	static uint16_t QuantizeHeading(const vec3& velocity);
};

// A rider state between two recorded frames, as playback shows it.
struct RiderStateSample {
	vec3 Location;
	quaternion Orientation;
	// Each degree of freedom as a fraction 0 .. 1 of its range: the rider maps it back
	// as minimum + (maximum - minimum) x fraction.
	float DOFFraction[RiderStateChunk::DOF_COUNT] = {};
	uint16_t Heading = 0;
	bool BoardAboveSnow = false;

	// A 2 m/s velocity along the recorded heading: enough for the camera to know the
	// direction of travel.
	vec3 VelocityHint() const;
};

// Frame a, frame b and the fraction f of the way from a to b. The heading turns the
// short way round; the board flag is frame a's.
RiderStateSample InterpolateRiderState(const RiderStateChunk& a, const RiderStateChunk& b, float f);

// Chunk type 4, 19 bytes: a flags byte (3: both sources active), the spray rate in
// particles per second, then each source as an offset from the rider's location and a
// velocity, in fixed point, with the logarithms of their spreads.
struct SprayChunk {
	static constexpr int TYPE_ID = 4;
	static constexpr int PAYLOAD_SIZE = 19;
	static constexpr uint8_t BOTH_SOURCES = 3;
	static constexpr float OFFSET_STEPS_PER_METRE = 64;
	static constexpr float VELOCITY_STEPS_PER_METRE_PER_SECOND = 2;
	static constexpr float SPREAD_LOG_STEPS = 50;

	struct Source {
		int8_t Offset[3] = {};
		int8_t Velocity[3] = {};
		uint8_t PositionSpread = 0;
		uint8_t VelocitySpread = 0;
	};
	// A source as the particle system takes it again.
	struct DecodedSource {
		vec3 Position;
		vec3 Velocity;
		float PositionSpread = 0;
		float VelocitySpread = 0;
	};

	uint8_t Flags = BOTH_SOURCES;
	uint16_t Rate = 0;
	Source Sources[2];

	void Encode(uint8_t* payload) const;
	static SprayChunk Decode(const uint8_t* payload);

	// Each value truncated and held to its byte's range.
	static Source EncodeSource(const vec3& position, const vec3& riderLocation, const vec3& velocity,
		float positionSpread, float velocitySpread);
	DecodedSource DecodeSource(int index, const vec3& riderLocation) const;
	// particles x 1000 / (ticks - lastSprayTicks), truncated and held to 16 bits; 0 when
	// there was no earlier spray (lastSprayTicks 0) or no time has passed.
	static uint16_t SprayRate(int particles, int ticks, int lastSprayTicks);
};
