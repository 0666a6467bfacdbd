/*
 * Tests sound effects, volume levels and the numbered track player. Most tests open Sound over
 * FakeAudio, call it as a game would, and read from the fake which channels, files and volumes the
 * mixer was given. The same set of calls is also made with sound disabled, with a failing device
 * and after Close, where it must have no effect. One last test plays a generated WAV through the
 * real SDL mixer. Sound and the music file list keep their state between tests, so each test has
 * to close and forget them.
 */
#include "audio/sound.h"

#include "audio/musicfiles.h"
#include "core/binaryreader.h"
#include "core/config.h"
#include "fakemixer.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Enabled keeps its default, which Open in the fixture relies on being true.
Sound::Settings EnabledSettings(const std::string& musicDirectory = "../music")
{
	Sound::Settings settings;
	settings.MusicDirectory = musicDirectory;
	return settings;
}

class SoundTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// In name order these files become tracks 1, 2 and 3.
		MusicFiles::Forget();
		dir.Write("music/a.ogg", "a");
		dir.Write("music/b.mp3", "b");
		dir.Write("music/c.ogg", "c");
	}
	void TearDown() override
	{
		Sound::Close();
		MusicFiles::Forget();
	}

	// An empty argument stands for the fixture's own music directory. The ASSERT leaves only this
	// helper: a test goes on after it fails.
	void Open(const std::string& musicDirectory = "")
	{
		Sound::Open(EnabledSettings(musicDirectory.empty() ? dir / "music" : musicDirectory), audio.MakeMixer());
		ASSERT_TRUE(Sound::IsOpen());
	}

	// A handle is the channel index plus one, which leaves 0 free to mean that nothing plays.
	// Handle 0 would make at() throw here.
	const FakeAudio::Channel& ChannelOf(int handle) { return audio.Channels.at(static_cast<size_t>(handle - 1)); }

	TempDir dir;
	FakeAudio audio;
};

TEST(SoundVolume, MapsOntoTheMixerScale)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float inf = std::numeric_limits<float>::infinity();
	// The curve is not linear: 0.5 gives 47, not 64. Exactly 1 gives 127, and only values above it
	// reach the mixer's full 128. Negative numbers and NaN are silent.
	const struct {
		float volume;
		int mixer;
	} cases[] = {
		{0, 0}, {0.0005f, 0}, {0.001f, 0}, {0.02f, 1}, {0.5f, 47}, {1, 127},
		{-1, 0}, {nan, 0}, {1.01f, 128}, {5, 128}, {inf, 128},
	};
	for (const auto& c : cases)
		EXPECT_EQ(Sound::MixerVolume(c.volume), c.mixer) << c.volume;
}

TEST(SoundVolume, PercentToLevel)
{
	// Fractions are cut, so 50 percent is 127.5 and gives 127. Values outside 0 to 100 are
	// clamped, and NaN gives 0.
	const struct {
		float percent;
		int level;
	} cases[] = {{0, 0}, {50, 127}, {70, 178}, {100, 255}, {250, 255}, {-5, 0}, {std::nanf(""), 0}};
	for (const auto& c : cases)
		EXPECT_EQ(Sound::PercentToLevel(c.percent), c.level) << c.percent;
}

TEST(SoundSettings, ReadFromTheConfiguration)
{
	// The effects default of 204 is 80 percent of 255.
	const struct {
		const char* options;
		bool enabled;
		int master;
		int effects;
	} cases[] = {
		{"", true, 255, 204}, // no master volume by default: full
		{"Sound=0", false, 255, 204},
		{"MasterVolume=50 SFXVolume=100", true, 127, 255},
		{"SFXVolume=0", true, 255, 0},
	};
	for (const auto& c : cases) {
		Config::Open();
		Config::SetDefaults();
		Config::ProcessOption(c.options);
		const Sound::Settings settings = Sound::ReadSettings();
		EXPECT_EQ(settings.Enabled, c.enabled) << c.options;
		EXPECT_EQ(settings.MasterLevel, c.master) << c.options;
		EXPECT_EQ(settings.EffectsLevel, c.effects) << c.options;
		EXPECT_EQ(settings.MusicDirectory, "../music");
		Config::Close();
	}
}

TEST(SoundSettings, SoundOffOpensNoDevice)
{
	Config::Open();
	Config::SetDefaults();
	Config::ProcessOption("Sound=0");
	// Without arguments Open takes its settings from the configuration, so that has to be open and
	// filled first.
	Sound::Open();
	EXPECT_FALSE(Sound::IsOpen());
	EXPECT_EQ(Sound::Play("ding.wav", {}), 0);
	Sound::Close();
	Config::Close();
}

TEST_F(SoundTest, OpensTheDeviceWithEnoughChannelsForFourRiders)
{
	Open();
	EXPECT_EQ(audio.OpenCalls, 1);
	EXPECT_GE(audio.Channels.size(), 32u);
}

TEST_F(SoundTest, PlayStartsAtTheMappedVolumeAndReturnsChannelPlusOne)
{
	Open();
	// The quiet sound loops and the loud one plays once, which the mixer receives as loop counts
	// of -1 and 0.
	const int quiet = Sound::Play("drag.wav", {0.0005f, true});
	const int loud = Sound::Play("ding.wav", {1.0f, false});
	ASSERT_EQ(quiet, 1);
	ASSERT_EQ(loud, 2);
	// The volume must be in place before the channel starts mixing.
	EXPECT_EQ(ChannelOf(quiet).VolumeAtStart, 0);
	EXPECT_EQ(ChannelOf(loud).VolumeAtStart, 127);
	EXPECT_EQ(ChannelOf(quiet).Loops, -1);
	EXPECT_EQ(ChannelOf(loud).Loops, 0);
	EXPECT_EQ(Sound::GetStatus(quiet), 1);

	Sound::Adjust(quiet, {0.5f, false});
	EXPECT_EQ(ChannelOf(quiet).Volume, 47);
	// Releasing one handle must leave the other channel playing.
	Sound::Release(quiet);
	EXPECT_EQ(Sound::GetStatus(quiet), 0);
	EXPECT_EQ(Sound::GetStatus(loud), 1);
}

TEST_F(SoundTest, SampleCacheLoadsOnceAndRemembersFailures)
{
	audio.MissingFiles = {"missing.wav"};
	Open();
	// Each repeat takes a channel of its own but shares one loaded sample. A failed load is
	// remembered too, so a missing file is not looked for again at every play.
	for (int i = 0; i < 5; i++) {
		EXPECT_GT(Sound::Play("ding.wav", {}), 0);
		EXPECT_EQ(Sound::Play("missing.wav", {}), 0);
	}
	EXPECT_EQ(audio.LoadCounts["ding.wav"], 1);
	EXPECT_EQ(audio.LoadCounts["missing.wav"], 1);
	EXPECT_EQ(audio.PlayingChannelCount(), 5);
	EXPECT_EQ(Sound::Play(nullptr, {}), 0);
	EXPECT_EQ(Sound::Play("", {}), 0);
}

TEST_F(SoundTest, NoFreeChannelGivesNoHandleAndAFinishedChannelIsReused)
{
	Open();
	// Looping sounds do not end by themselves, so the channels fill in order and stay taken.
	for (size_t i = 0; i < audio.Channels.size(); i++)
		ASSERT_EQ(Sound::Play("loop.wav", {1, true}), static_cast<int>(i) + 1);
	EXPECT_EQ(Sound::Play("ding.wav", {}), 0);
	// Channel 6 is the only free one, so the next handle must be 7.
	audio.FinishChannel(6);
	EXPECT_EQ(Sound::Play("ding.wav", {}), 7);
}

TEST_F(SoundTest, HandlesThatNameNoChannelAreIgnored)
{
	Open();
	const int playing = Sound::Play("ding.wav", {});
	// The fake fails the test on any call with a channel out of range.
	for (int handle : {0, -1, -100, 33, 1000, std::numeric_limits<int>::min()}) {
		Sound::Adjust(handle, {1, false});
		Sound::Release(handle);
		EXPECT_EQ(Sound::GetStatus(handle), 0) << handle;
	}
	EXPECT_EQ(Sound::GetStatus(playing), 1);
}

TEST_F(SoundTest, MasterScalesEffectsAndMusic)
{
	Open();
	EXPECT_EQ(audio.EffectsVolume, 128);
	EXPECT_EQ(audio.MusicVolume, 0); // silent until the music fader raises it
	// 204 * 128 / 255 is 102.4, cut to 102.
	Sound::SetSFXVolume(204);
	EXPECT_EQ(audio.EffectsVolume, 102);
	Sound::SetMusicVolume(255);
	EXPECT_EQ(audio.MusicVolume, 128);
	// The master scales both levels by 127 / 255, so music at full level falls from 128 to 63. The
	// levels themselves are kept: raising the master again brings the music back to 128.
	Sound::SetMasterVolume(127);
	EXPECT_EQ(audio.EffectsVolume, 50);
	EXPECT_EQ(audio.MusicVolume, 63);
	Sound::SetMasterVolume(1000); // clamped to 255
	EXPECT_EQ(audio.MusicVolume, 128);
}

TEST_F(SoundTest, ConfiguredLevelsApplyAtOpen)
{
	Sound::Settings settings = EnabledSettings();
	settings.MasterLevel = 255;
	settings.EffectsLevel = 204;
	Sound::Open(settings, audio.MakeMixer());
	EXPECT_EQ(audio.EffectsVolume, 102);
}

TEST_F(SoundTest, CloseFreesEverySampleAndTheMusicStream)
{
	Open();
	// One sample loops and a track is loaded, so Close has to free them while they are in use.
	Sound::Play("a.wav", {1, true});
	Sound::Play("b.wav", {});
	Sound::PlayMusicFile(1);
	ASSERT_EQ(audio.LiveSamples.size(), 2u);
	ASSERT_EQ(audio.LiveMusic.size(), 1u);
	Sound::Close();
	EXPECT_FALSE(Sound::IsOpen());
	EXPECT_FALSE(audio.Opened);
	EXPECT_TRUE(audio.LiveSamples.empty());
	EXPECT_TRUE(audio.LiveMusic.empty());
	// Samples and music have to be freed before the device closes; a mixer call after that would
	// be counted here.
	EXPECT_EQ(audio.CallsWhileClosed, 0);
}

TEST_F(SoundTest, TrackPlayerPlaysTheNumberedFile)
{
	Open();
	EXPECT_EQ(Sound::GetCDTrackCount(), 3);
	EXPECT_EQ(Sound::GetCDMode(), Sound::CD_STOPPED);
	EXPECT_STREQ(Sound::GetCDDriveName(), "");
	// Tracks are numbered from 1. Any number outside 1 to 3 plays the first track.
	const struct {
		int track;
		const char* file;
	} cases[] = {{2, "b.mp3"}, {3, "c.ogg"}, {1, "a.ogg"}, {0, "a.ogg"}, {4, "a.ogg"}, {-7, "a.ogg"}};
	for (const auto& c : cases) {
		Sound::PlayCDTrack(c.track);
		ASSERT_FALSE(audio.MusicPlayed.empty());
		// The slash operator binds before the plus, so the file name is appended to the finished
		// directory path.
		EXPECT_EQ(audio.MusicPlayed.back(), dir / "music/" + c.file) << c.track;
		EXPECT_EQ(Sound::GetCDMode(), Sound::CD_PLAYING);
		EXPECT_EQ(Sound::GetCDStatus(), Sound::CD_PLAYING);
		// The previous track's stream is freed, not leaked.
		EXPECT_EQ(audio.LiveMusic.size(), 1u);
	}
	audio.FinishMusic();
	EXPECT_EQ(Sound::GetCDMode(), Sound::CD_STOPPED);
}

TEST_F(SoundTest, MusicThatCannotLoadOrPlayStopsTheTrackPlayer)
{
	audio.MissingFiles = {dir / "music/b.mp3"};
	Open();
	Sound::PlayMusicFile(1);
	// Track 1 is playing when track 2 fails to load. Its stream must be freed and the player left
	// stopped, not still reporting the old track.
	Sound::PlayMusicFile(2);
	EXPECT_EQ(Sound::GetCDStatus(), Sound::CD_STOPPED);
	EXPECT_EQ(Sound::GetCDMode(), Sound::CD_STOPPED);
	EXPECT_TRUE(audio.LiveMusic.empty());

	// Now the file loads but playing it fails, which must end in the same stopped state.
	audio.MusicFailsToPlay = true;
	Sound::PlayMusicFile(3);
	EXPECT_EQ(Sound::GetCDStatus(), Sound::CD_STOPPED);
	EXPECT_EQ(Sound::GetCDMode(), Sound::CD_STOPPED);
}

TEST_F(SoundTest, EmptyMusicDirectoryPlaysNothing)
{
	Open(dir / "nomusic");
	EXPECT_EQ(Sound::GetCDTrackCount(), 0);
	Sound::PlayMusicFile(1);
	EXPECT_TRUE(audio.MusicPlayed.empty());
	EXPECT_EQ(Sound::GetCDMode(), Sound::CD_STOPPED);
}

TEST_F(SoundTest, StatusCalls)
{
	Open();
	// The second play shows that the status can leave the stopped value again. Closing reports the
	// same status as stopping.
	const struct {
		void (*call)();
		int status;
	} cases[] = {{Sound::cd::play, 2}, {Sound::cd::pause, 1}, {Sound::cd::stop, 3}, {Sound::cd::play, 2}, {Sound::cd::close, 3}};
	for (const auto& c : cases) {
		c.call();
		EXPECT_EQ(Sound::GetCDStatus(), c.status);
	}
}

// Every operation a game module may call, with arguments that would play.
void CallEverything(const std::string& musicDirectory)
{
	EXPECT_EQ(Sound::Play("ding.wav", {1, true}), 0);
	// These handles would name the first channels of an open device.
	for (int handle : {0, 1, 2}) {
		Sound::Adjust(handle, {1, false});
		Sound::Release(handle);
		EXPECT_EQ(Sound::GetStatus(handle), 0);
	}
	Sound::SetMasterVolume(255);
	Sound::SetSFXVolume(255);
	Sound::SetMusicVolume(255);
	EXPECT_EQ(Sound::GetCDTrackCount(), 0) << musicDirectory;
	EXPECT_EQ(Sound::GetCDMode(), Sound::CD_NONE);
	Sound::PlayCDTrack(1);
	Sound::PlayMusicFile(1);
	// The callers have no open device at this point, so this also checks that Close can be
	// repeated.
	Sound::Close();
}

TEST_F(SoundTest, DisabledOrFailingAudioLeavesEveryCallHarmless)
{
	const struct {
		const char* what;
		bool enabled;
		int openCode;
		// Disabled sound must not touch the device at all, while a failing device is tried exactly
		// once.
		int openCalls;
	} cases[] = {{"Sound = 0", false, 0, 0}, {"device fails", true, -1, 1}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		FakeAudio quiet;
		quiet.OpenCode = c.openCode;
		Sound::Settings settings = EnabledSettings(dir / "music");
		settings.Enabled = c.enabled;
		Sound::Open(settings, quiet.MakeMixer());
		EXPECT_FALSE(Sound::IsOpen());
		EXPECT_EQ(quiet.OpenCalls, c.openCalls);
		CallEverything(dir / "music");
		EXPECT_EQ(quiet.CallsWhileClosed, 0);
		// No file may be loaded for a device that is not open.
		EXPECT_TRUE(quiet.LoadCounts.empty());
	}
}

TEST_F(SoundTest, CallsAfterCloseAreHarmless)
{
	Open();
	Sound::Close();
	CallEverything(dir / "music");
	EXPECT_EQ(audio.CallsWhileClosed, 0);
}

// A mono 16-bit PCM WAV of a sine tone.
std::string ToneWav(int sampleRate, int samples)
{
	BinaryWriter data;
	for (int i = 0; i < samples; i++)
		data.I16(static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / sampleRate)));
	BinaryWriter wav;
	wav.Write("RIFF", 4);
	// The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
	// data header make 36.
	wav.U32(static_cast<uint32_t>(36 + data.Size()));
	wav.Write("WAVEfmt ", 8);
	wav.U32(16);
	wav.U16(1); // PCM
	wav.U16(1); // mono
	wav.U32(static_cast<uint32_t>(sampleRate));
	// Bytes per second: each mono frame is 2 bytes.
	wav.U32(static_cast<uint32_t>(sampleRate * 2));
	wav.U16(2);  // bytes per frame
	wav.U16(16); // bits
	wav.Write("data", 4);
	wav.U32(static_cast<uint32_t>(data.Size()));
	wav.Write(data.Data().data(), data.Size());
	return std::string(wav.Data().begin(), wav.Data().end());
}

TEST(SdlSound, PlaysAGeneratedWavOnTheDummyDevice)
{
	TempDir dir;
	// Two seconds of tone, long enough to be still playing when the status is read.
	const std::string tone = ToneWav(22050, 22050 * 2);
	const std::string effect = dir.Write("tone.wav", tone);
	// A WAV stands in for a track: the name holds ".ogg" for the music list and ends
	// in ".wav" for the mixer's decoder choice.
	dir.Write("music/tone.ogg.wav", tone);
	// This test has no fixture, so it drops a list kept from an earlier test itself, before Sound
	// looks for tracks.
	MusicFiles::Forget();

	Sound::Open(EnabledSettings(dir / "music"), Sound::MakeSdlMixer());
	ASSERT_TRUE(Sound::IsOpen()) << "SDL_AUDIODRIVER=dummy should always open";
	const int handle = Sound::Play(effect.c_str(), {1, false});
	EXPECT_GT(handle, 0);
	EXPECT_EQ(Sound::GetStatus(handle), 1);
	Sound::Release(handle);
	EXPECT_EQ(Sound::GetStatus(handle), 0);
	EXPECT_EQ(Sound::Play((dir / "missing.wav").c_str(), {}), 0);

	ASSERT_EQ(Sound::GetCDTrackCount(), 1);
	Sound::PlayCDTrack(1);
	EXPECT_EQ(Sound::GetCDMode(), Sound::CD_PLAYING);
	Sound::Close();
	EXPECT_FALSE(Sound::IsOpen());
	// A closed device reports CD_NONE, unlike an open one with nothing playing, which reports
	// CD_STOPPED.
	EXPECT_EQ(Sound::GetCDMode(), Sound::CD_NONE);
	MusicFiles::Forget();
}

} // namespace
