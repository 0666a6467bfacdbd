/*
 * Writes finish line records to bytes and reads them back, checking the layout, the conversion
 * from run number to index, and the refusal of damaged input. The cases start from one sample
 * record and alter a single field or cut its bytes short.
 */
#include "game/finish_record.h"

#include "core/binaryreader.h"
#include "core/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

std::vector<uint8_t> Encoded(const FinishLineRecord& r)
{
	BinaryWriter w;
	r.Write(w);
	return w.Data();
}

FinishLineRecord Sample()
{
	FinishLineRecord r;
	r.Location = LocationRecord::FromWorld(vec3(-120.5f, 1033.25f, 48), 3, 0);
	r.RunNumber = 4;
	r.Heading.HeadingDegrees = -37.5f;
	return r;
}

TEST(FinishLineRecordTest, RoundTripKeepsEveryFieldAndItsLayout)
{
	const std::vector<uint8_t> bytes = Encoded(Sample());
	ASSERT_EQ(bytes.size(), LocationRecord::SIZE + 4 + 4); // location, run number, heading
	BinaryReader r(bytes, "finish");
	FinishLineRecord back;
	back.Read(r);
	EXPECT_TRUE(r.AtEnd());
	EXPECT_EQ(back.RunNumber, 4);
	// Run numbers count from 1 and indices from 0, so run 4 has index 3.
	EXPECT_EQ(back.RunIndex(), 3);
	EXPECT_EQ(back.Location.VisualIndex, 3);
	EXPECT_FLOAT_EQ(back.Location.WorldLocation().x, -120.5f);
	// The file form of z is shifted by 32768, so 48 is stored as 32816.
	EXPECT_FLOAT_EQ(back.Location.FileLocation.z, 48 + 32768.0f);
	EXPECT_FLOAT_EQ(back.Heading.HeadingDegrees, -37.5f);
}

TEST(FinishLineRecordTest, RunNumbersBelowOneAreNoRunDownToTheSmallestInt)
{
	// INT32_MIN is included because subtracting 1 from it would overflow.
	const struct {
		int32_t number;
		int index;
	} cases[] = {
		{INT32_MIN, -1}, {INT32_MIN + 1, -1}, {-1, -1}, {0, -1}, {1, 0}, {20, 19}, {INT32_MAX, INT32_MAX - 1},
	};
	for (const auto& c : cases) {
		FinishLineRecord r = Sample();
		r.RunNumber = c.number;
		BinaryReader reader(Encoded(r), "finish");
		FinishLineRecord back;
		back.Read(reader);
		EXPECT_EQ(back.RunIndex(), c.index) << c.number;
	}
}

TEST(FinishLineRecordTest, EveryPrefixAndNonFiniteValuesAreRefused)
{
	const std::vector<uint8_t> bytes = Encoded(Sample());
	for (size_t n = 0; n < bytes.size(); n++) {
		BinaryReader r(std::vector<uint8_t>(bytes.begin(), bytes.begin() + n), "finish");
		FinishLineRecord back;
		EXPECT_THROW(back.Read(r), Error) << n;
	}
	FinishLineRecord bad = Sample();
	bad.Heading.HeadingDegrees = std::numeric_limits<float>::quiet_NaN();
	// Encoding happens outside the EXPECT_THROW, so the NaN must be written without complaint and
	// refused on reading.
	BinaryReader r(Encoded(bad), "finish");
	FinishLineRecord back;
	EXPECT_THROW(back.Read(r), Error);
}

} // namespace
