/*
 * Round-trips lists of trigger regions through the binary section format and checks what the
 * writer and the reader refuse. Sample gives the records, Encoded turns them into bytes, and
 * ReadSection takes those bytes back whole, cut short or patched. The patches address bytes by
 * offset, so a change to Sample or to the layout moves the numbers here too.
 */
#include "terrain/polygonregion_section.h"

#include "core/binaryreader.h"
#include "core/error.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using PolygonRegionSection::Region;

std::vector<Region> Sample()
{
	Region gate;
	gate.Reserved = 7;
	gate.Vertices = {{32700.5f, 33200}, {32730, 33200}};
	gate.Closed = false;
	gate.Script = "return function(rider) end";
	Region empty; // only the reserved field and a zero count
	Region zone;
	zone.Vertices = {{100, 100}, {200, 100}, {150, 180}};
	zone.Closed = true;
	return {gate, empty, zone};
}

std::vector<uint8_t> Encoded(const std::vector<Region>& regions)
{
	BinaryWriter w;
	PolygonRegionSection::WriteSection(w, regions);
	return w.Data();
}

TEST(PolygonRegionSectionTest, RoundTripIncludingAnEmptyRecord)
{
	const std::vector<uint8_t> bytes = Encoded(Sample());
	// Count; gate 4 + 4 + 16 + 1 + 2 + 26; empty 8; zone 8 + 24 + 3.
	EXPECT_EQ(bytes.size(), 4u + 53 + 8 + 35);
	BinaryReader r(bytes, "regions");
	const std::vector<Region> back = PolygonRegionSection::ReadSection(r);
	EXPECT_TRUE(r.AtEnd());
	ASSERT_EQ(back.size(), 3u);
	EXPECT_EQ(back[0].Reserved, 7);
	EXPECT_FLOAT_EQ(back[0].Vertices[0].X, 32700.5f);
	EXPECT_FALSE(back[0].Closed);
	EXPECT_EQ(back[0].Script, "return function(rider) end");
	EXPECT_TRUE(back[1].Vertices.empty());
	EXPECT_TRUE(back[2].Closed);
	EXPECT_EQ(back[2].Vertices.size(), 3u);
	EXPECT_TRUE(back[2].Script.empty());
}

TEST(PolygonRegionSectionTest, EndOfFileOrZeroCountIsNoRegions)
{
	BinaryReader end(std::vector<uint8_t>{}, "regions");
	EXPECT_TRUE(PolygonRegionSection::ReadSection(end).empty());
	BinaryReader zero(Encoded({}), "regions");
	EXPECT_TRUE(PolygonRegionSection::ReadSection(zero).empty());
	EXPECT_TRUE(zero.AtEnd());
}

TEST(PolygonRegionSectionTest, ScriptLimitIsTheLoadersBuffer)
{
	std::vector<Region> regions = Sample();
	regions[0].Script = std::string(PolygonRegionSection::MAX_SCRIPT_BYTES, ' ');
	BinaryReader r(Encoded(regions), "regions");
	EXPECT_EQ(PolygonRegionSection::ReadSection(r)[0].Script.size(), 4999u);
	regions[0].Script.push_back(' ');
	try {
		Encoded(regions);
		ADD_FAILURE();
	} catch (const Error& e) {
		EXPECT_STREQ(e.GetMessage(), "Trigger script exceeds 5000-char limit.");
	}
	// A file with a 5000-byte script: the length field is what the reader judges.
	std::vector<uint8_t> bytes = Encoded({Sample()[0]});
	// Region count, reserved field, vertex count, two vertices of 8 bytes and the closed flag: the
	// script length starts at byte 29. It is stored low byte first, so 5000 (0x1388) goes in as
	// 0x88, 0x13.
	const size_t lengthAt = 4 + 4 + 4 + 16 + 1;
	bytes[lengthAt] = 5000 & 0xFF;
	bytes[lengthAt + 1] = 5000 >> 8;
	// All 5000 bytes are really present, so the refusal cannot come from the data running out.
	bytes.resize(lengthAt + 2 + 5000, ' ');
	BinaryReader big(bytes, "regions");
	EXPECT_THROW(PolygonRegionSection::ReadSection(big), Error);
}

TEST(PolygonRegionSectionTest, MalformedSectionsAreRefused)
{
	const std::vector<uint8_t> bytes = Encoded(Sample());
	// Every cut is refused with the file's name and where it stopped.
	auto messageOf = [](const std::vector<uint8_t>& data) {
		BinaryReader r(data, "hill.vmt");
		try {
			PolygonRegionSection::ReadSection(r);
		} catch (const Error& e) {
			return std::string(e.GetMessage());
		}
		// Stands for a read without an error. It matches none of the texts looked for, so such a
		// read fails the checks.
		return std::string("(read)");
	};
	// Starts at 1, since zero bytes are a valid section without regions. The sample is 4 + 53 + 8
	// + 35 = 100 bytes, so lengths 1 to 99 are tried.
	for (size_t n = 1; n < bytes.size(); n++) {
		const std::string message = messageOf(std::vector<uint8_t>(bytes.begin(), bytes.begin() + n));
		EXPECT_EQ(message.rfind("hill.vmt: ", 0), 0u) << n << ": " << message;
		EXPECT_NE(message.find("at offset"), std::string::npos) << n << ": " << message;
	}
	// A count or vertex count far beyond what the file holds, and a NaN vertex.
	std::vector<uint8_t> huge = bytes;
	// Top byte of the little-endian count: 3 becomes 0x7F000003.
	huge[3] = 0x7F;
	EXPECT_NE(messageOf(huge).find("region count"), std::string::npos) << messageOf(huge);
	std::vector<uint8_t> many = bytes;
	// Byte 8 starts the gate's vertex count, after the region count and the reserved field; 2
	// becomes 0x10000002.
	many[8 + 3] = 0x10;
	EXPECT_NE(messageOf(many).find("region vertex count"), std::string::npos) << messageOf(many);
	// Two billion empty records in a few bytes: refused, not looped over.
	std::vector<uint8_t> endless = {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0};
	EXPECT_NE(messageOf(endless).find("region count"), std::string::npos) << messageOf(endless);
	std::vector<uint8_t> negative = {0xFF, 0xFF, 0xFF, 0xFF};
	EXPECT_NE(messageOf(negative).find("region count"), std::string::npos) << messageOf(negative);
	std::vector<Region> nan = Sample();
	// The writer refuses a NaN as well, so the reader's own check needs bytes patched by hand.
	nan[2].Vertices[1].Z = std::nanf("");
	EXPECT_THROW(Encoded(nan), Error);
	std::vector<uint8_t> patched = bytes;
	// Skips the region count, the gate, the empty record and the zone's first two fields, 73 bytes
	// in all, to reach X of the zone's first vertex. The patch makes it 0x7FC00000.
	const size_t zoneVertex = 4 + 53 + 8 + 8;
	for (int i = 0; i < 4; i++) patched[zoneVertex + i] = i == 3 ? 0x7F : (i == 2 ? 0xC0 : 0); // NaN
	BinaryReader r3(patched, "regions");
	EXPECT_THROW(PolygonRegionSection::ReadSection(r3), Error);
}

} // namespace
