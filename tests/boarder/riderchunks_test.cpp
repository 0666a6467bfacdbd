// The rider's recording chunks: their byte layout, the fixed-point limits, the
// interpolation playback shows, and the port through which the rider writes and
// reads them.
#include "boarder/recordingport.h"
#include "boarder/riderchunks.h"
#include "core/bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

RiderStateChunk SampleState()
{
	RiderStateChunk c;
	c.Location = vec3(-1234.5f, 876.25f, 30000.125f);
	c.Orientation = quaternion(0.5f, -0.5f, 0.5f, -0.5f);
	for (int i = 0; i < RiderStateChunk::DOF_COUNT; i++) c.DOF[i] = uint8_t(17 * i);
	c.Heading = 0xBEEF;
	c.BoardAboveSnow = 1;
	return c;
}

float FloatAt(const uint8_t* p, int offset)
{
	float v;
	DecodeFloat32(p, offset, &v);
	return v;
}

} // namespace

TEST(RiderChunksTest, StateChunkLayoutAndRoundTrip)
{
	const RiderStateChunk c = SampleState();
	uint8_t payload[RiderStateChunk::PAYLOAD_SIZE + 1];
	payload[RiderStateChunk::PAYLOAD_SIZE] = 0xAA; // a guard past the end
	c.Encode(payload);
	EXPECT_EQ(payload[RiderStateChunk::PAYLOAD_SIZE], 0xAA);
	// Offsets of the layout: location at 0, quaternion (w, x, y, z) at 12, DOF bytes at
	// 28, heading at 43, board flag at 45.
	EXPECT_EQ(FloatAt(payload, 0), -1234.5f);
	EXPECT_EQ(FloatAt(payload, 8), 30000.125f);
	EXPECT_EQ(FloatAt(payload, 12), 0.5f);
	EXPECT_EQ(FloatAt(payload, 16), -0.5f);
	EXPECT_EQ(payload[28], 0);
	EXPECT_EQ(payload[42], 17 * 14);
	EXPECT_EQ(payload[43], 0xEF);
	EXPECT_EQ(payload[44], 0xBE);
	EXPECT_EQ(payload[45], 1);

	const RiderStateChunk back = RiderStateChunk::Decode(payload);
	uint8_t again[RiderStateChunk::PAYLOAD_SIZE];
	back.Encode(again);
	EXPECT_EQ(std::memcmp(payload, again, sizeof again), 0);
	EXPECT_TRUE(RiderStateChunk::IsPlausible(payload));
}

TEST(RiderChunksTest, ImplausibleStatesAreTold)
{
	const float bad[] = {std::nanf(""), INFINITY, -INFINITY, 2e5f};
	for (int field = 0; field < 7; field++) {
		for (float value : bad) {
			if (field >= 3 && value == 2e5f) continue; // a large quaternion part is only unnormalised
			uint8_t payload[RiderStateChunk::PAYLOAD_SIZE];
			SampleState().Encode(payload);
			EncodeFloat32(payload, 4 * field, value);
			EXPECT_FALSE(RiderStateChunk::IsPlausible(payload)) << "float " << field << " = " << value;
		}
	}
}

TEST(RiderChunksTest, DegreesOfFreedomAreHeldToTheirByte)
{
	struct Case {
		float Value, Minimum, Maximum;
		int Expected;
	};
	const Case cases[] = {
		{-1.0f, -1.0f, 1.0f, 0},
		{1.0f, -1.0f, 1.0f, 255},
		{0.0f, -1.0f, 1.0f, 127},      // 127.5 truncated
		{0.999f, -1.0f, 1.0f, 254},
		{3.0f, -1.0f, 1.0f, 255},      // past the limit: not wrapped to 0
		{-3.0f, -1.0f, 1.0f, 0},
		{0.5f, 0.5f, 0.5f, 0},         // no range
		{std::nanf(""), 0.0f, 1.0f, 0},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(RiderStateChunk::QuantizeDOF(c.Value, c.Minimum, c.Maximum), c.Expected)
			<< c.Value << " in " << c.Minimum << " .. " << c.Maximum;
	}
	// Sampled: the byte read back as a fraction lies within one step below the value.
	for (int i = 0; i <= 1000; i++) {
		const float value = -2.0f + 5.0f * float(i) / 1000.0f;
		const uint8_t byte = RiderStateChunk::QuantizeDOF(value, -2.0f, 3.0f);
		const float back = -2.0f + 5.0f * byte / 255.0f;
		EXPECT_LE(back, value + 1e-5f);
		EXPECT_GT(back, value - 5.0f / 255.0f - 1e-5f);
	}
}

TEST(RiderChunksTest, HeadingCountsTheTurnFromEast)
{
	struct Case {
		vec3 Velocity;
		int Expected;
	};
	// x east, z south: a rider going north (-z) has turned a quarter. The format's
	// factor lies a little below 65536 / 2 pi, so the quarters truncate one step short.
	const Case cases[] = {
		{vec3(5, 0, 0), 0},
		{vec3(0, -9, -5), 16383},
		{vec3(-5, 3, 0), 32767},
		{vec3(0, 0, 5), 49151},
		{vec3(5, 0, -5), 8191},
		{vec3(0.2f, 0, 0.2f), 0},        // slower than a walk: no direction
		{vec3(5, 0, 1e-6f), 65535},      // just short of a full turn
		{vec3(5, 0, 1e-30f), 65535},     // an angle that rounds up to the full turn
	};
	for (const Case& c : cases) {
		EXPECT_EQ(RiderStateChunk::QuantizeHeading(c.Velocity), c.Expected)
			<< c.Velocity.x << ", " << c.Velocity.z;
	}
	// The hint for the camera points the way the heading says, at 2 m/s.
	RiderStateSample s;
	s.Heading = 16384;
	const vec3 hint = s.VelocityHint();
	EXPECT_NEAR(hint.x, 0, 1e-4f);
	EXPECT_NEAR(hint.z, -2, 1e-4f);
	EXPECT_NEAR(RiderStateChunk::QuantizeHeading(hint), 16384, 1);
}

TEST(RiderChunksTest, InterpolationBetweenFrames)
{
	RiderStateChunk a = SampleState(), b = SampleState();
	a.Location = vec3(0, 100, 0);
	b.Location = vec3(10, 90, -4);
	a.Orientation = quaternion();
	b.Orientation = quaternion(YAxis, 1.0f);
	a.DOF[3] = 10;
	b.DOF[3] = 30;
	a.Heading = 65000; // the short way across heading 0
	b.Heading = 500;
	a.BoardAboveSnow = 0;
	b.BoardAboveSnow = 1;

	const RiderStateSample atA = InterpolateRiderState(a, b, 0);
	EXPECT_EQ(atA.Location.x, a.Location.x);
	EXPECT_EQ(atA.Location.y, a.Location.y);
	EXPECT_EQ(atA.Heading, a.Heading);

	const RiderStateSample half = InterpolateRiderState(a, b, 0.5f);
	EXPECT_FLOAT_EQ(half.Location.x, 5);
	EXPECT_FLOAT_EQ(half.Location.y, 95);
	EXPECT_FLOAT_EQ(half.DOFFraction[3], 20.0f / 255.0f);
	EXPECT_EQ(half.Heading, 65000 + 518);
	EXPECT_FALSE(half.BoardAboveSnow) << "frame a's flag";
	vec3 turned;
	half.Orientation.ApplyRotation(&turned, XAxis);
	EXPECT_NEAR(turned.x, std::cos(0.5f), 1e-4f);

	EXPECT_EQ(InterpolateRiderState(a, b, 0.999f).Heading, (65000 + 1034) % 65536);
}

TEST(RiderChunksTest, SprayLayoutClampsAndRoundTrips)
{
	SprayChunk c;
	c.Rate = 1234;
	const vec3 rider(100, 50, -20);
	c.Sources[0] = SprayChunk::EncodeSource(rider + vec3(0.5f, -0.25f, 1.0f), rider, vec3(3, -1.5f, 0.2f), 0.5f, 2.0f);
	c.Sources[1] = SprayChunk::EncodeSource(rider + vec3(5, -5, 0), rider, vec3(100, -100, 0), -1.0f, 1e9f);
	uint8_t payload[SprayChunk::PAYLOAD_SIZE];
	c.Encode(payload);
	EXPECT_EQ(payload[0], SprayChunk::BOTH_SOURCES);
	EXPECT_EQ(payload[1] | payload[2] << 8, 1234);
	EXPECT_EQ(int8_t(payload[3]), 32);   // 0.5 m in 1/64 m
	EXPECT_EQ(int8_t(payload[6]), 6);    // 3 m/s in 1/2 m/s
	EXPECT_EQ(int8_t(payload[11]), 127); // 5 m is beyond the byte
	EXPECT_EQ(int8_t(payload[12]), -128);
	EXPECT_EQ(payload[17], 0);           // a negative spread is none
	EXPECT_EQ(payload[18], 255);

	const SprayChunk back = SprayChunk::Decode(payload);
	uint8_t again[SprayChunk::PAYLOAD_SIZE];
	back.Encode(again);
	EXPECT_EQ(std::memcmp(payload, again, sizeof again), 0);

	const SprayChunk::DecodedSource s = back.DecodeSource(0, rider);
	EXPECT_FLOAT_EQ(s.Position.x, rider.x + 0.5f);
	EXPECT_FLOAT_EQ(s.Position.y, rider.y - 0.25f);
	EXPECT_FLOAT_EQ(s.Velocity.x, 3.0f);
	EXPECT_NEAR(s.PositionSpread, 0.5f, 0.5f * 0.03f);
	EXPECT_NEAR(s.VelocitySpread, 2.0f, 3.0f * 0.02f);
}

TEST(RiderChunksTest, SprayRate)
{
	struct Case {
		int Particles, Ticks, Last, Expected;
	};
	const Case cases[] = {
		{30, 1100, 1000, 300},
		{7, 1003, 1000, 2333},
		{30, 1100, 0, 0},     // no earlier spray
		{30, 1000, 1000, 0},  // no time has passed
		{100000, 1001, 1000, 65535},
	};
	for (const Case& c : cases) EXPECT_EQ(SprayChunk::SprayRate(c.Particles, c.Ticks, c.Last), c.Expected);
}

namespace {

// A recorder as small as the port needs: one frame of chunks, read back as a pair.
struct PortStub {
	static inline bool Recording = false, Showing = false, Ready = false;
	static inline std::vector<uint8_t> Frames[2];
	static inline int Room = 1000;
	static inline std::vector<int> Types;

	static RecordingPort::Calls Calls()
	{
		RecordingPort::Calls c;
		c.IsRecording = [] { return Recording; };
		c.ShowsRecording = [] { return Showing; };
		c.IsReadyForStateData = [] { return Ready; };
		c.NewChunk = [](int type, int size) -> uint8_t* {
			if (size > Room) return nullptr;
			Room -= size;
			Types.push_back(type);
			std::vector<uint8_t>& frame = Frames[type == SprayChunk::TYPE_ID];
			frame.assign(size, 0);
			return frame.data();
		};
		c.GetCurrentChunkPair = [](int type, const uint8_t** a, const uint8_t** b, float* f) {
			std::vector<uint8_t>& frame = Frames[type == SprayChunk::TYPE_ID];
			*a = *b = frame.empty() ? nullptr : frame.data();
			*f = 0.25f;
		};
		return c;
	}
};

} // namespace

TEST(RiderChunksTest, PortWritesAFrameOnlyWhenOneIsReady)
{
	EXPECT_FALSE(RecordingPort::WriteRiderFrame(SampleState(), nullptr)) << "nothing installed";
	RecordingPort::Install(PortStub::Calls());
	PortStub::Recording = true;
	PortStub::Ready = false;
	SprayChunk spray;
	EXPECT_FALSE(RecordingPort::WriteRiderFrame(SampleState(), &spray));
	EXPECT_TRUE(PortStub::Types.empty());

	PortStub::Ready = true;
	EXPECT_TRUE(RecordingPort::WriteRiderFrame(SampleState(), &spray));
	EXPECT_EQ(PortStub::Types, (std::vector<int>{RiderStateChunk::TYPE_ID, SprayChunk::TYPE_ID}));

	// A full stream: no spray chunk without its state chunk.
	PortStub::Types.clear();
	PortStub::Room = RiderStateChunk::PAYLOAD_SIZE - 1;
	EXPECT_FALSE(RecordingPort::WriteRiderFrame(SampleState(), &spray));
	EXPECT_TRUE(PortStub::Types.empty());

	// Playback reads what was written, spray only with both sources active.
	PortStub::Showing = true;
	RiderStateSample sample;
	ASSERT_TRUE(RecordingPort::ReadRiderState(&sample));
	EXPECT_EQ(sample.Location.x, SampleState().Location.x);
	SprayChunk a, b;
	float f;
	EXPECT_TRUE(RecordingPort::ReadSpray(&a, &b, &f));
	EXPECT_EQ(f, 0.25f);
	PortStub::Frames[1][0] = 1;
	EXPECT_FALSE(RecordingPort::ReadSpray(&a, &b, &f));

	RecordingPort::Uninstall();
	EXPECT_FALSE(RecordingPort::ReadRiderState(&sample));
	EXPECT_FALSE(RecordingPort::IsRecording());
}
