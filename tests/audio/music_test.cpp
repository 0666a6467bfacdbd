/*
 * Tests the background music from its parts up to the whole module. The fader and the caption code
 * are called directly with times and texts. The MusicTest fixture instead writes track files to a
 * temporary directory, opens Sound over a fake mixer and then Music, and drives Music::Update with
 * invented clock times, so nothing waits or is heard. Results come from the module's getters and
 * from what the fake recorded. The files must exist before the directory is first scanned, and
 * Sound must be open before Music.
 */
#include "audio/music.h"

#include "app/input.h"
#include "audio/musicfiles.h"
#include "audio/sound.h"
#include "core/config.h"
#include "core/scripthost.h"
#include "fakemixer.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- Fader ----

// Runs the fader for ms milliseconds in update steps of step ms.
void RunFader(MusicFader& fader, int ms, int step = 16)
{
	// The last step is cut to the time left, so the steps add up to exactly ms: 50 ms gives 16,
	// 16, 16 and 2.
	for (int t = 0; t < ms; t += step)
		fader.Step(std::min(step, ms - t));
}

TEST(MusicFaderTest, FadesLinearlyOverOneAndAHalfSeconds)
{
	MusicFader fader;
	fader.SetLevels(200);
	// The down level is 82 percent of the up level.
	EXPECT_EQ(fader.GetDownLevel(), 164);
	fader.FadeUp();
	// One update moves the level by one step's share, not the whole way.
	fader.Step(16);
	EXPECT_EQ(fader.GetLevel(), 2);
	// Each ms counts from the row before, after the 16 ms already run: 376 ms gives 200 * 376 /
	// 1500 = 50.1, cut to 50. The last row shows that the level stops at 200.
	const struct {
		int ms;
		int level;
	} timeline[] = {{360, 50}, {375, 100}, {375, 150}, {375, 200}, {1000, 200}};
	for (const auto& point : timeline) {
		// One large update per row: the level must follow elapsed time, not the number of updates.
		RunFader(fader, point.ms, point.ms);
		EXPECT_EQ(fader.GetLevel(), point.level) << "after " << point.ms;
	}
	EXPECT_FALSE(fader.IsFading());
	EXPECT_FALSE(fader.Step(16));
}

TEST(MusicFaderTest, EachChangeStartsFromTheLevelOfTheStateItLeaves)
{
	// The rows share one fader, so each must start in the state where the row before ended.
	const struct {
		const char* name;
		void (MusicFader::*fade)();
		MusicFader::State state;
		int startLevel;
		int endLevel;
	} steps[] = {
		{"up from out", &MusicFader::FadeUp, MusicFader::UP, 0, 200},
		{"down from up", &MusicFader::FadeDown, MusicFader::DOWN, 200, 164},
		{"out from down", &MusicFader::FadeOut, MusicFader::OUT, 164, 0},
		{"down from out", &MusicFader::FadeDown, MusicFader::DOWN, 0, 164},
		{"up from down", &MusicFader::FadeUp, MusicFader::UP, 164, 200},
		{"out from up", &MusicFader::FadeOut, MusicFader::OUT, 200, 0},
	};
	MusicFader fader;
	fader.SetLevels(200);
	for (const auto& s : steps) {
		SCOPED_TRACE(s.name);
		(fader.*s.fade)();
		EXPECT_EQ(fader.GetState(), s.state);
		// After 1 ms the level has moved by at most 200 / 1500 = 0.13, so it still shows where the
		// fade began. The next 1499 ms finish it.
		fader.Step(1);
		EXPECT_NEAR(fader.GetLevel(), s.startLevel, 1);
		RunFader(fader, 1499);
		EXPECT_EQ(fader.GetLevel(), s.endLevel);
	}
}

TEST(MusicFaderTest, RepeatingAStateDoesNotRestartTheFade)
{
	MusicFader fader;
	fader.SetLevels(200);
	fader.FadeDown();
	RunFader(fader, 1500);
	// In each pass the second call comes after the level has arrived, so a fade that began again
	// would show in IsFading.
	for (auto fade : {&MusicFader::FadeDown, &MusicFader::FadeUp}) {
		(fader.*fade)();
		RunFader(fader, 1500);
		(fader.*fade)();
		EXPECT_FALSE(fader.IsFading());
	}
	fader.FadeOut();
	RunFader(fader, 1500);
	fader.FadeOut();
	EXPECT_FALSE(fader.IsFading());
	EXPECT_EQ(fader.GetLevel(), 0);
}

TEST(MusicFaderTest, SetMaxVolumeMovesToTheNewLevelOfTheStateAtOnce)
{
	const struct {
		void (MusicFader::*fade)();
		int level;
	} cases[] = {{&MusicFader::FadeUp, 100}, {&MusicFader::FadeDown, 82}, {&MusicFader::FadeOut, 0}};
	for (const auto& c : cases) {
		MusicFader fader;
		fader.SetLevels(200);
		fader.FadeUp();
		RunFader(fader, 1500);
		(fader.*c.fade)();
		RunFader(fader, 1500);
		fader.SetMaxVolume(100);
		EXPECT_EQ(fader.GetUpLevel(), 100);
		EXPECT_EQ(fader.GetDownLevel(), 82);
		// An ordinary 1500 ms fade from 200 to 100 would still be near 197 after these 50 ms.
		RunFader(fader, 50);
		EXPECT_EQ(fader.GetLevel(), c.level);
		EXPECT_FALSE(fader.IsFading());
	}
}

// ---- Captions ----

std::vector<MusicCaption::Caption> ParseText(const std::string& text, int count)
{
	std::istringstream in(text);
	return MusicCaption::Parse(in, count);
}

using Lines = std::vector<std::string>;

Lines LinesOf(const MusicCaption::Caption& caption)
{
	return Lines(std::begin(caption.Lines), std::end(caption.Lines));
}

TEST(MusicCaptionTest, ParsesOneCaptionPerTrack)
{
	// The names give the limits; the texts are 10 characters longer so that the cut shows.
	const std::string long50 = std::string(60, 'x');
	const std::string long80 = std::string(90, 'y');
	// A caption ends after four lines or at an empty line, whichever comes first, so "next" starts
	// a new caption without a gap. The result is padded with empty captions up to count.
	const struct {
		const char* name;
		std::string text;
		int count;
		std::vector<Lines> captions;
	} cases[] = {
		{"generated index", MusicFiles::GenerateMusicIndex({"a.ogg", "b.mp3"}), 2,
			{{"1. a.ogg", "Artist Name", "Record Label", "Web site"}, {"2. b.mp3", "Artist Name", "Record Label", "Web site"}}},
		{"blank lines skipped, empty line ends early", "\n\nTitle\nArtist\n\n\nNext\n", 2,
			{{"Title", "Artist", "", ""}, {"Next", "", "", ""}}},
		{"CRLF line ends", "One\r\nTwo\r\n\r\nThree\r\n", 2, {{"One", "Two", "", ""}, {"Three", "", "", ""}}},
		{"long lines cut to 50, 50, 80, 80", long50 + "\n" + long50 + "\n" + long80 + "\n" + long80 + "\nnext", 2,
			{{long50.substr(0, 50), long50.substr(0, 50), long80.substr(0, 80), long80.substr(0, 80)}, {"next", "", "", ""}}},
		{"text ends before the last track", "Only\n", 3, {{"Only", "", "", ""}, {"", "", "", ""}, {"", "", "", ""}}},
		{"no text", "", 1, {{"", "", "", ""}}},
		{"no tracks", "Title\n", 0, {}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		const std::vector<MusicCaption::Caption> parsed = ParseText(c.text, c.count);
		ASSERT_EQ(parsed.size(), c.captions.size());
		for (size_t i = 0; i < parsed.size(); i++)
			EXPECT_EQ(LinesOf(parsed[i]), c.captions[i]) << "track " << i;
	}
}

TEST(MusicCaptionTest, FadesInOverTheFirstSecondAndOutOverTheLast)
{
	// The timer counts down from 8000. Above 7000 the alpha is (8000 - timer) * 255 / 1000, so
	// 7500 gives 127; below 1000 it is timer * 255 / 1000, so 999 gives 254.
	const struct {
		int timer;
		int alpha;
	} cases[] = {{8000, 0}, {7999, 0}, {7500, 127}, {7000, 255}, {4000, 255}, {1000, 255}, {999, 254}, {500, 127}, {1, 0}, {0, 0}, {-5, 0}};
	for (const auto& c : cases)
		EXPECT_EQ(MusicCaption::Alpha(c.timer), c.alpha) << c.timer;
}

TEST(MusicCaptionTest, LayoutStacksFourShadowedLinesAboveTheBottom)
{
	MusicCaption::Caption caption;
	caption.Lines[0] = "1. a.ogg";
	MusicCaption::Line lines[MusicCaption::LINE_COUNT];
	MusicCaption::Layout(caption, 255, 12, lines);
	for (int i = 0; i < MusicCaption::LINE_COUNT; i++) {
		// Text points into the caption, which must therefore outlive the lines.
		EXPECT_EQ(lines[i].Text, &caption.Lines[i]);
		EXPECT_EQ(lines[i].X, 13);
		EXPECT_EQ(lines[i].Y, 425 + 15 * i);
		EXPECT_EQ(lines[i].ShadowX, 11);
		EXPECT_EQ(lines[i].ShadowY, lines[i].Y + 2);
		EXPECT_EQ(lines[i].Color, 0xFFB9D2FFu);
		EXPECT_EQ(lines[i].ShadowColor, 0x60202020u);
	}
	// The alpha fills the top byte and also scales the shadow's own 0x60: 96 * 127 / 255 = 47.8,
	// cut to 0x2F.
	MusicCaption::Layout(caption, 127, 12, lines);
	EXPECT_EQ(lines[0].Color, 0x7FB9D2FFu);
	EXPECT_EQ(lines[0].ShadowColor, 0x2F202020u);
}

// ---- The module over a fake mixer ----

class MusicTest : public ::testing::Test {
protected:
	// The scanned file list and the input events outlive a test, so one test could otherwise see
	// the files or keys of another.
	void SetUp() override
	{
		MusicFiles::Forget();
		Input::ClearEvents();
	}
	void TearDown() override
	{
		// Music plays through Sound and closes first. Both close before the fixture's fake and
		// directory are destroyed.
		Music::Close();
		Sound::Close();
		MusicFiles::Forget();
		Input::ClearEvents();
	}

	void AddTracks(int count)
	{
		// Two padded digits make the order by name equal the order of i, so file i is track i.
		for (int i = 0; i < count; i++) {
			char name[32];
			std::snprintf(name, sizeof name, "music/track%02d.ogg", i);
			dir.Write(name, "ogg");
		}
	}

	void OpenSound()
	{
		Sound::Settings settings;
		settings.MusicDirectory = dir / "music";
		Sound::Open(settings, audio.MakeMixer());
	}

	// A fixed default seed repeats the same track order in each run. With no index file, the
	// captions are generated from the file names.
	void OpenMusic(uint32_t seed = 1, const std::string& indexFile = "")
	{
		Music::Settings settings;
		settings.UpLevel = 200;
		settings.Seed = seed;
		settings.IndexFile = indexFile;
		Music::Open(settings);
	}

	// Runs updates in 16 ms steps up to the given time.
	void RunUntil(int ticks)
	{
		// ticks is a clock time, not a duration, and now carries over between calls. From 0,
		// RunUntil(500) updates at 0, 16 and so on to 496, then leaves now at 500 for the next
		// call.
		for (; now < ticks; now = std::min(ticks, now + 16)) {
			UpdateState state;
			state.Ticks = now;
			state.DeltaTicks = 16;
			Music::Update(state);
		}
	}

	// Delivers a press and a release in one update at the current time, without moving now.
	void Press(Input::ButtonID button)
	{
		Input::NotifyKeyEvent(button, true, true);
		Input::NotifyKeyEvent(button, false, false);
		Input::EndFrameNotify();
		UpdateState state;
		state.Ticks = now;
		Input::GetStepEvents(&state.Events);
		Music::Update(state);
		Input::EndFrameNotify();
	}

	// The file of the track at the current position.
	std::string CurrentFile()
	{
		// The position selects an entry of the shuffled sequence, and that entry is a file's index
		// in name order: with the sequence 2, 0, 1, position 0 is the third file. Needs at least
		// one track.
		const int track = Music::GetSequence()[static_cast<size_t>(Music::GetCurrentPosition())];
		return MusicFiles::JoinPath(dir / "music", MusicFiles::GetMusicFiles(dir / "music")[static_cast<size_t>(track)]);
	}

	TempDir dir;
	FakeAudio audio;
	int now = 0;
};

bool IsPermutation(const std::vector<int>& sequence, int count)
{
	std::vector<int> sorted = sequence;
	std::sort(sorted.begin(), sorted.end());
	for (int i = 0; i < count; i++) {
		// The size is compared first, so a sequence of the wrong length is not indexed.
		if (sorted.size() != static_cast<size_t>(count) || sorted[static_cast<size_t>(i)] != i)
			return false;
	}
	return true;
}

TEST_F(MusicTest, ShuffleIsASeededPermutation)
{
	AddTracks(7);
	OpenSound();
	// A shuffle can leave the order sorted by chance, so one shuffled result among 20 seeds is
	// enough.
	bool anyShuffled = false;
	for (uint32_t seed = 1; seed <= 20; seed++) {
		OpenMusic(seed);
		const std::vector<int> first = Music::GetSequence();
		EXPECT_TRUE(IsPermutation(first, 7)) << "seed " << seed;
		OpenMusic(seed);
		EXPECT_EQ(Music::GetSequence(), first) << "seed " << seed;
		anyShuffled |= !std::is_sorted(first.begin(), first.end());
	}
	EXPECT_TRUE(anyShuffled);
}

TEST_F(MusicTest, OnlyTheFirstThirtyFilesTakePart)
{
	AddTracks(35);
	OpenSound();
	OpenMusic();
	EXPECT_EQ(Music::GetTrackCount(), Music::MAX_TRACKS);
	EXPECT_TRUE(IsPermutation(Music::GetSequence(), Music::MAX_TRACKS));
}

TEST_F(MusicTest, PlayNextFollowsTheSequenceAndShowsTheCaption)
{
	AddTracks(4);
	OpenSound();
	OpenMusic(3);
	// Opening leaves the position at 0, so the first call plays position 1 and the fourth wraps to
	// 0.
	for (int i = 1; i <= 5; i++) {
		Music::PlayNext();
		EXPECT_EQ(Music::GetCurrentPosition(), i % 4);
		ASSERT_FALSE(audio.MusicPlayed.empty());
		EXPECT_EQ(audio.MusicPlayed.back(), CurrentFile());
		EXPECT_EQ(Music::GetCaptionTimer(), MusicCaption::SHOW_TIME);
		// Captions belong to files, not positions: track 2 reads "3. track02.ogg" wherever the
		// shuffle put it.
		const int track = Music::GetSequence()[static_cast<size_t>(i % 4)];
		char title[32];
		std::snprintf(title, sizeof title, "%d. track%02d.ogg", track + 1, track);
		ASSERT_NE(Music::GetCurrentCaption(), nullptr);
		EXPECT_EQ(Music::GetCurrentCaption()->Lines[0], title);
	}
}

TEST_F(MusicTest, CaptionShowsWhileItsTimerRuns)
{
	AddTracks(2);
	OpenSound();
	OpenMusic();
	MusicCaption::Line lines[MusicCaption::LINE_COUNT];
	EXPECT_FALSE(Music::GetCaptionLines(12, lines));
	Music::PlayNext();
	RunUntil(500);
	ASSERT_TRUE(Music::GetCaptionLines(12, lines));
	EXPECT_EQ(*lines[0].Text, Music::GetCurrentCaption()->Lines[0]);
	EXPECT_EQ(lines[0].Color >> 24, static_cast<uint32_t>(MusicCaption::Alpha(Music::GetCaptionTimer())));
	RunUntil(8100);
	EXPECT_EQ(Music::GetCaptionTimer(), 0);
	EXPECT_FALSE(Music::GetCaptionLines(12, lines));
}

TEST_F(MusicTest, NextTrackStartsWithinASecondOfTheEndButNotWhenFadedOut)
{
	AddTracks(3);
	OpenSound();
	OpenMusic();
	RunUntil(5000);
	EXPECT_TRUE(audio.MusicPlayed.empty()) << "the fader is out until the UI fades up";

	Music::FadeUp();
	// The 1100 ms allow for a check once a second, plus a margin for the step size.
	RunUntil(6100);
	ASSERT_EQ(audio.MusicPlayed.size(), 1u);
	RunUntil(20000);
	EXPECT_EQ(audio.MusicPlayed.size(), 1u) << "the track still plays";

	audio.FinishMusic();
	RunUntil(21100);
	EXPECT_EQ(audio.MusicPlayed.size(), 2u);
	EXPECT_EQ(audio.MusicPlayed.back(), CurrentFile());

	Music::FadeOut();
	RunUntil(25000);
	audio.FinishMusic();
	RunUntil(30000);
	EXPECT_EQ(audio.MusicPlayed.size(), 2u) << "faded out: no next track";
}

TEST_F(MusicTest, AFileThatCannotPlayIsSkippedAfterASecond)
{
	AddTracks(2);
	OpenSound();
	OpenMusic();
	for (const std::string& name : MusicFiles::GetMusicFiles(dir / "music"))
		audio.MissingFiles.insert(MusicFiles::JoinPath(dir / "music", name));
	Music::FadeDown();
	RunUntil(10000);
	// About one try a second for 10 seconds, shared by two files, gives each around five. Trying
	// in every update would give hundreds.
	const int attempts = audio.LoadCounts[CurrentFile()];
	EXPECT_GE(attempts, 2);
	EXPECT_LE(attempts, 5);
}

TEST_F(MusicTest, FaderLevelReachesTheMixer)
{
	AddTracks(1);
	OpenSound();
	OpenMusic();
	Music::FadeUp();
	// The 1500 ms fade is over by now. Levels of 0 to 255 map onto the mixer's 0 to 128, so 200
	// becomes 100.
	RunUntil(1600);
	EXPECT_EQ(Music::GetFader().GetLevel(), 200);
	EXPECT_EQ(audio.MusicVolume, 200 * 128 / 255);
	Music::SetMaxVolume(255);
	RunUntil(1700);
	EXPECT_EQ(audio.MusicVolume, 128);
}

TEST_F(MusicTest, ButtonsSkipTracksAndShowTheCaption)
{
	AddTracks(3);
	OpenSound();
	OpenMusic();
	// F4 goes forward and F3 back, both wrapping over the three tracks; F2 only shows the caption.
	// The fader stays out, so the module starts no track itself and plays counts the buttons
	// alone.
	const struct {
		Input::ButtonID button;
		int position;
		size_t plays;
	} presses[] = {
		{Input::F4, 1, 1}, {Input::F4, 2, 2}, {Input::F4, 0, 3}, {Input::F3, 2, 4}, {Input::F3, 1, 5}, {Input::F2, 1, 5},
	};
	for (const auto& p : presses) {
		now += 100;
		Press(p.button);
		EXPECT_EQ(Music::GetCurrentPosition(), p.position);
		EXPECT_EQ(audio.MusicPlayed.size(), p.plays);
		EXPECT_EQ(Music::GetCaptionTimer(), MusicCaption::SHOW_TIME);
		// Runs the caption timer down a little, so the next press has to set it back.
		RunUntil(now + 100);
	}
}

TEST_F(MusicTest, CaptionsFromAnIndexFile)
{
	AddTracks(2);
	OpenSound();
	const std::string index = dir.Write("index.txt", "First\nBy me\n\nSecond\n");
	OpenMusic(1, index);
	Music::PlayNext();
	// The index file lists captions in file order, so the expected title depends on which track
	// the shuffle put at position 1.
	const int track = Music::GetSequence()[1];
	EXPECT_EQ(Music::GetCurrentCaption()->Lines[0], track == 0 ? "First" : "Second");

	OpenMusic(1, dir / "no-such-index.txt");
	Music::PlayNext();
	EXPECT_EQ(Music::GetCurrentCaption()->Lines[0], "");
}

TEST(MusicSettings, ReadFromTheConfiguration)
{
	// Percentages are clamped to 0 to 100 and scaled to 255. The default 178 is what 70 percent
	// gives: 178.5, cut.
	const struct {
		const char* options;
		bool enabled;
		int upLevel;
		const char* indexFile;
	} cases[] = {
		{"", true, 178, ""},
		{"Music=0", false, 178, ""},
		{"CDAudioVolume=100 TestCDAIndex=/some/index.txt", true, 255, "/some/index.txt"},
		{"CDAudioVolume=400", true, 255, ""},
		{"CDAudioVolume=-3", true, 0, ""},
	};
	for (const auto& c : cases) {
		Config::Open();
		Config::SetDefaults();
		Config::ProcessOption(c.options);
		const Music::Settings settings = Music::ReadSettings();
		EXPECT_EQ(settings.Enabled, c.enabled) << c.options;
		EXPECT_EQ(settings.UpLevel, c.upLevel) << c.options;
		EXPECT_EQ(settings.IndexFile, c.indexFile) << c.options;
		Config::Close();
	}
}

TEST_F(MusicTest, ScriptFunctionPlaysTheNextTrack)
{
	AddTracks(3);
	OpenSound();
	Config::Open();
	OpenMusic();
	ASSERT_TRUE(Script::IsRegistered("music_play_next"));
	ASSERT_TRUE(Script::RunString("music_play_next() music_play_next()", "test"));
	EXPECT_EQ(Music::GetCurrentPosition(), 2);
	EXPECT_EQ(audio.MusicPlayed.size(), 2u);
	// Closes while the configuration is still open. TearDown closes again, so Close has to accept
	// being repeated.
	Music::Close();
	Config::Close();
}

TEST_F(MusicTest, WithoutMusicOrSoundEveryCallIsHarmless)
{
	AddTracks(3);
	const struct {
		const char* name;
		bool sound;
		bool music;
	} cases[] = {{"Music = 0", true, false}, {"Sound = 0", false, true}};
	// With music off the module does not open; with sound off it opens but has no tracks. The
	// calls below must do nothing either way.
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		FakeAudio quiet;
		Sound::Settings soundSettings;
		soundSettings.MusicDirectory = dir / "music";
		soundSettings.Enabled = c.sound;
		Sound::Open(soundSettings, quiet.MakeMixer());
		Music::Settings musicSettings;
		musicSettings.Enabled = c.music;
		Music::Open(musicSettings);
		EXPECT_EQ(Music::IsOpen(), c.music);
		EXPECT_EQ(Music::GetTrackCount(), 0);
		// Without this the fader would be out, and the silence during the updates below would
		// prove nothing.
		Music::FadeUp();
		Music::PlayNext();
		Music::CDCheckEntry();
		Music::CDNotify();
		Press(Input::F4);
		RunUntil(now + 5000);
		MusicCaption::Line lines[MusicCaption::LINE_COUNT];
		EXPECT_FALSE(Music::GetCaptionLines(12, lines));
		EXPECT_EQ(Music::GetCurrentCaption(), nullptr);
		EXPECT_TRUE(quiet.MusicPlayed.empty());
		// quiet is destroyed at the end of this pass, so its mixer must be closed here and not in
		// TearDown.
		Music::Close();
		Sound::Close();
	}
}

} // namespace
