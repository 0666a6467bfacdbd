/*
 * Checks the bounded byte reader, the byte writer and the loader for whole files. The reader moves
 * one position through a buffer and remembers a failure. The writer's output is read back through
 * it, so both must agree on the layout in either byte order.
 */
#include "formats/bytes.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ByteReader, ReadsBothByteOrdersFromOneBuffer)
{
	const std::vector<uint8_t> bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0xFF};
	ByteReader in(bytes.data(), bytes.size());
	// The plain names take the low byte first, so 01 02 gives 0x0201, while U16BE turns 03 04 into
	// 0x0304.
	EXPECT_EQ(in.U16(), 0x0201);
	EXPECT_EQ(in.U16BE(), 0x0304);
	EXPECT_EQ(in.U32(), 0x08070605u);
	EXPECT_EQ(in.U32BE(), 0x090A0B0Cu);
	EXPECT_EQ(in.U8(), 0xFF);
	EXPECT_TRUE(in.Ok());
	EXPECT_EQ(in.Remaining(), 0u);
}

// A read past the end yields zeros and fails the reader for good, so a caller may
// read a whole header and check once.
TEST(ByteReader, AReadPastTheEndFailsForGoodAndYieldsZeros)
{
	const std::vector<uint8_t> bytes = {1, 2, 3};
	struct Case {
		const char* name;
		uint32_t (*read)(ByteReader&);
	};
	const Case cases[] = {
		{"U32", [](ByteReader& r) { return r.U32(); }},
		{"U32BE", [](ByteReader& r) { return r.U32BE(); }},
		{"Take", [](ByteReader& r) { return uint32_t(r.Take(4) != nullptr); }},
		{"Seek", [](ByteReader& r) { return uint32_t(r.Seek(4)); }},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		ByteReader in(bytes.data(), bytes.size());
		// Every case asks for four bytes of three.
		EXPECT_EQ(c.read(in), 0u);
		EXPECT_FALSE(in.Ok());
		EXPECT_EQ(in.Tell(), 0u); // nothing consumed
		// The bytes are there, but the reader stays failed.
		EXPECT_EQ(in.U8(), 0);
		EXPECT_EQ(in.Take(0), nullptr);
		EXPECT_FALSE(in.Ok());
	}
	ByteReader exact(bytes.data(), bytes.size());
	EXPECT_TRUE(exact.Seek(3));
	// At the very end an empty Take still gives a non-null pointer, so null means failure.
	EXPECT_NE(exact.Take(0), nullptr);
	EXPECT_TRUE(exact.Ok());
}

TEST(ByteWriter, WritesWhatTheReaderReadsAndPatchesOnlyInside)
{
	ByteWriter w;
	w.U8(0xAB);
	w.U16(0x1234);
	w.U32(0xDEADBEEF);
	w.U16BE(0x5678);
	w.U32BE(0);
	w.Write("xy", 2);
	// Covers bytes 9 to 12. The next patch covers 11 to 14, so only 0xCAFE survives of this one.
	EXPECT_TRUE(w.PatchU32BE(9, 0xCAFEF00D));
	EXPECT_TRUE(w.PatchU32(11, 0x01020304)); // the last four bytes
	EXPECT_FALSE(w.PatchU32(12, 0));
	// Adding 4 to this offset wraps round to 2, so a bounds check by plain addition would let it
	// through.
	EXPECT_FALSE(w.PatchU32BE(size_t(-2), 0));
	ASSERT_EQ(w.Size(), 15u);

	ByteReader in(w.Data().data(), w.Size());
	EXPECT_EQ(in.U8(), 0xAB);
	EXPECT_EQ(in.U16(), 0x1234);
	EXPECT_EQ(in.U32(), 0xDEADBEEFu);
	EXPECT_EQ(in.U16BE(), 0x5678);
	EXPECT_EQ(in.U16BE(), 0xCAFE);
	EXPECT_EQ(in.U32(), 0x01020304u);
	EXPECT_TRUE(in.Ok());
}

TEST(ReadFileBytes, ReadsWholeFilesUpToTheLimit)
{
	const TempDir dir;
	const std::string path = dir.Write("data.bin", std::string("\0\1\2three", 8));
	std::vector<uint8_t> bytes = {9};
	ASSERT_TRUE(ReadFileBytes(path.c_str(), 8, &bytes));
	EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 1, 2, 't', 'h', 'r', 'e', 'e'}));
	// A file over the limit is refused whole, and the earlier contents are cleared.
	EXPECT_FALSE(ReadFileBytes(path.c_str(), 7, &bytes));
	EXPECT_TRUE(bytes.empty());
	EXPECT_FALSE(ReadFileBytes((dir / "missing.bin").c_str(), 100, &bytes));
	EXPECT_FALSE(ReadFileBytes(dir.Path().c_str(), 100, &bytes)); // a directory
	EXPECT_FALSE(ReadFileBytes(nullptr, 100, &bytes));
}
