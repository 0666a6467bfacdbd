/*
 * Tests the capture that sits above the movie stream: it takes frames one by one, goes on in a
 * numbered file when one is full, and reports through a callback instead of throwing. Each test
 * feeds TestFrame pictures to AddFrame, then looks at the reported lines, the names in the
 * directory and the frame counts that CheckFile reads back. The fixture holds the directory, the
 * collected lines and the simulated disk that all files of a capture share.
 */
#include "render/moviecapture.h"

#include "core/error.h"
#include "avitestoutput.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Names without their directory, as a set because directory_iterator gives no fixed order.
// Temporary files are listed too, so comparing with the exact set also proves that none was left
// behind.
std::set<std::string> FilesIn(const std::string& dir)
{
	std::set<std::string> names;
	for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
	return names;
}

class MovieCaptureTest : public ::testing::Test {
protected:
	// The callback keeps a pointer to the fixture. That holds because a capture is a local of the
	// test body and is gone before the fixture's members are.
	MovieCapture::Report Collect()
	{
		return [this](const std::string& line) { Lines.push_back(line); };
	}
	// Files on a disk of the given capacity.
	MovieCapture::Opener OnDisk(uint64_t capacity)
	{
		// Changes the disk the fixture holds now. The opener takes its own shared pointer to it,
		// so replacing Disk later does not move the files of an earlier capture.
		Disk->Capacity = capacity;
		return [disk = Disk](const std::string& path, const std::string& shown) {
			return std::make_unique<LimitedFileOutput>(path, shown, disk);
		};
	}
	// Counts lines, not occurrences: a line that contains the text twice adds one.
	int LinesWith(const std::string& text) const
	{
		int count = 0;
		for (const std::string& line : Lines) count += line.find(text) != std::string::npos;
		return count;
	}
	std::string AllLines() const
	{
		std::string all;
		for (const std::string& line : Lines) all += line + "\n";
		return all;
	}

	TempDir Dir;
	std::vector<std::string> Lines;
	std::shared_ptr<TestDisk> Disk = std::make_shared<TestDisk>();
};

// A 6 x 4 frame has rows of 18 bytes padded to 20, so it is 80 bytes. With 8 for the chunk header
// and 16 for the index entry, a file of k frames is 4104 + 104 * k bytes.
constexpr int W = 6, H = 4;

} // namespace

// The number goes before the last dot of the file name itself. A dot in a directory name does not
// count, nor does one that starts the name, and in both cases the number goes at the end. Part 1
// keeps the path as given.
TEST(MovieCaptureNames, FilesAfterTheFirstAreNumberedBeforeTheExtension)
{
	const struct {
		const char* path;
		int part;
		const char* expected;
	} cases[] = {
		{"movie.avi", 1, "movie.avi"},
		{"movie.avi", 2, "movie-2.avi"},
		{"movie.avi", 12, "movie-12.avi"},
		{"runs/day.1/movie", 2, "runs/day.1/movie-2"},
		{"runs/take.one.avi", 3, "runs/take.one-3.avi"},
		{"runs/.avi", 2, "runs/.avi-2"},
		{"movie", 2, "movie-2"},
	};
	for (const auto& c : cases) EXPECT_EQ(MovieCapture::PartName(c.path, c.part), c.expected) << c.path << " " << c.part;
}

TEST_F(MovieCaptureTest, AFinishedMovieTakesItsNameOnlyWhenClosed)
{
	const std::string path = Dir / "run.avi";
	MovieCapture capture(path, Collect());
	for (int i = 0; i < 5; i++) ASSERT_TRUE(capture.AddFrame(TestFrame(W, H, i).data(), W, H));
	EXPECT_FALSE(fs::exists(path)) << "no movie under its name before it is finished";
	EXPECT_EQ(FilesIn(Dir.Path()).size(), 1u) << "only the temporary file";
	capture.Close();
	EXPECT_EQ(FilesIn(Dir.Path()), std::set<std::string>{"run.avi"});
	EXPECT_EQ(avi_tools::CheckFile(path).FrameCount, 5);
	// Five frames of 33333 microseconds last 0.167 s, which is shown as 0.2.
	EXPECT_EQ(LinesWith("run.avi: 5 frames, 0.2 s"), 1) << AllLines();
	capture.Close();
	EXPECT_EQ(Lines.size(), 1u) << "closing twice reports nothing more";
}

TEST_F(MovieCaptureTest, AFullFileGoesOnInTheNextOneFrameForFrame)
{
	const std::string path = Dir / "run.avi";
	{
		// Close is not called in this block, so the destructor has to finish the third file; the
		// checks below read it only after the scope ends.
		MovieCapture capture(path, Collect(), avi_tools::FileBytes(W, H, 3));
		for (int i = 0; i < 7; i++) ASSERT_TRUE(capture.AddFrame(TestFrame(W, H, i).data(), W, H)) << i;
		EXPECT_EQ(capture.FrameCount(), 7);
		EXPECT_EQ(capture.FileCount(), 3);
	}
	EXPECT_EQ(FilesIn(Dir.Path()), (std::set<std::string>{"run.avi", "run-2.avi", "run-3.avi"}));
	const int frames[] = {3, 3, 1};
	for (int part = 1; part <= 3; part++) {
		const std::string name = MovieCapture::PartName(path, part);
		EXPECT_EQ(avi_tools::CheckFile(name).FrameCount, frames[part - 1]) << name;
		EXPECT_LE(fs::file_size(name), avi_tools::FileBytes(W, H, 3));
	}
	EXPECT_EQ(LinesWith("run.avi is full; the movie goes on in " + Dir / "run-2.avi"), 1) << AllLines();
	EXPECT_EQ(LinesWith("run-2.avi is full; the movie goes on in " + Dir / "run-3.avi"), 1) << AllLines();

	// The fourth frame opens the second file.
	const std::string second = TempDir::Read(Dir / "run-2.avi");
	// The first pixel of frame 3 has red 3 and blue 3 * 3 = 9. Blue is stored first, at 4104, and
	// red two bytes later.
	const uint32_t pixel = TestFrame(W, H, 3)[0];
	EXPECT_EQ(uint8_t(second[4096 + 8]), (pixel >> 16) & 0xFF);
	EXPECT_EQ(uint8_t(second[4096 + 10]), pixel & 0xFF);
}

TEST_F(MovieCaptureTest, AFullDiskIsReportedOnceAndKeepsWhatFits)
{
	const std::string path = Dir / "run.avi";
	const struct {
		uint64_t capacity;
		int accepted; // frames written before the disk was full
		int kept;     // frames left with room for their index
	} cases[] = {
		{avi_tools::FileBytes(W, H, 4) + 10, 4, 4},
		// The fifth frame still fits, but then its index entry does not.
		{avi_tools::FileBytes(W, H, 4) + 40, 5, 4},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.capacity);
		Lines.clear();
		// A new disk with nothing used; the old one still counts the bytes of the previous case.
		Disk = std::make_shared<TestDisk>();
		MovieCapture capture(path, Collect(), avi_tools::MAX_FILE_BYTES, OnDisk(c.capacity));
		int accepted = 0;
		// Adds one for each accepted frame. In 4530 bytes four chunks end at 4448 and a fifth
		// would end at 4536; in 4560 bytes the fifth fits, but five frames with their index need
		// 4624.
		for (int i = 0; i < 12; i++) accepted += capture.AddFrame(TestFrame(W, H, i).data(), W, H);
		EXPECT_EQ(accepted, c.accepted);
		EXPECT_TRUE(capture.Ended());
		EXPECT_EQ(LinesWith("Movie capture stopped: test disk full"), 1) << AllLines();
		EXPECT_EQ(LinesWith("no room for the last frame"), c.accepted - c.kept) << AllLines();
		EXPECT_EQ(FilesIn(Dir.Path()), std::set<std::string>{"run.avi"}) << "finished at once, no temporary file left";
		EXPECT_EQ(avi_tools::CheckFile(path).FrameCount, c.kept);
		EXPECT_EQ(capture.FrameCount(), c.kept);
		capture.Close();
		// The stop was already reported when the disk filled up, so the later Close must not
		// repeat it.
		EXPECT_EQ(LinesWith("Movie capture stopped"), 1) << AllLines();
	}
}

TEST_F(MovieCaptureTest, NoRoomEvenForTheHeadersLeavesTheOldMovieAlone)
{
	const std::string path = Dir.Write("run.avi", "an earlier capture");
	for (const uint64_t capacity : {uint64_t(100), uint64_t(4100)}) {
		SCOPED_TRACE(capacity);
		Lines.clear();
		// Both cases share one disk, so the bytes counted for the first file are taken back by
		// hand.
		Disk->Used = 0;
		MovieCapture capture(path, Collect(), avi_tools::MAX_FILE_BYTES, OnDisk(capacity));
		EXPECT_FALSE(capture.AddFrame(TestFrame(W, H, 0).data(), W, H));
		EXPECT_FALSE(capture.AddFrame(TestFrame(W, H, 1).data(), W, H));
		capture.Close();
		EXPECT_EQ(TempDir::Read(path), "an earlier capture");
		EXPECT_EQ(FilesIn(Dir.Path()), std::set<std::string>{"run.avi"});
		// At 100 bytes the headers already fail, which gives one line. At 4100 they fit, but
		// neither the frame nor the 8 bytes of an empty index do, and a second line is expected.
		EXPECT_EQ(Lines.size(), capacity < avi_tools::HEADER_BYTES ? 1u : 2u) << AllLines();
	}
}

TEST_F(MovieCaptureTest, AFrameOfAnotherSizeEndsTheMovieWithTheFramesBeforeIt)
{
	const std::string path = Dir / "run.avi";
	MovieCapture capture(path, Collect());
	ASSERT_TRUE(capture.AddFrame(TestFrame(W, H, 0).data(), W, H));
	ASSERT_TRUE(capture.AddFrame(TestFrame(W, H, 1).data(), W, H));
	EXPECT_FALSE(capture.AddFrame(TestFrame(W + 1, H, 2).data(), W + 1, H));
	EXPECT_FALSE(capture.AddFrame(TestFrame(W, H, 3).data(), W, H)) << "the capture has ended";
	EXPECT_EQ(LinesWith("a frame of 7 x 4 does not fit a movie of 6 x 4"), 1) << AllLines();
	// Read while the capture still exists and without a call to Close, so the refused frame itself
	// must have finished the file.
	EXPECT_EQ(avi_tools::CheckFile(path).FrameCount, 2);
}

TEST_F(MovieCaptureTest, AnUnwritablePlaceIsReportedWithTheName)
{
	const std::string path = Dir / "missing/run.avi";
	MovieCapture capture(path, Collect());
	EXPECT_FALSE(capture.AddFrame(TestFrame(W, H, 0).data(), W, H));
	EXPECT_TRUE(capture.Ended());
	ASSERT_EQ(Lines.size(), 1u);
	// The message must show the path asked for, not the name of a temporary file.
	EXPECT_EQ(Lines[0], "Couldn't open movie file " + path + ": No such file or directory");
}
