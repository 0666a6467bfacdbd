/*
 * Pins down the header that opens a terrain file: the signature -1, then version 12, as two 32-bit
 * integers with the low byte first. Headers are built in memory with BinaryWriter and handed to
 * MountainFile::ReadHeader through a BinaryReader. A good header must leave the reader at the
 * first section, and a bad or short one must raise an Error.
 */
#include "game/mountainfile.h"

#include "core/binaryreader.h"
#include "core/error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

BinaryReader HeaderOf(int32_t signature, int32_t version)
{
	BinaryWriter w;
	w.I32(signature);
	w.I32(version);
	// The reader's own name differs from the "a.vmt" that the caller passes to ReadHeader, so the
	// expected messages also prove which of the two is reported.
	return BinaryReader(w.Data(), "test.vmt");
}

TEST(MountainFileTest, WrittenHeaderReadsBackAndLeavesTheReaderAtTheFirstSection)
{
	BinaryWriter w;
	MountainFile::WriteHeader(w);
	w.U8(0x5A);
	ASSERT_EQ(w.Size(), MountainFile::HEADER_BYTES + 1);
	EXPECT_EQ(w.Data()[0], 0xFF);
	EXPECT_EQ(w.Data()[4], 12);
	BinaryReader r(w.Data(), "tujunga.vmt");
	MountainFile::ReadHeader(r, "tujunga.vmt");
	EXPECT_EQ(r.Tell(), MountainFile::HEADER_BYTES);
	EXPECT_EQ(MountainFile::DataFileName("tujunga"), "tujunga.vmt");
}

TEST(MountainFileTest, BadHeadersGiveTheLoadersMessages)
{
	// INT32_MIN must still count as old, although its distance from 12 does not fit in 32 bits.
	const struct {
		int32_t signature, version;
		const char* message;
	} cases[] = {
		{0, 12, "Input file 'a.vmt' is not a Velmora terrain."},
		{-2, 12, "Input file 'a.vmt' is not a Velmora terrain."},
		{-1, 11, "Input file 'a.vmt' is an old version.  Resave from latest Drafton."},
		{-1, INT32_MIN, "Input file 'a.vmt' is an old version.  Resave from latest Drafton."},
		{-1, 13, "Input file 'a.vmt' is in a new format.  You need an updated velmora.exe in order to load it."},
	};
	for (const auto& c : cases) {
		BinaryReader r = HeaderOf(c.signature, c.version);
		try {
			MountainFile::ReadHeader(r, "a.vmt");
			ADD_FAILURE() << c.message;
		} catch (const Error& e) {
			EXPECT_STREQ(e.GetMessage(), c.message);
		}
	}
}

TEST(MountainFileTest, TruncatedHeaderIsAnError)
{
	BinaryWriter w;
	MountainFile::WriteHeader(w);
	for (size_t n = 0; n < MountainFile::HEADER_BYTES; n++) {
		// Each n gives a proper prefix, so the cuts fall inside both integers and between them.
		BinaryReader r(std::vector<uint8_t>(w.Data().begin(), w.Data().begin() + n), "short.vmt");
		EXPECT_THROW(MountainFile::ReadHeader(r, "short.vmt"), Error) << n;
	}
}

TEST(MountainFileTest, SectionsAreNamedInFileOrder)
{
	EXPECT_STREQ(MountainFile::SectionName(MountainFile::Section::Heightfield), "heightfield");
	EXPECT_STREQ(MountainFile::SectionName(MountainFile::Section::PolygonRegions), "polygon regions");
	EXPECT_LT(int(MountainFile::Section::GModels), int(MountainFile::Section::Objects));
}

} // namespace
