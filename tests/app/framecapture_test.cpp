/*
 * Runs GameLoop::CaptureFrame against a fake window and lets it write real AVI files into a
 * temporary directory. The settings RecordMoviePath and RecordMoviePause steer the capture; the
 * outcome is read from the files, the console lines and the counters here. A movie has to be
 * finished before its frames are counted, which happens when the path is cleared or changed, when
 * capture fails, or through CloseMovieCapture. The last tests press the screenshot keys through
 * Input and check the Screenshot object's place in the model.
 */
#include "app/framecapture.h"

#include "app/screenshot.h"
#include "app/input.h"
#include "core/config.h"
#include "core/console.h"
#include "core/scriptfixture.h"
#include "core/updatestate.h"
#include "objects/model.h"
#include "render/avi_tools.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A window of W x H whose pixels count the frames read.
int FrameWidth = 8, FrameHeight = 6;
// Keeps the pixels alive after ReadPixels returns; the pointer it hands out is good until the next
// read.
std::vector<uint32_t> Pixels;
int Reads = 0;
int ScreenshotsWritten = 0;

const uint32_t* ReadPixels()
{
	Reads++;
	// The read number fills the low bits, so successive frames differ: the third read gives
	// 0xFF000003 everywhere.
	Pixels.assign(size_t(FrameWidth) * FrameHeight, 0xFF000000u | uint32_t(Reads));
	return Pixels.data();
}
int Width() { return FrameWidth; }
int Height() { return FrameHeight; }
bool WriteScreenshot(std::string* message)
{
	ScreenshotsWritten++;
	*message = "Screenshot screen00.psd and screen00.png";
	return true;
}
// Capture reaches the window only through these four functions, so the tests need no GL context.
const GameLoop::CaptureTarget FAKE_WINDOW = {ReadPixels, Width, Height, WriteScreenshot};

class FrameCaptureTest : public ScriptTest {
protected:
	void SetUp() override
	{
		ScriptTest::SetUp();
		Config::SetDefaults();
		FrameWidth = 8;
		FrameHeight = 6;
		Reads = ScreenshotsWritten = 0;
		GameLoop::SetCaptureTarget(&FAKE_WINDOW);
	}
	void TearDown() override
	{
		// Finishes a movie the test left open while its directory still exists, since Dir is
		// destroyed only after TearDown.
		GameLoop::CloseMovieCapture();
		GameLoop::SetCaptureTarget(nullptr);
		ScriptTest::TearDown();
	}
	static int Frames(int count)
	{
		int added = 0;
		// Adds 1 for each call that reports a frame added to the movie.
		for (int i = 0; i < count; i++) added += GameLoop::CaptureFrame();
		return added;
	}
	// Lines count back from the newest, which is 1.
	static std::string LastLine() { return Console::GetLine(1); }

	TempDir Dir;
	// Must stay below Dir: it needs the path when constructed, and reverse destruction makes it go
	// first.
	ScopedChdir Inside{Dir.Path()};
};

} // namespace

TEST_F(FrameCaptureTest, PausedByDefaultAndNoFileUntilTheFirstFrame)
{
	Config::Set("RecordMoviePath", "take.avi");
	ASSERT_TRUE(Config::GetBool("RecordMoviePause"));
	EXPECT_EQ(Frames(5), 0);
	// A paused capture does not even fetch the pixels.
	EXPECT_EQ(Reads, 0);
	EXPECT_TRUE(fs::is_empty(Dir.Path()));

	Config::SetBool("RecordMoviePause", false);
	EXPECT_EQ(Frames(3), 3);
	Config::SetBool("RecordMoviePause", true); // F5 pauses; the movie stays open
	EXPECT_EQ(Frames(4), 0);
	Config::SetBool("RecordMoviePause", false);
	EXPECT_EQ(Frames(2), 2);
	Config::Set("RecordMoviePath", nullptr); // cleared: the movie is finished
	// This further call adds nothing, but it lets the capture finish the file before the check
	// below.
	EXPECT_EQ(Frames(1), 0);
	EXPECT_EQ(avi_tools::CheckFile(Dir / "take.avi").FrameCount, 5);
	// The five frames are the 3 and 2 taken around the pause; at 30 frames per second they last
	// 0.17 s, shown as 0.2.
	EXPECT_EQ(LastLine(), std::string("Movie take.avi: 5 frames, 0.2 s"));
}

TEST_F(FrameCaptureTest, ANewNameStartsANewMovie)
{
	Config::SetBool("RecordMoviePause", false);
	Config::Set("RecordMoviePath", "first.avi");
	Frames(2);
	Config::Set("RecordMoviePath", "second.avi");
	Frames(3);
	// No later frame or name change would finish the second movie, so it is closed by hand.
	GameLoop::CloseMovieCapture();
	EXPECT_EQ(avi_tools::CheckFile(Dir / "first.avi").FrameCount, 2);
	EXPECT_EQ(avi_tools::CheckFile(Dir / "second.avi").FrameCount, 3);
}

TEST_F(FrameCaptureTest, AFailedCaptureIsReportedOnceAndStopsAsking)
{
	Config::SetBool("RecordMoviePause", false);
	Config::Set("RecordMoviePath", "missing/take.avi");
	// The directory does not exist and is not created. The first call fails and clears the path,
	// which leaves the other two nothing to do.
	EXPECT_EQ(Frames(3), 0);
	EXPECT_EQ(LastLine(), std::string("Couldn't open movie file missing/take.avi: No such file or directory"));
	EXPECT_EQ(Config::Get("RecordMoviePath"), nullptr) << "the game leaves the fixed movie step";
	EXPECT_EQ(std::string(Console::GetLine(2)).find("Couldn't open"), std::string::npos) << "said once";

	// A window that changes size ends the movie with the frames before.
	Config::Set("RecordMoviePath", "take.avi");
	EXPECT_EQ(Frames(2), 2);
	FrameWidth = 10;
	EXPECT_EQ(Frames(1), 0);
	EXPECT_EQ(Config::Get("RecordMoviePath"), nullptr);
	EXPECT_EQ(avi_tools::CheckFile(Dir / "take.avi").FrameCount, 2);
}

TEST_F(FrameCaptureTest, LongMessagesGoOnOverTheNextLines)
{
	const std::string path = std::string(70, 'd') + "/take.avi";
	Config::SetBool("RecordMoviePause", false);
	Config::Set("RecordMoviePath", path.c_str());
	Frames(1);
	// The message has 131 characters and is spread over several lines. Joined from oldest to
	// newest it must read unbroken, with nothing inserted at the joints.
	const std::string all = std::string(Console::GetLine(3)) + Console::GetLine(2) + Console::GetLine(1);
	EXPECT_NE(all.find("Couldn't open movie file " + path + ": No such file or directory"), std::string::npos) << all;
}

// The developer keys, through the input module as the event pump feeds it.
class ScreenshotKeysTest : public FrameCaptureTest {
protected:
	void SetUp() override
	{
		FrameCaptureTest::SetUp();
		Input::Open();
	}
	void TearDown() override
	{
		Input::Close();
		FrameCaptureTest::TearDown();
	}
	// One update step in which the key goes down (and up again).
	void Press(Input::ButtonID key, bool control)
	{
		// Control must stay down until Update has run, so it is released only at the end.
		Input::NotifyControlKey(control);
		Input::NotifyKeyEvent(key, true, true);
		Input::NotifyKeyEvent(key, false, false);
		// Update gets an empty step record below, so the object has to find the press in Input,
		// where ending the step makes it readable.
		Input::EndFrameNotify();
		Object.Update(UpdateState());
		Input::NotifyControlKey(false);
	}

	Screenshot Object;
};

TEST_F(ScreenshotKeysTest, ControlF10TakesTheNextFrameAndControlF9SwitchesWireframe)
{
	Press(Input::F10, true);
	EXPECT_EQ(ScreenshotsWritten, 0) << "taken when the frame is drawn, not during the update";
	GameLoop::CaptureFrame();
	EXPECT_EQ(ScreenshotsWritten, 1);
	EXPECT_EQ(LastLine(), std::string("Screenshot screen00.psd and screen00.png"));
	GameLoop::CaptureFrame();
	EXPECT_EQ(ScreenshotsWritten, 1) << "one per press";

	Press(Input::F10, false);
	Press(Input::F9, false);
	GameLoop::CaptureFrame();
	EXPECT_EQ(ScreenshotsWritten, 0 + 1) << "F10 alone does nothing here";
	EXPECT_FALSE(Config::GetBool("Wireframe"));

	Press(Input::F9, true);
	EXPECT_TRUE(Config::GetBool("Wireframe"));
	Press(Input::F9, true);
	EXPECT_FALSE(Config::GetBool("Wireframe"));
}

TEST(ScreenshotObject, IsAHiddenDynamicObjectOfTheMountain)
{
	Model::Open();
	InitScreenshot::Init();
	MObject* object = Model::GetDynamicObjects(0);
	// Stops on a null pointer as well as on another type, because object is dereferenced from here
	// on.
	ASSERT_NE(dynamic_cast<Screenshot*>(object), nullptr);
	EXPECT_EQ(object->GetLocation().x, 0);
	object->SetLocation(vec3(5, 6, 7));
	EXPECT_EQ(object->GetLocation().y, 0) << "it stays at the origin";
	EXPECT_EQ(object->GetRadius(), 0);
	Model::Clear();
	EXPECT_EQ(Model::GetDynamicObjects(0), nullptr) << "it goes with the mountain";
	Model::Close();
}
