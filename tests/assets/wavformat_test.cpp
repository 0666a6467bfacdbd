// The WAV layout shared by velmora-soundgen and velmora-check: files round-trip, and
// every malformed file is refused with a message instead of being read out of bounds.

#include "tools/soundgen/wavformat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A WAV file described field by field, so a test can get exactly one thing wrong.
struct WavFile {
	const char* riff = "RIFF";
	const char* wave = "WAVE";
	// The deltas are added to sizes worked out from the other fields, so 0 gives a consistent
	// file.
	int riffSizeDelta = 0;
	uint16_t tag = Wav::FORMAT_PCM;
	uint16_t channels = 2;
	uint32_t rate = 22050;
	uint16_t bits = 16;
	int blockAlignDelta = 0;
	int byteRateDelta = 0;
	uint32_t formatSize = 16; // bytes beyond 16 are zero
	const char* dataId = "data";
	int dataSizeDelta = 0;
	bool dataFirst = false;
	uint32_t extraChunkSize = 0; // a "LIST" chunk before the data when not 0
	std::vector<int16_t> samples = {100, -100, 32767, -32767, 0, 7};

	std::vector<uint8_t> Bytes() const
	{
		BinaryWriter format;
		format.Write("fmt ", 4);
		format.U32(formatSize);
		format.U16(tag);
		format.U16(channels);
		format.U32(rate);
		// Derived from the fields, so changing channels, rate or bits leaves the sizes consistent
		// and only that field wrong. The defaults give 2 * 16 / 8 = 4 bytes.
		const uint32_t blockAlign = channels * bits / 8;
		// Signed arithmetic lets a delta be negative: 22050 * 4 = 88200 becomes 88196 with -4.
		format.U32(uint32_t(int(rate * blockAlign) + byteRateDelta));
		format.U16(uint16_t(int(blockAlign) + blockAlignDelta));
		format.U16(bits);
		for (uint32_t i = 16; i < formatSize; i++) format.U8(0);
		// The 8 bytes are the chunk's id and size. A format size of 14 cuts off the bits per
		// sample, the last two bytes.
		if (formatSize < 16) format.Data().resize(8 + formatSize);

		BinaryWriter data;
		data.Write(dataId, 4);
		// Six samples are 12 bytes. A delta of 2 claims 14, more than the file holds; -2 claims
		// 10, which is no multiple of the 4-byte frame.
		data.U32(uint32_t(int(samples.size() * 2) + dataSizeDelta));
		for (int16_t s : samples) data.I16(s);

		BinaryWriter extra;
		if (extraChunkSize) {
			extra.Write("LIST", 4);
			extra.U32(extraChunkSize);
			// Chunks start at even offsets: a size of 17 is followed by 18 bytes, and the pad byte
			// is not counted in the size.
			for (uint32_t i = 0; i < extraChunkSize + (extraChunkSize & 1); i++) extra.U8('x');
		}

		BinaryWriter body;
		body.Write(wave, 4);
		// The extra chunk stays in the middle either way. Without one its writer is empty and adds
		// no bytes.
		const BinaryWriter* order[] = {dataFirst ? &data : &format, &extra, dataFirst ? &format : &data};
		for (const BinaryWriter* part : order) body.Write(part->Data().data(), part->Size());
		BinaryWriter file;
		file.Write(riff, 4);
		// The RIFF size covers all that follows it, including the "WAVE" tag.
		file.U32(uint32_t(int(body.Size()) + riffSizeDelta));
		file.Write(body.Data().data(), body.Size());
		return file.Data();
	}
};

Wav::Info Parse(const std::vector<uint8_t>& bytes)
{
	BinaryReader reader(bytes, "test.wav");
	return Wav::Parse(reader);
}

TEST(WavFormat, EncodedSamplesReadBackWithTheirFormat)
{
	const std::vector<int16_t> samples = {0, 1, -1, 32767, -32767, 1234, -4321, 0};
	const std::vector<uint8_t> bytes = Wav::Encode(samples, 2, 44100);
	BinaryReader reader(bytes, "round.wav");
	const Wav::Info info = Wav::Parse(reader);
	EXPECT_EQ(info.channels, 2);
	EXPECT_EQ(info.sampleRate, 44100u);
	EXPECT_EQ(info.bitsPerSample, 16);
	EXPECT_EQ(info.Frames(), 4u);
	// 12 bytes of RIFF header, 8 + 16 of format chunk and 8 of data chunk header make 44.
	EXPECT_EQ(info.dataOffset, 44u);
	EXPECT_EQ(Wav::Samples16(reader, info), samples);
	EXPECT_EQ(bytes.size(), 44u + samples.size() * 2);
}

TEST(WavFormat, ChunksOtherWritersAddAreSkipped)
{
	for (uint32_t extra : {1u, 2u, 17u}) {
		WavFile w;
		w.extraChunkSize = extra; // odd sizes are followed by a pad byte
		w.formatSize = 18;        // the form with an (empty) extension size
		const std::vector<uint8_t> bytes = w.Bytes();
		BinaryReader reader(bytes, "extra.wav");
		Wav::Info info;
		ASSERT_NO_THROW(info = Wav::Parse(reader)) << extra;
		EXPECT_EQ(Wav::Samples16(reader, info), w.samples);
	}
}

TEST(WavFormat, MalformedFilesAreRefusedWithTheReason)
{
	struct Case {
		const char* what;
		// A lambda without captures converts to this plain function pointer, which keeps the table
		// simple.
		void (*damage)(WavFile&);
		const char* message;
	};
	const Case cases[] = {
		{"not RIFF", [](WavFile& w) { w.riff = "RIFX"; }, "not a RIFF file"},
		{"not WAVE", [](WavFile& w) { w.wave = "AVI "; }, "not a WAVE file"},
		{"RIFF size past the file", [](WavFile& w) { w.riffSizeDelta = 1; }, "RIFF size"},
		{"float samples", [](WavFile& w) { w.tag = 3; }, "not integer PCM"},
		{"compressed", [](WavFile& w) { w.tag = 2; }, "not integer PCM"},
		{"no channels", [](WavFile& w) { w.channels = 0; }, "channels"},
		{"odd bit depth", [](WavFile& w) { w.bits = 12; }, "bits per sample"},
		{"no sample rate", [](WavFile& w) { w.rate = 0; }, "sample rate"},
		{"block size", [](WavFile& w) { w.blockAlignDelta = 2; }, "block size"},
		{"byte rate", [](WavFile& w) { w.byteRateDelta = -4; }, "byte rate"},
		{"short format", [](WavFile& w) { w.formatSize = 14; }, "too short"},
		{"data past the end", [](WavFile& w) { w.dataSizeDelta = 2; }, "runs past"},
		{"partial frame", [](WavFile& w) { w.dataSizeDelta = -2; }, "whole number"},
		{"empty data", [](WavFile& w) { w.samples.clear(); }, "whole number"},
		{"data before format", [](WavFile& w) { w.dataFirst = true; }, "before the \"fmt \" chunk"},
		{"no data", [](WavFile& w) { w.dataId = "junk"; }, "no \"data\" chunk"},
	};
	for (const Case& c : cases) {
		// A fresh file for each case, so one case's damage never carries over into the next.
		WavFile w;
		c.damage(w);
		try {
			Parse(w.Bytes());
			// Reached only when Parse returns without throwing.
			ADD_FAILURE() << c.what << ": accepted";
		} catch (const Error& e) {
			EXPECT_NE(std::string(e.GetMessage()).find(c.message), std::string::npos) << c.what << ": " << e.GetMessage();
			EXPECT_NE(std::string(e.GetMessage()).find("test.wav"), std::string::npos) << "names the file";
		}
	}
}

TEST(WavFormat, EveryTruncationIsAnErrorNotACrash)
{
	WavFile w;
	w.extraChunkSize = 3;
	const std::vector<uint8_t> bytes = w.Bytes();
	// The whole file must parse first, or the errors below could stem from something other than
	// the cut.
	ASSERT_NO_THROW(Parse(bytes));
	// Even losing one byte must be an error: the full file has 68 bytes and a RIFF size of 60, but
	// a prefix of 67 leaves only 59 after that field.
	for (size_t length = 0; length < bytes.size(); length++) {
		const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + length);
		EXPECT_THROW(Parse(prefix), Error) << length << " bytes";
	}
}

} // namespace
