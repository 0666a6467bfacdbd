// The rider's sounds through a mixer without a device: its own three drag loops, the
// snow or the ice loop by the surface, a bump on landing no more often than every
// 250 ms, and silence when it is switched off.
#include "audio/sound.h"
#include "tests/audio/fakemixer.h"
#include "tests/boarder/ridertest.h"

#include <gtest/gtest.h>

using namespace RiderTest;
using namespace SyntheticTerrain;

namespace {

class RiderSounds : public ::testing::Test {
protected:
	void SetUp() override
	{
		Sound::Settings settings;
		settings.Enabled = true;
		Sound::Open(settings, Audio.MakeMixer());
		ASSERT_TRUE(Sound::IsOpen());
	}
	void TearDown() override { Sound::Close(); }

	std::string SampleOf(int handle) const
	{
		const FakeAudio::Channel& c = Audio.Channels.at(size_t(handle - 1));
		return Audio.LiveSamples.at(c.Sample);
	}
	int VolumeOf(int handle) const { return Audio.Channels.at(size_t(handle - 1)).Volume; }

	// Channels playing this sample once (not looping).
	int OneShots(const std::string& sample) const
	{
		int count = 0;
		for (const FakeAudio::Channel& c : Audio.Channels) {
			if (c.Playing && c.Loops == 0 && Audio.LiveSamples.at(c.Sample) == sample) count++;
		}
		return count;
	}

	FakeAudio Audio;
};

} // namespace

TEST_F(RiderSounds, EachRiderLoopsItsOwnDragSounds)
{
	const Flat ground(0, TableSurface(HARDPACK));
	Rider first(ground), second(ground);
	for (Rider* r : {&first, &second}) {
		r->Body.Reset(vec3(0, 0.9f, 0), XAxis, XAxis * 5);
		Tick(r->Body, 10, 10);
	}
	for (Rider* r : {&first, &second}) {
		const Snowboarder& b = r->Body;
		ASSERT_GT(b.SnowDragChannel, 0);
		EXPECT_EQ(SampleOf(b.SnowDragChannel), "snowdrag.wav");
		EXPECT_EQ(SampleOf(b.IceDragChannel), "icedrag.wav");
		EXPECT_EQ(SampleOf(b.AirDragChannel), "airdrag.wav");
		for (int handle : {b.SnowDragChannel, b.IceDragChannel, b.AirDragChannel}) {
			EXPECT_EQ(Audio.Channels.at(size_t(handle - 1)).Loops, -1);
		}
	}
	EXPECT_NE(first.Body.SnowDragChannel, second.Body.SnowDragChannel);
}

// Sliding fast, the snow loop sounds on snow and the ice loop on ice; switched off,
// both fall silent.
TEST_F(RiderSounds, SnowOrIceByTheSurfaceAndSilenceWhenInactive)
{
	for (const int type : {HARDPACK, ICE}) {
		SCOPED_TRACE(type);
		Slope slope(0.3f, TableSurface(type));
		slope.Type = type;
		Rider rider(slope);
		rider.Body.SetController(std::make_unique<UprightController>());
		rider.Body.Reset(vec3(0, 0.9f, 0), slope.Downhill(), slope.Downhill() * 10);
		RunFor(rider.Body, 0, 3000, 10);
		const int snow = VolumeOf(rider.Body.SnowDragChannel), ice = VolumeOf(rider.Body.IceDragChannel);
		if (type == ICE) {
			EXPECT_EQ(snow, 0);
			EXPECT_GT(ice, 0);
		} else {
			EXPECT_GT(snow, 0);
			EXPECT_EQ(ice, 0);
		}
		EXPECT_GT(VolumeOf(rider.Body.AirDragChannel), 0);
		rider.Body.SetActive(false);
		EXPECT_EQ(VolumeOf(rider.Body.SnowDragChannel), 0);
		EXPECT_EQ(VolumeOf(rider.Body.IceDragChannel), 0);
		EXPECT_EQ(VolumeOf(rider.Body.AirDragChannel), 0);
	}
}

// Dropped onto the snow the rider bumps when it lands, and never twice within 250 ms.
TEST_F(RiderSounds, LandingBumpsAtMostEveryQuarterSecond)
{
	const Flat ground(0, TableSurface(HARDPACK));
	Rider rider(ground);
	rider.Body.SetController(std::make_unique<UprightController>());
	rider.Body.Reset(vec3(0, 2.5f, 0), XAxis, XAxis * 3);
	std::vector<int> bumps;
	for (int t = 10; t <= 4000; t += 10) {
		const int before = OneShots("snowbump.wav");
		Tick(rider.Body, t, 10);
		if (OneShots("snowbump.wav") > before) bumps.push_back(t);
	}
	ASSERT_FALSE(bumps.empty()) << "no bump on landing";
	EXPECT_GT(bumps[0], 300) << "a bump before the fall reached the snow";
	for (size_t i = 1; i < bumps.size(); i++) EXPECT_GE(bumps[i] - bumps[i - 1], 250);
}

// Sliding through powder both feet throw snow: two active sources each step and
// particles emitted between them.
TEST(RiderSpray, BothFeetSprayInPowder)
{
	const Slope slope(0.3f, TableSurface(POWDER));
	Rider rider(slope);
	rider.Body.SetController(std::make_unique<UprightController>());
	rider.Body.Reset(vec3(0, 0.9f, 0), slope.Downhill(), slope.Downhill() * 12);
	RunFor(rider.Body, 0, 2000, 10);
	ASSERT_FALSE(rider.Body.Crashed);
	EXPECT_TRUE(rider.Body.Spray[0].Active);
	EXPECT_TRUE(rider.Body.Spray[1].Active);
	EXPECT_GT(rider.Body.SprayParticleTotal, 0);
	for (const Boarder::SpraySource& spray : rider.Body.Spray) {
		EXPECT_LT((spray.Position - rider.Body.GetLocation()).magnitude(), 2) << "spray far from the rider";
		EXPECT_FALSE(spray.Velocity.checknan());
	}
}
