/*
 * Checks the PSD reader and its small writer against ImageMagick fixtures, files put together by
 * PsdTestFile and the writer's own output. Most tests decode from memory through DecodeBytes or
 * DecodeError, while those in PsdFiles go through real files in a temporary directory. Two ways of
 * failing are kept apart: Decode throws an Error with a message, whereas ReadImageData32 answers
 * null for missing or unsupported files and lets an unknown resource signature through as an
 * Error. The later tests feed in damaged input: cut files, bad packed rows and resource blocks
 * with wrong sizes.
 */
#include "image/psdread.h"

#include "core/binaryreader.h"
#include "core/error.h"
#include "psdtestfile.h"
#include "support/tempdir.h"
#include "testdata.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

namespace fs = std::filesystem;

std::string FixturePath(const char* name)
{
	return TestDataPath(std::string("images/") + name);
}

// What the ImageMagick fixtures hold (see tests/data/images/make_fixtures.sh).
uint32_t FixturePixel(int x, int y, bool alpha)
{
	// Only the right half of an alpha fixture, x from 8 up, is half transparent, so a lost or
	// misplaced alpha channel shows.
	return MakePixel(uint32_t(x * 16), uint32_t(y * 40), 200, !alpha || x < 8 ? 255 : 128);
}

std::unique_ptr<bitmap32> DecodeBytes(std::vector<uint8_t> bytes, PSDRead::ImageInfo* info = nullptr)
{
	// The name given here is what the error tests look for in the messages.
	BinaryReader reader(std::move(bytes), "test.psd");
	return PSDRead::Decode(reader, info);
}

// Returns the message of the Error, or an empty string when the bytes decode. Another exception
// type is not caught and fails the test.
std::string DecodeError(std::vector<uint8_t> bytes)
{
	try {
		DecodeBytes(std::move(bytes));
	} catch (const Error& e) {
		return e.GetMessage();
	}
	return "";
}

// A pattern with runs and noise, so both raw and packed paths see literals and repeats.
std::unique_ptr<bitmap32> TestImage(int width, int height)
{
	auto b = std::make_unique<bitmap32>(width, height);
	// The fixed seed gives the same picture on each run, so a failure can be repeated.
	uint32_t noise = 12345;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			noise = noise * 1103515245 + 12345;
			// The left half of the red channel is one long run and the right half is noise. Green
			// is constant along a row and alpha changes at each pixel.
			const uint32_t red = x < width / 2 ? 10 : (noise >> 16);
			b->data[y * width + x] = MakePixel(red, uint32_t(y * 9), noise >> 8, uint32_t(x * 5 + y));
		}
	}
	return b;
}

class PsdFiles : public testing::Test {
protected:
	std::string Write(const char* name, const std::vector<uint8_t>& bytes)
	{
		const std::string path = Dir / name;
		WriteFileAtomically(path, bytes);
		return path;
	}

	TempDir Dir;
};

} // namespace

TEST(PsdRead, LoadsImageMagickFiles)
{
	struct Case {
		const char* file;
		bool alpha;
		int compression;
	};
	const Case cases[] = {
		{"rgb_raw.psd", false, PSDRead::RAW},
		{"rgb_rle.psd", false, PSDRead::PACKBITS},
		{"rgba_raw.psd", true, PSDRead::RAW},
		{"rgba_rle.psd", true, PSDRead::PACKBITS},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.file);
		PSDRead::ImageInfo info;
		std::unique_ptr<bitmap32> b = PSDRead::Load(FixturePath(c.file), &info);
		ASSERT_EQ(b->width, 16);
		ASSERT_EQ(b->height, 6);
		EXPECT_EQ(info.channels, c.alpha ? 4 : 3);
		EXPECT_EQ(info.compression, c.compression);
		EXPECT_TRUE(info.hasResolution);
		// The file stores the resolution as 16.16 fixed point, so 72 ppi is 72 x 65536 before the
		// conversion to pixels per metre.
		EXPECT_FLOAT_EQ(info.hres, 72.0f * 65536 * PSDRead::RESOLUTION_TO_PIXELS_PER_METRE);
		EXPECT_FLOAT_EQ(info.vres, info.hres);
		for (int y = 0; y < 6; y++)
			for (int x = 0; x < 16; x++)
				ASSERT_EQ(b->data[y * 16 + x], FixturePixel(x, y, c.alpha)) << "pixel " << x << ", " << y;
	}
}

TEST(PsdRead, RoundTripsThroughTheWriter)
{
	struct Case {
		int width, height;
		bool alpha;
		PSDRead::Compression compression;
	};
	// A PackBits packet covers at most 128 bytes, so rows 300 wide force long runs and literals to
	// be split. The 1 x 1 case is the shortest row there can be.
	const Case cases[] = {
		{37, 5, false, PSDRead::RAW},
		{37, 5, true, PSDRead::RAW},
		{300, 3, false, PSDRead::PACKBITS},
		{300, 3, true, PSDRead::PACKBITS},
		{1, 1, true, PSDRead::PACKBITS},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " alpha " << c.alpha << " compression "
										<< c.compression);
		std::unique_ptr<bitmap32> original = TestImage(c.width, c.height);
		PSDRead::ImageInfo info;
		std::unique_ptr<bitmap32> back = DecodeBytes(PSDRead::Encode(*original, c.alpha, c.compression), &info);
		ASSERT_EQ(back->width, c.width);
		ASSERT_EQ(back->height, c.height);
		EXPECT_EQ(info.channels, c.alpha ? 4 : 3);
		EXPECT_EQ(info.compression, c.compression);
		// The writer stores no resolution, so the reader must report none.
		EXPECT_FALSE(info.hasResolution);
		for (int i = 0; i < c.width * c.height; i++) {
			// Without an alpha channel in the file the pixels come back opaque, whatever alpha the
			// original had.
			const uint32_t expected = c.alpha ? original->data[i] : (original->data[i] | 0xFF000000u);
			ASSERT_EQ(back->data[i], expected) << "pixel " << i;
		}
	}
}

TEST_F(PsdFiles, ScreenshotWriterTurnsBottomFirstRowsOver)
{
	// Rows as the screen read-back gives them: row 0 is the bottom of the picture.
	std::unique_ptr<bitmap32> bottomFirst = TestImage(5, 3);
	const std::string path = Dir / "shot.psd";
	ASSERT_TRUE(PSDRead::WriteImageData32(path.c_str(), bottomFirst->data, 5, 3, false));
	// 26 bytes of header, three empty sections of 4 bytes each and 2 bytes for the compression
	// make 40. The pixels follow raw, one byte for each of three channels.
	EXPECT_EQ(fs::file_size(path), 40u + 3 * 5 * 3);
	std::unique_ptr<bitmap32> read = PSDRead::Load(path);
	// Loading gives the top row first, so picture row 0 must equal buffer row 2.
	for (int y = 0; y < 3; y++)
		for (int x = 0; x < 5; x++)
			EXPECT_EQ(read->data[y * 5 + x], bottomFirst->data[(2 - y) * 5 + x] | 0xFF000000u);
	// The directory does not exist, and the failure is reported by the return value.
	EXPECT_FALSE(PSDRead::WriteImageData32((Dir / "missing/shot.psd").c_str(), bottomFirst->data, 5, 3, false));
}

TEST(PsdRead, UsesTheFirstFourChannelsAndDefaultsAlpha)
{
	for (uint16_t compression : {uint16_t(0), uint16_t(1)}) {
		// Three channels leave alpha at 255, the fourth supplies it, and a fifth must be read past
		// without changing the picture.
		for (uint16_t channels : {uint16_t(3), uint16_t(4), uint16_t(5)}) {
			SCOPED_TRACE(testing::Message() << channels << " channels, compression " << compression);
			PsdTestFile file;
			file.channels = channels;
			file.compression = compression;
			std::unique_ptr<bitmap32> b = DecodeBytes(file.Bytes());
			for (uint32_t y = 0; y < file.height; y++) {
				for (uint32_t x = 0; x < file.width; x++) {
					auto byte = [&](int c) { return PsdTestFile::ChannelByte(c, x, y); };
					const uint32_t alpha = channels >= 4 ? byte(3) : 255;
					EXPECT_EQ(b->data[y * file.width + x], MakePixel(byte(0), byte(1), byte(2), alpha));
				}
			}
		}
	}
}

TEST(PsdRead, RejectsFilesOutsideTheSubsetWithAClearMessage)
{
	struct Case {
		const char* name;
		std::function<void(PsdTestFile&)> change;
		const char* message;
	};
	// Each change spoils one property of a file that is otherwise valid, so the message can be
	// tied to that property. The oversized cases empty the planes, which keeps the test from
	// building the pixels itself.
	const Case cases[] = {
		{"greyscale", [](PsdTestFile& f) { f.mode = 1; }, "colour mode 1"},
		{"16-bit", [](PsdTestFile& f) { f.depth = 16; }, "16 bits per channel"},
		{"compression 2", [](PsdTestFile& f) { f.compression = 2; }, "compression 2"},
		{"version 2", [](PsdTestFile& f) { f.version = 2; }, "version 2"},
		{"two channels", [](PsdTestFile& f) { f.channels = 2; }, "2 channels"},
		{"17 channels", [](PsdTestFile& f) { f.channels = 17; }, "17 channels"},
		{"no rows", [](PsdTestFile& f) { f.height = 0; }, "outside the limits"},
		// Must fail on the size alone, before asking for a buffer of 40 GB.
		{"huge", [](PsdTestFile& f) { f.width = f.height = 100000; f.planes.assign(3, {}); }, "100000 x 100000"},
		{"too many pixels", [](PsdTestFile& f) { f.width = f.height = 8192; f.planes.assign(3, {}); },
			"outside the limits"},
	};
	for (const Case& c : cases) {
		PsdTestFile file;
		c.change(file);
		const std::string message = DecodeError(file.Bytes());
		// The message has to name the file as well as the cause.
		EXPECT_NE(message.find("test.psd"), std::string::npos) << c.name << ": " << message;
		EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
	}
	std::vector<uint8_t> notPsd = PsdTestFile().Bytes();
	notPsd[0] = 'X';
	EXPECT_NE(DecodeError(notPsd).find("8BPS"), std::string::npos);
}

TEST_F(PsdFiles, GameReaderAnswersNullForMissingAndUnsupportedFiles)
{
	PsdTestFile greyscale;
	greyscale.mode = 1;
	std::vector<uint8_t> truncated = PsdTestFile().Bytes();
	// One missing byte at the end of the pixels is enough to make the file unreadable.
	truncated.pop_back();
	// Preset to a value no image size can have, to show that a failed read leaves both outputs
	// alone.
	float width = -1, height = -1;
	for (const std::string& path :
		{Dir / "absent.psd", Write("grey.psd", greyscale.Bytes()), Write("short.psd", truncated)}) {
		EXPECT_EQ(PSDRead::ReadImageData32(path.c_str(), &width, &height), nullptr) << path;
	}
	EXPECT_EQ(width, -1);
	EXPECT_EQ(height, -1);
}

TEST(PsdRead, EveryTruncationIsAnErrorNotACrash)
{
	// Five channels and a resource block give the cuts more places to fall, including the channel
	// that the picture does not use.
	PsdTestFile packed;
	packed.compression = 1;
	packed.channels = 5;
	packed.resources = ResourceBlock(1005, ResolutionRecord(72 << 16, 72 << 16));
	// Copied after the fields are set, so the two files differ only in compression.
	PsdTestFile raw = packed;
	raw.compression = 0;
	std::vector<std::vector<uint8_t>> files = {packed.Bytes(), raw.Bytes()};
	for (const char* fixture : {"rgba_rle.psd", "rgb_raw.psd"}) {
		BinaryReader whole = BinaryReader::FromFile(FixturePath(fixture), PSDRead::MAX_FILE_BYTES);
		const uint8_t* bytes = whole.Take(whole.Size());
		// Copied out because the reader is gone at the end of each pass.
		files.emplace_back(bytes, bytes + whole.Size());
	}
	for (const std::vector<uint8_t>& file : files) {
		// The whole file must decode first, otherwise errors from its prefixes would prove
		// nothing.
		ASSERT_NO_THROW(DecodeBytes(file));
		// Runs from the empty file to one byte short of the full length.
		for (size_t length = 0; length < file.size(); length++) {
			const std::string message = DecodeError(std::vector<uint8_t>(file.begin(), file.begin() + length));
			ASSERT_NE(message, "") << "a prefix of " << length << " of " << file.size() << " bytes was accepted";
			EXPECT_NE(message.find("test.psd"), std::string::npos) << message;
		}
	}
}

TEST(PsdRead, PackedRowsMayNotOverrunOrFallShort)
{
	// 4 x 1, three channels; channel 0's row is replaced by each packed text below.
	struct Case {
		const char* name;
		std::vector<uint8_t> row;
		const char* message; // empty: accepted
	};
	// A header n up to 127 means n + 1 literal bytes, 128 does nothing, and a larger n repeats the
	// next byte 257 - n times. So 0xFD gives 4 bytes, which fills the row, and 0xFC gives 5, one
	// too many.
	const Case cases[] = {
		{"literal of 4", {3, 1, 2, 3, 4}, ""},
		{"repeat of 4 and no-op headers", {128, 0xFD, 9, 128}, ""},
		{"repeat past the row", {0xFC, 9}, "passes the end of row 0"},
		{"literal past the row", {1, 1, 2, 2, 3, 4, 5}, "passes the end of row 0"},
		{"short row", {2, 1, 2, 3}, "is short"},
		{"literal cut by the count", {3, 1, 2}, "is short"},
		{"repeat without its byte", {0xFD}, "is short"},
	};
	for (const Case& c : cases) {
		BinaryWriter w;
		const std::vector<uint8_t> header = PsdTestFile().Bytes();
		w.Write(header.data(), 38); // everything before the compression field
		w.U16BE(1);
		const std::vector<uint8_t> other = {3, 7, 7, 7, 7};
		const std::vector<const std::vector<uint8_t>*> rows = {&c.row, &other, &other};
		// The byte counts of all rows come before the first packed row, in the same channel order.
		for (auto* row : rows) w.U16BE(uint16_t(row->size()));
		for (auto* row : rows) w.Write(row->data(), row->size());
		std::vector<uint8_t> bytes = w.Data();
		// The height is a big-endian 32-bit field at bytes 14 to 17, so this is its lowest byte.
		bytes[17] = 1; // one row
		const std::string message = DecodeError(bytes);
		if (*c.message == 0) {
			EXPECT_EQ(message, "") << c.name;
		} else {
			EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
		}
	}
}

TEST_F(PsdFiles, ResourceSectionGivesThePrintedSize)
{
	// 72 pixels per inch in 16.16 fixed point.
	const uint32_t ppi72 = 72u << 16;
	struct Case {
		const char* name;
		std::vector<uint8_t> resources;
		float width, height; // expected outputs; -1 means left as preset
	};
	auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
		a.insert(a.end(), b.begin(), b.end());
		return a;
	};
	const float metres72 = 72.0f * 65536 * PSDRead::RESOLUTION_TO_PIXELS_PER_METRE;
	// An unrelated block with a name and an odd data length, so the walk must step over it
	// correctly to find what follows.
	const std::vector<uint8_t> other = ResourceBlock(1036, {1, 2, 3}, "8BIM", "thumb");
	const Case cases[] = {
		{"no section", {}, -1, -1},
		// Only resource 1005 sizes the image: without it the preset sizes stay.
		{"no resolution record", other, -1, -1},
		{"72 ppi", ResourceBlock(1005, ResolutionRecord(ppi72, ppi72)), 64 / metres72 * 100, 32 / metres72 * 100},
		{"after another block", join(other, ResourceBlock(1005, ResolutionRecord(ppi72, ppi72 * 2))),
			64 / metres72 * 100, 32 / (2 * metres72) * 100},
		{"longer record", ResourceBlock(1005, join(ResolutionRecord(ppi72, ppi72), {9, 9, 9})), 64 / metres72 * 100,
			32 / metres72 * 100},
		// A zero resolution says nothing; it must not make the size infinite.
		{"zero resolution", ResourceBlock(1005, ResolutionRecord(0, ppi72)), -1, -1},
		{"zero vertical resolution", ResourceBlock(1005, ResolutionRecord(ppi72, 0)), -1, -1},
		// A record too short to hold both values is not read into the next block.
		{"short record", join(ResourceBlock(1005, {0, 72, 0, 0}), other), -1, -1},
		// Bytes too few for another block end the walk.
		{"trailing bytes", join(ResourceBlock(1005, ResolutionRecord(ppi72, ppi72)), {0, 0, 0}), 64 / metres72 * 100,
			32 / metres72 * 100},
	};
	for (const Case& c : cases) {
		PsdTestFile file;
		file.width = 64;
		// Of 33 rows, 32 count for the height output, so at 72 ppi the height comes out as half
		// the width.
		file.height = 33; // the height output uses the power of two below
		file.resources = c.resources;
		float width = -1, height = -1;
		const std::string path = Write("size.psd", file.Bytes());
		// The caller owns the returned bitmap, and the pointer frees it after each case.
		std::unique_ptr<bitmap32> b(PSDRead::ReadImageData32(path.c_str(), &width, &height));
		ASSERT_NE(b, nullptr) << c.name;
		EXPECT_FLOAT_EQ(width, c.width) << c.name;
		EXPECT_FLOAT_EQ(height, c.height) << c.name;
		// The last pixel of row 32 shows that the bitmap keeps all 33 rows, and that the pixels
		// were found after a resource section of this length.
		EXPECT_EQ(PixelChannel(b->data[64 * 33 - 1], 0), PsdTestFile::ChannelByte(0, 63, 32)) << c.name;
	}
	// The worked example: 72 ppi on a 64-pixel-wide image is about 2.256 cm.
	EXPECT_NEAR(64 / metres72 * 100, 2.256f, 0.001f);
}

TEST_F(PsdFiles, BlocksThatOverrunTheSectionEndTheWalk)
{
	// A block claiming more data than the section holds: its bytes are not read, and
	// the pixels after the section still load.
	std::vector<uint8_t> block = ResourceBlock(1005, ResolutionRecord(72u << 16, 72u << 16));
	// Byte 11 is the lowest byte of the size field, after 4 bytes of signature, 2 of id and 2 of
	// empty name. The true size is 16.
	block[11] = 200; // data size 200 in a 28-byte section
	PsdTestFile file;
	file.resources = block;
	PSDRead::ImageInfo info;
	std::unique_ptr<bitmap32> b = DecodeBytes(file.Bytes(), &info);
	// The resolution stays at 1, as the record in the overrunning block was not used.
	EXPECT_EQ(info.hres, 1.0f);
	EXPECT_EQ(b->data[0], MakePixel(0, 50, 100, 255));
}

// Unlike an unsupported colour mode, a wrong block signature is not turned into a null answer.
TEST_F(PsdFiles, UnknownResourceSignatureIsThrown)
{
	PsdTestFile file;
	file.resources = ResourceBlock(1005, ResolutionRecord(1, 1), "8BIX");
	const std::string path = Write("bad.psd", file.Bytes());
	try {
		// The delete frees the bitmap should the call return one instead of throwing.
		delete PSDRead::ReadImageData32(path.c_str(), nullptr, nullptr);
		FAIL() << "no error";
	} catch (const Error& e) {
		// A match at position 0 means the message starts with this text. The path comes somewhere
		// after it.
		EXPECT_EQ(std::string(e.GetMessage()).rfind("PSDRead: image resource block has unknown signature.", 0), 0u)
			<< e.GetMessage();
		EXPECT_NE(std::string(e.GetMessage()).find(path), std::string::npos);
	}
}
