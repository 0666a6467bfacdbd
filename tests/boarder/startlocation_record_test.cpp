/*
 * Writes start location records to bytes in memory and reads them back, checking the layout, the
 * run index and the limits. Sample supplies a valid record whose fields the tests alter, and
 * Encoded runs the writer, so a value the writer refuses already throws there. Where the reader
 * must meet a bad value, the bytes are changed after encoding.
 */
#include "boarder/startlocation_record.h"

#include "core/binaryreader.h"
#include "core/error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

StartLocationRecord Sample()
{
	StartLocationRecord r;
	r.Location = LocationRecord::FromWorld(vec3(1950, 1878, -1770), 1, 2);
	r.RunNumber = 2;
	r.Name = "Lukens Chute";
	r.Description = "Straight down the fall line.";
	r.Heading.HeadingDegrees = 135;
	r.ParSeconds = 150;
	return r;
}

std::vector<uint8_t> Encoded(const StartLocationRecord& r)
{
	BinaryWriter w;
	r.Write(w);
	return w.Data();
}

TEST(StartLocationRecordTest, RoundTripInFileOrder)
{
	// Each text takes one byte more than its characters: 12 + 1 for the name, 28 + 1 for the
	// description.
	const std::vector<uint8_t> bytes = Encoded(Sample());
	// Location, run number, two lines, heading, par.
	EXPECT_EQ(bytes.size(), LocationRecord::SIZE + 4 + 13 + 29 + 4 + 4);
	BinaryReader r(bytes, "start");
	StartLocationRecord back;
	back.Read(r);
	EXPECT_TRUE(r.AtEnd());
	EXPECT_EQ(back.RunIndex(), 1);
	EXPECT_EQ(back.Name, "Lukens Chute");
	EXPECT_EQ(back.Description, "Straight down the fall line.");
	EXPECT_EQ(back.ParSeconds, 150);
	EXPECT_EQ(back.Location.SolidIndex, 2);
	EXPECT_FLOAT_EQ(back.Location.WorldLocation().z, -1770);
	EXPECT_FLOAT_EQ(back.Heading.HeadingDegrees, 135);
}

TEST(StartLocationRecordTest, RunNumberZeroIsNoRunAndEmptyTextsSurvive)
{
	StartLocationRecord s = Sample();
	s.RunNumber = 0;
	s.Name.clear();
	s.Description.clear();
	BinaryReader r(Encoded(s), "start");
	StartLocationRecord back;
	back.Read(r);
	EXPECT_EQ(back.RunIndex(), -1);
	EXPECT_EQ(back.Name, "");
}

TEST(StartLocationRecordTest, RunNumbersBelowOneAreNoRunDownToTheSmallestInt)
{
	// RunIndex is the number less one, but -1 for anything below 1. Taking one from INT32_MIN
	// would overflow, so the smallest values are tried too.
	const struct {
		int32_t number;
		int index;
	} cases[] = {
		{INT32_MIN, -1}, {INT32_MIN + 1, -1}, {-1, -1}, {0, -1}, {1, 0}, {20, 19}, {INT32_MAX, INT32_MAX - 1},
	};
	for (const auto& c : cases) {
		StartLocationRecord s = Sample();
		s.RunNumber = c.number;
		BinaryReader r(Encoded(s), "start");
		StartLocationRecord back;
		back.Read(r);
		EXPECT_EQ(back.RunIndex(), c.index) << c.number;
	}
}

TEST(StartLocationRecordTest, TextsUpToTheLoadersLineBufferAndNoLonger)
{
	StartLocationRecord s = Sample();
	s.Description = std::string(StartLocationRecord::TEXT_LINE_MAX, 'd');
	BinaryReader r(Encoded(s), "start");
	StartLocationRecord back;
	back.Read(r);
	EXPECT_EQ(back.Description.size(), StartLocationRecord::TEXT_LINE_MAX);
	// One character past the limit, or a line break inside the text, is refused while writing.
	s.Description.push_back('d');
	EXPECT_THROW(Encoded(s), Error);
	s.Description = "two\nlines";
	EXPECT_THROW(Encoded(s), Error);
}

TEST(StartLocationRecordTest, MalformedRecordsAreRefused)
{
	const std::vector<uint8_t> bytes = Encoded(Sample());
	// Each proper prefix, from no bytes up to one byte short, must throw.
	for (size_t n = 0; n < bytes.size(); n++) {
		BinaryReader r(std::vector<uint8_t>(bytes.begin(), bytes.begin() + n), "start");
		StartLocationRecord back;
		EXPECT_THROW(back.Read(r), Error) << n;
	}
	// Par times that would overflow the par ticks, or run backwards.
	for (const int32_t par : {-1, StartLocationRecord::MAX_PAR_SECONDS + 1, INT32_MAX}) {
		std::vector<uint8_t> bad = bytes;
		const size_t at = bad.size() - 4;
		// The par time is the last four bytes, lowest first. Patching them gets the bad value past
		// Write, which refuses it too, as checked below; -1 becomes four bytes of 0xFF.
		for (int i = 0; i < 4; i++) bad[at + i] = uint8_t(uint32_t(par) >> (8 * i));
		BinaryReader r(bad, "start");
		StartLocationRecord back;
		EXPECT_THROW(back.Read(r), Error) << par;
		StartLocationRecord s = Sample();
		s.ParSeconds = par;
		EXPECT_THROW(Encoded(s), Error) << par;
	}
}

} // namespace
