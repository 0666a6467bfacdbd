// Recording files: every version reads, the writer's files read back as written,
// and damaged files are refused with their reason, never read past their end.
#include "core/error.h"
#include "game/recordingfile.h"
#include "game/recordingstream.h"
#include "game/recordingfixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace RecordingFixtures;

namespace {

RecordingFile::Contents ParseBytes(const Bytes& bytes)
{
	return RecordingFile::Parse(bytes.data(), bytes.size(), "run.vmr");
}

std::string RefusalOf(const Bytes& bytes)
{
	try {
		ParseBytes(bytes);
	} catch (const Error& e) {
		return e.GetMessage();
	}
	return "(accepted)";
}

} // namespace

TEST(RecordingFileTest, EachVersionReadsItsFields)
{
	struct Case {
		int Version;
		const char* Mountain;
		int Score;
		const char* Player;
		int RunIndex;
	};
	// Fields a version does not have read as empty, 0 and -1.
	const Case cases[] = {
		{1, "", 0, "", -1},
		{2, "testing", 0, "", -1},
		{3, "testing", 1234, "Ann", -1},
		{4, "testing", 1234, "Ann", 3},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE("version " + std::to_string(c.Version));
		const RecordingFile::Contents read = ParseBytes(File(c.Version, "testing", 1234, "Ann", 3, ShortRun()));
		EXPECT_TRUE(read.Header.Valid);
		EXPECT_EQ(read.Header.Version, c.Version);
		EXPECT_EQ(read.Header.Mountain, c.Mountain);
		EXPECT_EQ(read.Header.Score, c.Score);
		EXPECT_EQ(read.Header.PlayerName, c.Player);
		EXPECT_EQ(read.Header.RunIndex, c.RunIndex);
		EXPECT_EQ(read.Stream, ShortRun());
	}
}

TEST(RecordingFileTest, WriterOfEachVersionMatchesTheLayoutAndReadsBack)
{
	RecordingHeader header;
	header.Mountain = "testing";
	header.Score = -77;
	header.PlayerName = "Ann";
	header.RunIndex = 2;
	const Bytes stream = ShortRun();
	for (int version = 1; version <= RecordingFile::CURRENT_VERSION; version++) {
		SCOPED_TRACE("version " + std::to_string(version));
		const Bytes written = RecordingFile::Encode(header, stream.data(), stream.size(), version);
		EXPECT_EQ(written, File(version, "testing", -77, "Ann", 2, stream));
		const RecordingFile::Contents read = ParseBytes(written);
		EXPECT_EQ(read.Stream, stream);
		if (version >= 3) {
			EXPECT_EQ(read.Header.Score, -77);
		}
	}
	EXPECT_EQ(RecordingFile::Encode(header, stream.data(), stream.size()),
		File(4, "testing", -77, "Ann", 2, stream)) << "files are written as version 4";
}

TEST(RecordingFileTest, LongNamesKeepTheirLimitAndTheRestIsSkipped)
{
	const std::string mountain(300, 'm');
	const std::string player(100, 'p');
	const RecordingFile::Contents read = ParseBytes(File(4, mountain, 5, player, 1, ShortRun()));
	EXPECT_EQ(read.Header.Mountain, std::string(RecordingFile::MAX_MOUNTAIN_NAME, 'm'));
	EXPECT_EQ(read.Header.PlayerName, std::string(RecordingFile::MAX_PLAYER_NAME, 'p'));
	EXPECT_EQ(read.Header.Score, 5);
	EXPECT_EQ(read.Header.RunIndex, 1);
	EXPECT_EQ(read.Stream, ShortRun());

	// The writer cuts the same way, and a line break would end the player's line early.
	RecordingHeader header;
	header.Mountain = mountain;
	header.PlayerName = "Ann\nscore 99999";
	const Bytes stream = ShortRun();
	const RecordingFile::Contents back = ParseBytes(RecordingFile::Encode(header, stream.data(), stream.size()));
	EXPECT_EQ(back.Header.Mountain.size(), RecordingFile::MAX_MOUNTAIN_NAME);
	EXPECT_EQ(back.Header.PlayerName, "Ann");
}

TEST(RecordingFileTest, EmptyAndFullStreamsAreRecordings)
{
	EXPECT_TRUE(ParseBytes(File(4, "testing", 0, "", -1, {})).Stream.empty());

	StreamBuilder full;
	for (uint32_t t = 0; full.Data.size() + 7 <= RecordingStream::CAPACITY; t += 50) full.Timestamp(t);
	EXPECT_EQ(ParseBytes(WithStream(full.Data)).Stream.size(), full.Data.size());
}

TEST(RecordingFileTest, DamagedFilesAreRefusedWithTheirReason)
{
	for (const Damaged& d : DamagedFiles()) {
		SCOPED_TRACE(d.Name);
		const std::string refusal = RefusalOf(d.File);
		EXPECT_NE(refusal.find(d.Reason), std::string::npos) << refusal;
		EXPECT_EQ(refusal.rfind("run.vmr", 0), 0u) << "the message names the file: " << refusal;
	}
}

TEST(RecordingFileTest, EveryCutOfAFileIsRefused)
{
	const Bytes good = GoodFile();
	for (size_t n = 0; n < good.size(); n++) {
		const std::string refusal = RefusalOf(Bytes(good.begin(), good.begin() + n));
		EXPECT_NE(refusal, "(accepted)") << "cut at " << n;
	}
	EXPECT_EQ(RefusalOf(good), "(accepted)");
}

TEST(RecordingFileTest, ScrambledFilesAreReadOrRefusedNeverOverrun)
{
	// Sampled damage: random bytes overwritten. The sanitizers catch any read past the
	// buffer; the stream of a file that is accepted must still walk cleanly.
	std::mt19937 random(20);
	const Bytes good = GoodFile();
	for (int trial = 0; trial < 3000; trial++) {
		Bytes bytes = good;
		const int changes = 1 + int(random() % 4);
		for (int i = 0; i < changes; i++) bytes[random() % bytes.size()] = uint8_t(random());
		try {
			const RecordingFile::Contents read = ParseBytes(bytes);
			const RecordingStream::Census census = RecordingStream::Count(read.Stream.data(), read.Stream.size());
			if (!read.Stream.empty()) {
				EXPECT_GE(census.Frames, 1);
			}
		} catch (const Error&) {
		}
	}
}

TEST(RecordingFileTest, AFileLargerThanAnyRecordingIsNotRead)
{
	Bytes huge = GoodFile();
	huge.resize(RecordingFile::MAX_FILE_SIZE + 1);
	EXPECT_NE(RefusalOf(huge).find("too large"), std::string::npos);
}

TEST(RecordingFileTest, WriterRefusesWhatNoReaderTakes)
{
	RecordingHeader header;
	const Bytes tooLong(RecordingStream::CAPACITY + 1);
	EXPECT_THROW(RecordingFile::Encode(header, tooLong.data(), tooLong.size()), Error);
	EXPECT_THROW(RecordingFile::Encode(header, nullptr, 0, 5), Error);
	header.RunIndex = 99;
	const Bytes stream = ShortRun();
	EXPECT_EQ(ParseBytes(RecordingFile::Encode(header, stream.data(), stream.size())).Header.RunIndex, -1);
}
