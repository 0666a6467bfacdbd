/*
 * Checks the binary form of the three lift records, base, support and top, by writing samples and
 * reading them back. Size, type id and fields must survive the trip, and a record cut short must
 * throw. Ids and names beyond their limits are refused, the ids by both the reader and the writer.
 */
#include "objects/lift_record.h"

#include "core/binaryreader.h"
#include "core/error.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using LiftRecords::Kind;
using LiftRecords::LiftRecord;

LiftRecord Sample(Kind kind, int id)
{
	LiftRecord r;
	r.Type = kind;
	r.LiftID = id;
	// Only a base stores a name; the others stay empty so that the name compares equal after
	// reading.
	r.Name = kind == Kind::Base ? "Summit Express" : "";
	r.Location = LocationRecord::FromWorld(vec3(-60, 1040, 120), 5, kind == Kind::Support ? 1 : 0);
	r.Heading.HeadingDegrees = 43.5f;
	return r;
}

std::vector<uint8_t> Encoded(const LiftRecord& r)
{
	BinaryWriter w;
	r.Write(w);
	return w.Data();
}

TEST(LiftRecordTest, EachKindRoundTripsWithItsTypeId)
{
	// Location, a 4-byte id and a 4-byte heading; a base adds its name, 14 characters and one byte
	// to end it.
	const struct {
		Kind kind;
		int typeId;
		size_t size;
	} cases[] = {
		{Kind::Base, 7, LocationRecord::SIZE + 4 + 15 + 4},
		{Kind::Support, 8, LocationRecord::SIZE + 4 + 4},
		{Kind::Top, 9, LocationRecord::SIZE + 4 + 4},
	};
	for (const auto& c : cases) {
		const LiftRecord r = Sample(c.kind, 20);
		EXPECT_EQ(r.TypeId(), c.typeId);
		Kind kind;
		ASSERT_TRUE(LiftRecords::KindOfType(c.typeId, &kind));
		EXPECT_EQ(kind, c.kind);
		const std::vector<uint8_t> bytes = Encoded(r);
		EXPECT_EQ(bytes.size(), c.size);
		BinaryReader reader(bytes, "lift");
		LiftRecord back;
		// The kind is passed in because the record's own bytes do not hold it.
		back.Read(reader, c.kind);
		EXPECT_TRUE(reader.AtEnd());
		// Ids count from 1 and indices from 0, so id 20 is index 19.
		EXPECT_EQ(back.LiftIndex(), 19);
		EXPECT_EQ(back.Name, r.Name);
		EXPECT_FLOAT_EQ(back.Heading.HeadingDegrees, 43.5f);
		EXPECT_EQ(back.Location.VisualIndex, 5);
		// Every shorter prefix, from no bytes to all but the last, must throw.
		for (size_t n = 0; n < bytes.size(); n++) {
			BinaryReader cut(std::vector<uint8_t>(bytes.begin(), bytes.begin() + n), "lift");
			EXPECT_THROW(back.Read(cut, c.kind), Error) << n;
		}
	}
	Kind kind;
	EXPECT_FALSE(LiftRecords::KindOfType(4, &kind));
}

TEST(LiftRecordTest, LiftIdsOutsideOneToTwentyGiveTheLoadersMessage)
{
	const struct {
		Kind kind;
		const char* message;
	} kinds[] = {
		{Kind::Base, "Error loading lift base: LiftID must be between 1 and 20"},
		{Kind::Support, "Error loading lift support: LiftID must be between 1 and 20"},
		{Kind::Top, "Error loading lift top: LiftID must be between 1 and 20"},
	};
	for (const auto& k : kinds) {
		// The smallest value once overflowed the id - 1 of the range check.
		for (const int id : {0, 21, -1, INT32_MIN, INT32_MIN + 1, INT32_MAX}) {
			// Written with a valid id, then damaged, so the reader's check is the one tested.
			std::vector<uint8_t> bytes = Encoded(Sample(k.kind, 1));
			// The id follows the location, low byte first: 21 becomes 21, 0, 0, 0. The unsigned
			// cast keeps the shifts well defined for negative ids.
			for (int i = 0; i < 4; i++) bytes[LocationRecord::SIZE + i] = uint8_t(uint32_t(id) >> (8 * i));
			BinaryReader reader(bytes, "lift");
			LiftRecord back;
			try {
				back.Read(reader, k.kind);
				// Reached only when the read accepted the bad id.
				ADD_FAILURE() << id;
			} catch (const Error& e) {
				EXPECT_STREQ(e.GetMessage(), k.message);
			}
			EXPECT_THROW(Encoded(Sample(k.kind, id)), Error);
		}
	}
}

TEST(LiftRecordTest, BaseNameFitsTheLoadersBuffer)
{
	LiftRecord r = Sample(Kind::Base, 3);
	// The longest name allowed must come back whole; one character more and the writer throws.
	r.Name = std::string(LiftRecords::NAME_LINE_MAX, 'n');
	BinaryReader reader(Encoded(r), "lift");
	LiftRecord back;
	back.Read(reader, Kind::Base);
	EXPECT_EQ(back.Name.size(), LiftRecords::NAME_LINE_MAX);
	r.Name.push_back('n');
	EXPECT_THROW(Encoded(r), Error);
}

} // namespace
