// Recordings as files beside the data directory: saved and loaded again, damaged
// files and hostile names refused with the channel untouched, a failed save that
// keeps the older file, the list of a mountain's recordings, the script functions,
// and velmora-check on the files the tests write.
#include "core/config.h"
#include "core/console.h"
#include "core/scriptfixture.h"
#include "game/recording.h"
#include "game/recordingfixtures.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace RecordingFixtures;
namespace fs = std::filesystem;

namespace {

void WriteBytes(const std::string& path, const Bytes& bytes)
{
	fs::create_directories(fs::path(path).parent_path());
	std::ofstream out(path, std::ios::binary);
	out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes ReadBytes(const std::string& path)
{
	const std::string text = TempDir::Read(path);
	return Bytes(text.begin(), text.end());
}

// What a channel holds, to tell that a refused load left it alone.
struct ChannelImage {
	RecordingHeader Header;
	Bytes Stream;

	bool operator==(const ChannelImage& o) const
	{
		return Stream == o.Stream && Header.Valid == o.Header.Valid && Header.Mountain == o.Header.Mountain &&
			Header.PlayerName == o.Header.PlayerName && Header.Score == o.Header.Score &&
			Header.RunIndex == o.Header.RunIndex && Header.Version == o.Header.Version;
	}
};

ChannelImage Image()
{
	const Recorder& r = Recording::GetRecorder();
	return {r.GetHeader(), Bytes(r.GetStream(), r.GetStream() + r.GetLength())};
}

// Writes beyond `bytes` fail (as on a full disk) while the object lives.
class FileSizeLimit {
public:
	explicit FileSizeLimit(rlim_t bytes)
	{
		getrlimit(RLIMIT_FSIZE, &Saved);
		Signal = std::signal(SIGXFSZ, SIG_IGN);
		rlimit limit = Saved;
		limit.rlim_cur = bytes;
		setrlimit(RLIMIT_FSIZE, &limit);
	}
	~FileSizeLimit()
	{
		setrlimit(RLIMIT_FSIZE, &Saved);
		std::signal(SIGXFSZ, Signal);
	}

private:
	rlimit Saved{};
	void (*Signal)(int) = nullptr;
};

class RecordingFilesTest : public ScriptTest {
protected:
	void SetUp() override
	{
		ScriptTest::SetUp();
		fs::create_directories(Root / "data");
		InData = std::make_unique<ScopedChdir>(Root / "data");
		Recording::Clear();
		Recording::SetChannel(Recorder::CHANNEL_LAST_RUN);
	}
	void TearDown() override
	{
		Recording::Clear();
		InData.reset();
		ScriptTest::TearDown();
	}

	// A recording in the selected channel, as a run leaves it.
	static void PutRun(const Bytes& stream, const std::string& player = "Ann", int score = 150)
	{
		RecordingFile::Contents contents;
		contents.Header.Version = RecordingFile::CURRENT_VERSION;
		contents.Header.Mountain = "testing";
		contents.Header.PlayerName = player;
		contents.Header.Score = score;
		contents.Header.RunIndex = 2;
		contents.Stream = stream;
		Recording::GetRecorder().Install(contents);
	}

	std::string RecordingsDir() const { return Root / "Recordings"; }
	std::string FileOf(const std::string& name) const { return RecordingsDir() + "/" + name + ".vmr"; }

	TempDir Root;
	std::unique_ptr<ScopedChdir> InData;
};

} // namespace

TEST_F(RecordingFilesTest, SavedRecordingsLoadAgainAsTheyWere)
{
	PutRun(ShortRun(), "Ann", 1234);
	const mode_t mask = umask(0);
	const bool saved = Recording::Save("ann-1234");
	umask(mask);
	ASSERT_TRUE(saved) << RecentLines(3);
	struct stat status;
	ASSERT_EQ(stat(RecordingsDir().c_str(), &status), 0);
	EXPECT_EQ(status.st_mode & 0777, 0755u) << "the directory is made with mode 0755";
	EXPECT_EQ(ReadBytes(FileOf("ann-1234")), File(4, "testing", 1234, "Ann", 2, ShortRun()));
	EXPECT_TRUE(Recording::RecordingExists("ann-1234"));
	EXPECT_FALSE(Recording::RecordingExists("bob-1"));

	Recording::SetChannel(Recorder::CHANNEL_FILE);
	ASSERT_TRUE(Recording::Load("ann-1234")) << RecentLines(3);
	EXPECT_TRUE(Recording::ChannelHasData(Recorder::CHANNEL_FILE));
	EXPECT_STREQ(Recording::GetPlayerName(), "Ann");
	EXPECT_EQ(Recording::GetScore(), 1234);
	EXPECT_EQ(Recording::GetRunIndex(), 2);
	EXPECT_EQ(Recording::GetRecorder().GetHeader().Mountain, "testing");
	EXPECT_EQ(Image().Stream, ShortRun());
	EXPECT_EQ(Recording::GetMode(), Recorder::STOP);
	EXPECT_EQ(Recording::GetCursorTicks(), 0);
	Recording::SetMode(Recorder::PLAYBACK, 0);
	EXPECT_EQ(Recording::GetMode(), Recorder::PLAYBACK);

	// Saving again replaces the file; an empty channel saves nothing.
	PutRun(ShortRun(), "Ann", 99);
	ASSERT_TRUE(Recording::Save("ann-1234"));
	EXPECT_EQ(ReadBytes(FileOf("ann-1234")), File(4, "testing", 99, "Ann", 2, ShortRun()));
	Recording::Clear();
	EXPECT_FALSE(Recording::Save("nothing"));
	EXPECT_FALSE(fs::exists(FileOf("nothing")));
}

TEST_F(RecordingFilesTest, OlderVersionsLoadWithTheirMissingFieldsFilled)
{
	WriteBytes(FileOf("v1"), File(1, "", 0, "", 0, ShortRun()));
	WriteBytes(FileOf("v3"), File(3, "testing", 70, "Cy", 0, ShortRun()));
	ASSERT_TRUE(Recording::Load("v1"));
	EXPECT_EQ(Recording::GetRecorder().GetHeader().Mountain, "") << "no mountain is loaded to take the name of";
	EXPECT_EQ(Recording::GetRunIndex(), -1);
	ASSERT_TRUE(Recording::Load("v3"));
	EXPECT_EQ(Recording::GetScore(), 70);
	EXPECT_STREQ(Recording::GetPlayerName(), "Cy");
	EXPECT_EQ(Recording::GetRunIndex(), -1);

	// Saved again, it is a version 4 file.
	ASSERT_TRUE(Recording::Save("v3-again"));
	EXPECT_EQ(ReadBytes(FileOf("v3-again")), File(4, "testing", 70, "Cy", -1, ShortRun()));
}

TEST_F(RecordingFilesTest, DamagedFilesLeaveTheChannelAsItWas)
{
	PutRun(ShortRun(), "Kept", 5);
	const ChannelImage before = Image();
	for (const Damaged& d : DamagedFiles()) {
		SCOPED_TRACE(d.Name);
		WriteBytes(FileOf("damaged"), d.File);
		EXPECT_FALSE(Recording::Load("damaged"));
		EXPECT_TRUE(Image() == before);
		std::string said = RecentLines(4);
		std::replace(said.begin(), said.end(), '|', ' '); // long messages are broken at spaces
		EXPECT_NE(said.find("Recording not loaded"), std::string::npos) << said;
		EXPECT_NE(said.find(d.Reason), std::string::npos) << said;
	}
	EXPECT_FALSE(Recording::Load("missing"));
	EXPECT_EQ(std::string(Console::GetLine(1)), "Can't open '../Recordings/missing.vmr' for input.");
	EXPECT_TRUE(Image() == before);
}

TEST_F(RecordingFilesTest, HostileNamesAreRefusedBeforeAnyFileIsTouched)
{
	// Valid recordings wherever a name that is not plain would lead.
	WriteBytes(Root / "trap.vmr", GoodFile());
	WriteBytes(RecordingsDir() + "/sub/trap.vmr", GoodFile());
	WriteBytes(RecordingsDir() + "/.hidden.vmr", GoodFile());
	WriteBytes(RecordingsDir() + "/tab\tname.vmr", GoodFile());
	PutRun(ShortRun(), "Kept", 5);
	const ChannelImage before = Image();
	const auto filesBefore = std::distance(fs::recursive_directory_iterator(Root.Path()), fs::recursive_directory_iterator());

	const std::string longName(Recording::MAX_NAME_LENGTH + 1, 'x');
	const char* hostile[] = {"", "../trap", "sub/trap", "/tmp/trap", ".hidden", "..", "back\\slash", "tab\tname",
		"line\nend", "bell\x07", "del\x7f", longName.c_str(), nullptr};
	for (const char* name : hostile) {
		SCOPED_TRACE(name ? name : "(null)");
		EXPECT_FALSE(Recording::IsPlainName(name));
		EXPECT_FALSE(Recording::RecordingExists(name));
		EXPECT_FALSE(Recording::Load(name));
		EXPECT_TRUE(Image() == before);
		EXPECT_FALSE(Recording::Save(name));
	}
	const auto filesAfter = std::distance(fs::recursive_directory_iterator(Root.Path()), fs::recursive_directory_iterator());
	EXPECT_EQ(filesAfter, filesBefore) << "no file was written";
	EXPECT_TRUE(Recording::IsPlainName(std::string(Recording::MAX_NAME_LENGTH, 'x').c_str()));
	EXPECT_TRUE(Recording::IsPlainName("Ann-1234 (best)"));
}

TEST_F(RecordingFilesTest, AnInterruptedSaveKeepsTheOlderRecording)
{
	PutRun(ShortRun(), "Ann", 10);
	ASSERT_TRUE(Recording::Save("run"));
	const Bytes old = ReadBytes(FileOf("run"));

	// A long run whose file cannot be written whole.
	StreamBuilder longRun;
	for (int t = 0; longRun.Data.size() < 60000; t += 50) longRun.Timestamp(t).Game(t, 3, t).Rider(vec3(1, 2, 3));
	PutRun(longRun.Data, "Ann", 20);
	{
		FileSizeLimit limit(20000);
		EXPECT_FALSE(Recording::Save("run"));
	}
	EXPECT_EQ(ReadBytes(FileOf("run")), old);
	for (const auto& entry : fs::directory_iterator(RecordingsDir())) {
		EXPECT_EQ(entry.path().filename(), "run.vmr") << "a temporary file was left behind";
	}
	EXPECT_NE(RecentLines(4).find("Can't open '../Recordings/run.vmr' for output."), std::string::npos);

	// Nothing is lost in the channel: the save works once there is room.
	ASSERT_TRUE(Recording::Save("run"));
	const Bytes written = ReadBytes(FileOf("run"));
	EXPECT_EQ(RecordingFile::Parse(written.data(), written.size(), "run.vmr").Header.Score, 20);
}

TEST_F(RecordingFilesTest, TheListHoldsTheMountainsRecordingsThatLoad)
{
	WriteBytes(FileOf("b-run"), File(4, "testing", 1, "B", 0, ShortRun()));
	WriteBytes(FileOf("A-run"), File(3, "TESTING", 2, "A", 0, ShortRun()));
	WriteBytes(FileOf("elsewhere"), File(4, "tujunga", 3, "C", 0, ShortRun()));
	WriteBytes(FileOf("broken"), WithStream(StreamBuilder().Timestamp(9).Timestamp(8).Data));
	WriteBytes(FileOf(".hidden"), GoodFile());
	WriteBytes(RecordingsDir() + "/copy.vmr.tmp1234", GoodFile());
	WriteBytes(RecordingsDir() + "/SHOUT.VMR", GoodFile());
	WriteBytes(RecordingsDir() + "/notes.txt", GoodFile());
	WriteBytes(RecordingsDir() + "/.vmr", GoodFile());
	fs::create_directories(RecordingsDir() + "/folder.vmr");

	std::vector<std::string> names;
	Recording::EnumerateRecordings("Testing", [&](const char* name) { names.push_back(name); });
	EXPECT_EQ(names, (std::vector<std::string>{"A-run", "b-run"}));

	names.clear();
	Recording::EnumerateRecordings("nowhere", [&](const char* name) { names.push_back(name); });
	EXPECT_TRUE(names.empty());
	fs::remove_all(RecordingsDir());
	Recording::EnumerateRecordings("testing", [&](const char* name) { names.push_back(name); });
	EXPECT_TRUE(names.empty()) << "no directory, no recordings";
}

TEST_F(RecordingFilesTest, ScriptsReadAndSetTheModeAtTheLoopsTime)
{
	static int clock = 4000;
	Recording::Open([] { return clock; });
	Run("recording_set_mode(4)");
	EXPECT_EQ(Recording::GetMode(), Recorder::RECORD);
	Run("mode = recording_get_mode()");
	EXPECT_EQ(Value("mode"), "4");
	clock = 4100;
	Recording::InsertTimestamp(4100);
	Run("recording_set_mode(2) recording_set_mode(99) recording_set_mode(-1)");
	EXPECT_EQ(Recording::GetMode(), Recorder::RECORD_PAUSE);
	EXPECT_EQ(Recording::GetCursorTicks(), 100) << "the frame at 4100 was 100 ms after the start at 4000";
	Recording::Close();
}

namespace {

// velmora-check of the build, with its output and exit status.
struct CheckRun {
	int Status = -1;
	std::string Output;
};

CheckRun RunCheck(const std::string& file)
{
	const char* binary = std::getenv("VELMORA_BINARY_DIR");
	const std::string tool = std::string(binary ? binary : "") + "/tools/check/velmora-check";
	CheckRun run;
	FILE* pipe = popen(("'" + tool + "' '" + file + "' 2>&1").c_str(), "r");
	if (!pipe) return run;
	std::array<char, 512> buffer;
	while (std::fgets(buffer.data(), int(buffer.size()), pipe)) run.Output += buffer.data();
	const int status = pclose(pipe);
	run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return run;
}

} // namespace

TEST_F(RecordingFilesTest, VelmoraCheckReadsWhatIsSavedAndRefusesDamage)
{
	PutRun(ShortRun(), "Ann", 150);
	ASSERT_TRUE(Recording::Save("good"));
	const CheckRun good = RunCheck(FileOf("good"));
	EXPECT_EQ(good.Status, 0) << good.Output;
	for (const char* part : {"version 4", "mountain 'testing'", "player 'Ann'", "score 150", "run 2", "0.100 s in 3 frames",
			 "rider 3", "spray 1", "game state 3"}) {
		EXPECT_NE(good.Output.find(part), std::string::npos) << part << " in " << good.Output;
	}
	for (const Damaged& d : DamagedFiles()) {
		SCOPED_TRACE(d.Name);
		WriteBytes(FileOf("damaged"), d.File);
		const CheckRun bad = RunCheck(FileOf("damaged"));
		EXPECT_EQ(bad.Status, 1);
		EXPECT_NE(bad.Output.find(d.Reason), std::string::npos) << bad.Output;
	}
}
