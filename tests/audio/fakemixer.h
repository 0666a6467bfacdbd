/*
 * Stands in for the audio device in tests of the sound module, recording requests and producing
 * failures on demand. A test sets the failure fields, passes the result of MakeMixer to the module
 * and then reads the recorded state. The mixer holds a plain reference to its FakeAudio, which
 * must outlive it and stay at the same address. Nothing ends by itself with time: a sound or tune
 * plays until it is halted, the audio is closed, or the test calls one of the Finish methods.
 */
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/soundmixer.h"

// A mixer without a device. The test owns the state; the mixer handed to the sound
// module only forwards to it, so the state stays readable after the module has
// closed and destroyed its mixer. Calls with ids or channels the mixer never handed
// out fail the running test.
struct FakeAudio {
	struct Channel {
		bool Playing = false;
		int Sample = 0;
		int Loops = 0;
		int Volume = Sound::Mixer::MAX_VOLUME;
		// The channel's volume at the moment play began, -1 before that. It tells a volume set
		// before the start from one set after.
		int VolumeAtStart = -1;
	};

	// Set by the test.
	int OpenCode = 0; // nonzero: the device fails to open
	std::string ErrorText = "no such device";
	std::set<std::string> MissingFiles; // samples and music that fail to load
	bool MusicFailsToPlay = false;

	// Observed.
	bool Opened = false;
	int OpenCalls = 0;
	// Only counted, not failed, so a test has to check it. OpenAudio and GetError are exempt.
	int CallsWhileClosed = 0;
	std::vector<Channel> Channels;
	// Counts attempts, including those for missing files.
	std::map<std::string, int> LoadCounts; // per path, samples and music
	// Entries leave this map only when freed, so whatever remains after closing was not released.
	std::map<int, std::string> LiveSamples;
	std::map<int, std::string> LiveMusic;
	std::vector<std::string> MusicPlayed; // paths, in order
	int PlayingMusic = 0;
	int EffectsVolume = Sound::Mixer::MAX_VOLUME;
	int MusicVolume = Sound::Mixer::MAX_VOLUME;

	std::unique_ptr<Sound::Mixer> MakeMixer();

	// The sound on a channel / the music comes to its end.
	void FinishChannel(int channel);
	void FinishMusic();
	int PlayingChannelCount() const;

	// Starts at 1 because 0 means a failed load or no music. Samples and music share the counter,
	// so an id of one kind is never valid as the other.
	int NextId = 1;
};

namespace fakemixer_detail {

class FakeMixer : public Sound::Mixer {
public:
	explicit FakeMixer(FakeAudio* audio) : Audio(*audio) {}

	int OpenAudio(int, uint16_t, int, int) override
	{
		Audio.OpenCalls++;
		if (Audio.OpenCode != 0)
			return Audio.OpenCode;
		Audio.Opened = true;
		return 0;
	}

	void CloseAudio() override
	{
		// Must precede the change of Opened, or a proper close would itself count as a call while
		// closed.
		Used();
		Audio.Opened = false;
		for (FakeAudio::Channel& channel : Audio.Channels)
			channel.Playing = false;
		Audio.PlayingMusic = 0;
	}

	std::string GetError() override { return Audio.ErrorText; }

	int AllocateChannels(int count) override
	{
		Used();
		// Channels that are kept retain their state, and added ones start silent at full volume.
		Audio.Channels.resize(static_cast<size_t>(count));
		return count;
	}

	int LoadSample(const std::string& path) override
	{
		Used();
		Audio.LoadCounts[path]++;
		if (Audio.MissingFiles.count(path))
			return 0;
		const int id = Audio.NextId++;
		Audio.LiveSamples[id] = path;
		return id;
	}

	void FreeSample(int sample) override
	{
		Used();
		EXPECT_EQ(Audio.LiveSamples.erase(sample), 1u) << "freeing sample " << sample;
		// Freeing a sample that is still playing fails the test, so its channels have to be halted
		// or finished first.
		for (FakeAudio::Channel& channel : Audio.Channels)
			EXPECT_FALSE(channel.Playing && channel.Sample == sample) << "freeing a playing sample";
	}

	bool IsChannelPlaying(int channel) override { return Channel(channel).Playing; }

	bool PlayChannel(int channel, int sample, int loops) override
	{
		EXPECT_EQ(Audio.LiveSamples.count(sample), 1u) << "playing unknown sample " << sample;
		FakeAudio::Channel& c = Channel(channel);
		c.Playing = true;
		c.Sample = sample;
		c.Loops = loops;
		c.VolumeAtStart = c.Volume;
		return true;
	}

	void SetChannelVolume(int channel, int volume) override { Channel(channel).Volume = volume; }
	void HaltChannel(int channel) override { Channel(channel).Playing = false; }

	void HaltAllChannels() override
	{
		Used();
		for (FakeAudio::Channel& channel : Audio.Channels)
			channel.Playing = false;
	}

	void SetEffectsVolume(int volume) override
	{
		Used();
		Audio.EffectsVolume = volume;
	}

	int LoadMusic(const std::string& path) override
	{
		Used();
		Audio.LoadCounts[path]++;
		if (Audio.MissingFiles.count(path))
			return 0;
		const int id = Audio.NextId++;
		Audio.LiveMusic[id] = path;
		return id;
	}

	void FreeMusic(int music) override
	{
		Used();
		EXPECT_EQ(Audio.LiveMusic.erase(music), 1u) << "freeing music " << music;
		// Unlike a sample, music may be freed while it plays, and this stops it.
		if (Audio.PlayingMusic == music)
			Audio.PlayingMusic = 0;
	}

	bool PlayMusic(int music) override
	{
		Used();
		EXPECT_EQ(Audio.LiveMusic.count(music), 1u) << "playing unknown music " << music;
		// A refused start leaves the earlier music and the list of played paths untouched.
		if (Audio.MusicFailsToPlay)
			return false;
		Audio.PlayingMusic = music;
		Audio.MusicPlayed.push_back(Audio.LiveMusic[music]);
		return true;
	}

	bool IsMusicPlaying() override
	{
		Used();
		return Audio.PlayingMusic != 0;
	}

	void HaltMusic() override
	{
		Used();
		Audio.PlayingMusic = 0;
	}

	void SetMusicVolume(int volume) override
	{
		Used();
		Audio.MusicVolume = volume;
	}

private:
	void Used()
	{
		if (!Audio.Opened)
			Audio.CallsWhileClosed++;
	}

	// Every access to a channel passes through here, so it is counted when closed and checked for
	// range.
	FakeAudio::Channel& Channel(int channel)
	{
		Used();
		static FakeAudio::Channel none;
		if (channel < 0 || channel >= static_cast<int>(Audio.Channels.size())) {
			ADD_FAILURE() << "channel " << channel << " out of range";
			// Callers write through the returned reference, so the shared dummy is reset each time
			// to keep one bad call from colouring the next.
			none = {};
			return none;
		}
		return Audio.Channels[static_cast<size_t>(channel)];
	}

	FakeAudio& Audio;
};

} // namespace fakemixer_detail

// Defined down here because FakeMixer has to be complete before it can be created.
inline std::unique_ptr<Sound::Mixer> FakeAudio::MakeMixer()
{
	return std::make_unique<fakemixer_detail::FakeMixer>(this);
}

inline void FakeAudio::FinishChannel(int channel)
{
	// An index out of range, negative ones included, throws instead of touching memory. Sample,
	// loops and volumes stay readable.
	Channels.at(static_cast<size_t>(channel)).Playing = false;
}

inline void FakeAudio::FinishMusic()
{
	// The music stays loaded: its id remains live until the module frees it.
	PlayingMusic = 0;
}

inline int FakeAudio::PlayingChannelCount() const
{
	int count = 0;
	for (const Channel& channel : Channels)
		count += channel.Playing ? 1 : 0;
	return count;
}
