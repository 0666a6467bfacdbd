/*
 * Packs the rider's pose and its snow spray into fixed-size byte payloads and unpacks them again.
 * Encode and Decode walk the same fields in the same order, so a change to one must be made in the
 * other and in the payload size. The quantizing functions shrink values to bytes or 16 bits before
 * encoding, and their counterparts turn these back into approximate values for playback.
 */
#include "boarder/riderchunks.h"

#include "core/bytes.h"

#include <algorithm>
#include <cmath>

namespace {

// A recorded location beyond this distance on any axis is not on a mountain (the
// terrain square spans +-32768 m).
constexpr float MAX_PLAUSIBLE_COORDINATE = 100000.0f;

// Truncated towards zero, then held to lo .. hi; NaN gives 0.
int TruncateAndHold(double value, int lo, int hi)
{
	// NaN would fail both comparisons below and reach the cast. The limits are tested before the
	// cast because converting a double outside int's range is undefined.
	if (!(value == value)) return 0;
	if (value <= lo) return lo;
	if (value >= hi) return hi;
	return static_cast<int>(value);
}

int8_t FixedPoint(float value, float stepsPerUnit)
{
	// An offset of 1.3 m at 64 steps gives 83.2, stored as 83; one of 3 m would be 192 and is held
	// at 127, about 1.98 m.
	return static_cast<int8_t>(TruncateAndHold(double(value) * stepsPerUnit, -128, 127));
}

uint8_t SpreadLog(float spread)
{
	// The logarithm gives small spreads the finer steps. A spread of 1 gives 34.66, stored as 34,
	// which reads back as about 0.97; the top value 255 stands for about 163. A spread of -1 or
	// less ends as 0.
	return static_cast<uint8_t>(TruncateAndHold(std::log(double(spread) + 1.0) * SprayChunk::SPREAD_LOG_STEPS, 0, 255));
}

float SpreadFromLog(uint8_t value)
{
	return std::exp(value * (1.0f / SprayChunk::SPREAD_LOG_STEPS)) - 1.0f;
}

} // namespace

void RiderStateChunk::Encode(uint8_t* payload) const
{
	// Seven floats fill bytes 0 to 27, the degrees of freedom 28 to 42, the heading 43 and 44, and
	// the flag byte 45. payload must have room for all PAYLOAD_SIZE bytes.
	int pos = 0;
	pos += EncodeFloat32(payload, pos, Location.x);
	pos += EncodeFloat32(payload, pos, Location.y);
	pos += EncodeFloat32(payload, pos, Location.z);
	pos += EncodeFloat32(payload, pos, Orientation.w);
	pos += EncodeFloat32(payload, pos, Orientation.x);
	pos += EncodeFloat32(payload, pos, Orientation.y);
	pos += EncodeFloat32(payload, pos, Orientation.z);
	for (int i = 0; i < DOF_COUNT; i++) payload[pos++] = DOF[i];
	pos += EncodeUInt16(payload, pos, Heading);
	payload[pos] = BoardAboveSnow;
}

RiderStateChunk RiderStateChunk::Decode(const uint8_t* payload)
{
	RiderStateChunk c;
	int pos = 0;
	pos += DecodeFloat32(payload, pos, &c.Location.x);
	pos += DecodeFloat32(payload, pos, &c.Location.y);
	pos += DecodeFloat32(payload, pos, &c.Location.z);
	pos += DecodeFloat32(payload, pos, &c.Orientation.w);
	pos += DecodeFloat32(payload, pos, &c.Orientation.x);
	pos += DecodeFloat32(payload, pos, &c.Orientation.y);
	pos += DecodeFloat32(payload, pos, &c.Orientation.z);
	for (int i = 0; i < DOF_COUNT; i++) c.DOF[i] = payload[pos++];
	unsigned short heading;
	pos += DecodeUInt16(payload, pos, &heading);
	c.Heading = heading;
	c.BoardAboveSnow = payload[pos];
	return c;
}

bool RiderStateChunk::IsPlausible(const uint8_t* payload)
{
	const RiderStateChunk c = Decode(payload);
	const float values[] = {c.Location.x, c.Location.y, c.Location.z, c.Orientation.w, c.Orientation.x,
		c.Orientation.y, c.Orientation.z};
	// Needed besides the range test, which a NaN would pass because its comparison is false.
	for (float v : values)
		if (!std::isfinite(v)) return false;
	for (int axis = 0; axis < 3; axis++)
		if (std::fabs(c.Location[axis]) > MAX_PLAUSIBLE_COORDINATE) return false;
	return true;
}

uint8_t RiderStateChunk::QuantizeDOF(float value, float minimum, float maximum)
{
	// An empty or reversed range gives 0 instead of a division by zero or a flipped scale. With
	// limits -1 and 1, a value of 0.5 gives 191.25, stored as 191.
	if (!(maximum > minimum)) return 0;
	return static_cast<uint8_t>(TruncateAndHold((double(value) - minimum) * 255.0 / (double(maximum) - minimum), 0, 255));
}

uint16_t RiderStateChunk::QuantizeHeading(const vec3& velocity)
{
	if (velocity.x * velocity.x + velocity.z * velocity.z <= MIN_HEADING_SPEED_SQUARED) return 0;
	double angle = std::atan2(-double(velocity.z), double(velocity.x));
	// atan2 returns -pi to pi, and the negative half moves up a turn. For x = 3 and z = 4 the
	// angle -0.927 becomes 5.356, heading 55863.
	if (angle < 0) angle += 2 * M_PI;
	// A full turn (an angle rounded up to 2 pi) is heading 0 again.
	return static_cast<uint16_t>(static_cast<uint32_t>(angle * HEADING_STEPS_PER_RADIAN) & 0xFFFF);
}

vec3 RiderStateSample::VelocityHint() const
{
	return Geometry::Rotate(Heading * RiderStateChunk::RADIANS_PER_HEADING_STEP, YAxis, XAxis) * 2.0f;
}

RiderStateSample InterpolateRiderState(const RiderStateChunk& a, const RiderStateChunk& b, float f)
{
	RiderStateSample s;
	s.Location = a.Location + (b.Location - a.Location) * f;
	s.Orientation = a.Orientation.lerp(b.Orientation, f);
	for (int i = 0; i < RiderStateChunk::DOF_COUNT; i++) {
		s.DOFFraction[i] = (a.DOF[i] + (b.DOF[i] - a.DOF[i]) * f) * (1.0f / 255.0f);
	}
	// The difference as a signed 16-bit turn goes the short way across heading 0.
	const int16_t turn = static_cast<int16_t>(static_cast<uint16_t>(b.Heading - a.Heading));
	// From 65000 to 500 the turn is +1036, not -64500. At f = 0.75 the sum is 65777, which the
	// cast through int wraps to 241; a sum below zero wraps the same way.
	s.Heading = static_cast<uint16_t>(static_cast<int>(a.Heading + turn * f));
	s.BoardAboveSnow = (a.BoardAboveSnow & 1) != 0;
	return s;
}

// One flags byte, two for the rate and eight for each source make the 19 bytes.
void SprayChunk::Encode(uint8_t* payload) const
{
	payload[0] = Flags;
	EncodeUInt16(payload, 1, Rate);
	int pos = 3;
	for (const Source& source : Sources) {
		for (int8_t v : source.Offset) payload[pos++] = static_cast<uint8_t>(v);
		for (int8_t v : source.Velocity) payload[pos++] = static_cast<uint8_t>(v);
		payload[pos++] = source.PositionSpread;
		payload[pos++] = source.VelocitySpread;
	}
}

SprayChunk SprayChunk::Decode(const uint8_t* payload)
{
	SprayChunk c;
	c.Flags = payload[0];
	unsigned short rate;
	DecodeUInt16(payload, 1, &rate);
	c.Rate = rate;
	int pos = 3;
	for (Source& source : c.Sources) {
		for (int8_t& v : source.Offset) v = static_cast<int8_t>(payload[pos++]);
		for (int8_t& v : source.Velocity) v = static_cast<int8_t>(payload[pos++]);
		source.PositionSpread = payload[pos++];
		source.VelocitySpread = payload[pos++];
	}
	return c;
}

SprayChunk::Source SprayChunk::EncodeSource(const vec3& position, const vec3& riderLocation, const vec3& velocity,
	float positionSpread, float velocitySpread)
{
	Source s;
	const vec3 offset = position - riderLocation;
	for (int axis = 0; axis < 3; axis++) {
		s.Offset[axis] = FixedPoint(offset[axis], OFFSET_STEPS_PER_METRE);
		s.Velocity[axis] = FixedPoint(velocity[axis], VELOCITY_STEPS_PER_METRE_PER_SECOND);
	}
	s.PositionSpread = SpreadLog(positionSpread);
	s.VelocitySpread = SpreadLog(velocitySpread);
	return s;
}

SprayChunk::DecodedSource SprayChunk::DecodeSource(int index, const vec3& riderLocation) const
{
	// An index other than 0 selects the second source, so the array is never overrun.
	const Source& s = Sources[index == 0 ? 0 : 1];
	DecodedSource d;
	for (int axis = 0; axis < 3; axis++) {
		d.Position[axis] = s.Offset[axis] * (1.0f / OFFSET_STEPS_PER_METRE);
		d.Velocity[axis] = s.Velocity[axis] * (1.0f / VELOCITY_STEPS_PER_METRE_PER_SECOND);
	}
	// Offsets are relative, so the encoded position returns, to within a step, only with the rider
	// location used for encoding.
	d.Position += riderLocation;
	d.PositionSpread = SpreadFromLog(s.PositionSpread);
	d.VelocitySpread = SpreadFromLog(s.VelocitySpread);
	return d;
}

uint16_t SprayChunk::SprayRate(int particles, int ticks, int lastSprayTicks)
{
	if (lastSprayTicks == 0 || ticks == lastSprayTicks) return 0;
	// 30 particles over 40 ticks give 750. Ticks that ran backwards give a negative rate, held to
	// 0.
	const double rate = double(particles) * 1000.0 / (double(ticks) - lastSprayTicks);
	return static_cast<uint16_t>(TruncateAndHold(rate, 0, 65535));
}
