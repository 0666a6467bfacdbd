/*
 * Checks that numbers, texts and files pass unchanged through the byte readers and writers, and
 * that bad input ends in an Error that names its source. ReaderOf wraps literal bytes under the
 * name test.bin, and MessageOf turns a throw into text for the tests to search. The round trips
 * must read values in the order they were written, as nothing in the bytes marks their types.
 */
#include "core/binaryreader.h"
#include "core/bytes.h"
#include "core/error.h"
#include "support/hostilefiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

BinaryReader ReaderOf(std::vector<uint8_t> bytes)
{
	return BinaryReader(std::move(bytes), "test.bin");
}

std::string MessageOf(const std::function<void()>& f)
{
	// With no Error the result is empty, so a search for the expected words fails the test as
	// well; other exceptions pass through.
	try {
		f();
	} catch (const Error& e) {
		return e.GetMessage();
	}
	return "";
}

} // namespace

TEST(BinaryReader, ReadsLittleAndBigEndianNumbers)
{
	// The pair 34 12 is read both ways, giving 0x1234 and then 0x3412.
	BinaryReader r = ReaderOf({0x34, 0x12, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x12, 0x34, 0x56, 0x78});
	EXPECT_EQ(r.U16(), 0x1234);
	EXPECT_EQ(r.U16BE(), 0x3412);
	EXPECT_EQ(r.U32(), 0x12345678u);
	EXPECT_EQ(r.U32BE(), 0x12345678u);
	EXPECT_TRUE(r.AtEnd());
}

TEST(BinaryReader, ReadPastTheEndThrowsWithTheFileName)
{
	struct Case {
		const char* name;
		size_t size;
		std::function<void(BinaryReader&)> read;
	};
	const Case cases[] = {
		{"u8 on empty", 0, [](BinaryReader& r) { r.U8(); }},
		{"u16 on one byte", 1, [](BinaryReader& r) { r.U16(); }},
		{"u32 on three bytes", 3, [](BinaryReader& r) { r.U32(); }},
		{"u32be on two bytes", 2, [](BinaryReader& r) { r.U32BE(); }},
		{"float on three bytes", 3, [](BinaryReader& r) { r.Float(); }},
		{"block longer than file", 8, [](BinaryReader& r) { r.Skip(4); r.Take(5); }},
		{"skip past end", 4, [](BinaryReader& r) { r.Skip(5); }},
		{"unterminated text", 3, [](BinaryReader& r) { r.CString(100); }},
		{"seek past end", 4, [](BinaryReader& r) { r.Seek(5); }},
	};
	for (const Case& c : cases) {
		// Filled with 'a', so the text case finds no terminating zero in its three bytes.
		BinaryReader r = ReaderOf(std::vector<uint8_t>(c.size, 'a'));
		std::string message = MessageOf([&] { c.read(r); });
		EXPECT_NE(message.find("test.bin"), std::string::npos) << c.name << ": " << message;
	}
}

TEST(BinaryReader, CountRejectsNegativeHugeAndUnbackedCounts)
{
	BinaryReader r = ReaderOf(std::vector<uint8_t>(16, 0));
	// Four items of 4 bytes use the 16 bytes exactly; five would need 20. The count of 101 comes
	// with an item size of 0, so it is the limit of 100 that refuses it.
	EXPECT_EQ(r.Count(4, 100, 4, "vertex count"), 4u);
	EXPECT_NE(MessageOf([&] { r.Count(-1, 100, 1, "vertex count"); }).find("negative vertex count"), std::string::npos);
	EXPECT_NE(MessageOf([&] { r.Count(101, 100, 0, "vertex count"); }).find("exceeds"), std::string::npos);
	EXPECT_NE(MessageOf([&] { r.Count(5, 100, 4, "vertex count"); }).find("does not fit"), std::string::npos);
}

TEST(BinaryReader, FilesAreReadOnlyWhenRegularAndWithinTheFormatsLimit)
{
	const HostileFiles files("bin");
	for (const HostileFiles::Entry& e : files.Entries()) {
		SCOPED_TRACE(e.name);
		FifoRescue rescue(e.path);
		const std::string message = MessageOf([&] { BinaryReader::FromFile(e.path, 1 << 20); });
		EXPECT_NE(message.find(e.path), std::string::npos) << message;
		EXPECT_NE(message.find(e.message), std::string::npos) << message;
	}
	const std::string path = files.Dir().Write("four.bin", "abcd");
	// The limit itself is allowed: 4 bytes pass at 4 and fail at 3.
	EXPECT_EQ(BinaryReader::FromFile(path, 4).Size(), 4u);
	const std::string message = MessageOf([&] { BinaryReader::FromFile(path, 3); });
	EXPECT_NE(message.find("is too large: 4 bytes, at most 3"), std::string::npos) << message;

	// A stream opened elsewhere is held to the same, from its position on.
	FILE* f = std::fopen(path.c_str(), "rb");
	ASSERT_NE(f, nullptr);
	// One byte read leaves three of the four, which fit; after the rewind all four count and
	// exceed the limit. FromStream leaves the stream open, so the test closes it.
	std::fgetc(f);
	EXPECT_EQ(BinaryReader::FromStream(f, "four", 3).Size(), 3u);
	std::rewind(f);
	EXPECT_NE(MessageOf([&] { BinaryReader::FromStream(f, "four", 3); }).find("four"), std::string::npos);
	std::fclose(f);
}

TEST(BinaryWriter, RoundTripsThroughTheReader)
{
	BinaryWriter w;
	w.U8(7);
	w.U16(0xBEEF);
	w.U32(0xDEADBEEF);
	w.I32(-5);
	w.Float(-1.5f);
	w.U16BE(0x1234);
	w.U32BE(0x89ABCDEF);
	w.CString("hut.vmm");
	// A zero holds the place until PatchU32 overwrites those last four bytes; the reader must then
	// find 42 there and nothing after it.
	w.U32(0);
	w.PatchU32(w.Size() - 4, 42);

	BinaryReader r(w.Data(), "roundtrip");
	EXPECT_EQ(r.U8(), 7);
	EXPECT_EQ(r.U16(), 0xBEEF);
	EXPECT_EQ(r.U32(), 0xDEADBEEFu);
	EXPECT_EQ(r.I32(), -5);
	EXPECT_EQ(r.Float(), -1.5f);
	EXPECT_EQ(r.U16BE(), 0x1234);
	EXPECT_EQ(r.U32BE(), 0x89ABCDEFu);
	EXPECT_EQ(r.CString(64), "hut.vmm");
	EXPECT_EQ(r.U32(), 42u);
	EXPECT_TRUE(r.AtEnd());
}

TEST(ByteCodecs, BufferEncodersRoundTrip)
{
	unsigned char buffer[16] = {};
	int pos = 0;
	// Each call returns the bytes it wrote, 4 + 2 + 4 = 10, and the lowest byte goes first: 0xD4
	// of 0xA1B2C3D4.
	pos += EncodeUInt32(buffer, pos, 0xA1B2C3D4);
	pos += EncodeUInt16(buffer, pos, 0x1234);
	pos += EncodeFloat32(buffer, pos, 3.25f);
	EXPECT_EQ(pos, 10);
	EXPECT_EQ(buffer[0], 0xD4);
	EXPECT_EQ(buffer[4], 0x34);

	unsigned u32;
	unsigned short u16;
	float f;
	pos = 0;
	pos += DecodeUInt32(buffer, pos, &u32);
	pos += DecodeUInt16(buffer, pos, &u16);
	pos += DecodeFloat32(buffer, pos, &f);
	EXPECT_EQ(u32, 0xA1B2C3D4u);
	EXPECT_EQ(u16, 0x1234);
	EXPECT_EQ(f, 3.25f);
}

TEST(ByteCodecs, StreamReadersAndWritersAgree)
{
	FILE* f = std::tmpfile();
	ASSERT_NE(f, nullptr);
	Write32(f, 0x01020304);
	Write16(f, 0x1234);
	EXPECT_EQ(Write32BE(f, 0x01020304), 4);
	EXPECT_EQ(Write16BE(f, 0x1234), 2);
	WriteFloat(f, 0.5f);
	// C requires a reposition between writing to a stream and reading from it; this one also
	// returns to the first value.
	std::rewind(f);
	EXPECT_EQ(Read32(f), 0x01020304u);
	EXPECT_EQ(Read16(f), 0x1234u);
	EXPECT_EQ(Read32BE(f), 0x01020304u);
	EXPECT_EQ(Read16BE(f), 0x1234u);
	EXPECT_EQ(ReadFloat(f), 0.5f);
	std::fclose(f);
}
