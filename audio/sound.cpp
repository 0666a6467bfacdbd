/*
 * Plays effects on mixer channels and one music stream at a time, through a Mixer held only while
 * audio is open. Play finds or loads a sample, takes an idle channel and returns a handle, which
 * Adjust, Release and GetStatus turn back into the channel. Music tracks are numbers into the
 * MusicFiles list, and starting one replaces the previous stream. Volume levels are stored as
 * 0..255 even while closed, and are scaled for the mixer when they change.
 */
#include "audio/sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "audio/musicfiles.h"
#include "core/config.h"

namespace Sound {

namespace {

std::unique_ptr<Mixer> TheMixer; // set only while open
int ChannelCount = 0;
// File name to sample id; 0 remembers a file that failed to load, so a missing
// effect played every step costs one failed open, not one per step.
std::map<std::string, int> Samples;
int MusicStream = 0;
int CDStatus = CD_STOPPED;
std::string MusicDirectory = "../music";
int MasterLevel = 255;
int EffectsLevel = 255;
int MusicLevel = 0;

int ClampLevel(int level)
{
	return std::clamp(level, 0, 255);
}

// level x level on 0..255 each, to the mixer's 0..128.
int ScaledVolume(int a, int b)
{
	// Multiplying first loses only the final fraction: levels 255 and 128 give 4177920 / 65025 =
	// 64.
	return a * b * Mixer::MAX_VOLUME / (255 * 255);
}

void ApplyEffectsVolume()
{
	if (TheMixer)
		TheMixer->SetEffectsVolume(ScaledVolume(MasterLevel, EffectsLevel));
}

void ApplyMusicVolume()
{
	if (TheMixer)
		TheMixer->SetMusicVolume(ScaledVolume(MasterLevel, MusicLevel));
}

// The channel of a handle, or -1 for 0 and for numbers no channel has.
int ChannelOf(int handle)
{
	if (!TheMixer || handle < 1 || handle > ChannelCount)
		return -1;
	// Handles are channel numbers plus 1, which leaves 0 for "no sound". A handle names the
	// channel, so after Play reuses that channel an old handle reaches the new sound.
	return handle - 1;
}

int FindSample(const std::string& fileName)
{
	const auto found = Samples.find(fileName);
	if (found != Samples.end())
		return found->second;
	// Needs an open mixer; Play checks that before calling.
	const int sample = TheMixer->LoadSample(fileName);
	if (sample == 0)
		std::printf("Could not load sound '%s': %s\n", fileName.c_str(), TheMixer->GetError().c_str());
	Samples.emplace(fileName, sample);
	return sample;
}

void FreeMusicStream()
{
	// A nonzero stream implies an open mixer, because Close frees the stream before it drops
	// TheMixer.
	if (MusicStream != 0) {
		TheMixer->HaltMusic();
		TheMixer->FreeMusic(MusicStream);
		MusicStream = 0;
	}
}

} // namespace

int PercentToLevel(float percent)
{
	// Written as a negation so that NaN also gives 0.
	if (!(percent > 0))
		return 0;
	// In float, so that 100 % gives 255 and not 254.99999.
	const float level = std::min(percent, 100.0f) * 2.55f;
	return static_cast<int>(level);
}

Settings ReadSettings()
{
	Settings settings;
	settings.Enabled = Config::GetBool("Sound");
	// An unset key leaves the level that Settings starts with.
	if (Config::Get("MasterVolume") != nullptr)
		settings.MasterLevel = PercentToLevel(Config::GetFloat("MasterVolume"));
	if (Config::Get("SFXVolume") != nullptr)
		settings.EffectsLevel = PercentToLevel(Config::GetFloat("SFXVolume"));
	return settings;
}

void Open()
{
	const Settings settings = ReadSettings();
	Open(settings, settings.Enabled ? MakeSdlMixer() : nullptr);
}

void Open(const Settings& settings, std::unique_ptr<Mixer> mixer)
{
	// Sample and stream ids belong to the mixer that issued them, so the old one is emptied before
	// another takes over.
	Close();
	MusicDirectory = settings.MusicDirectory;
	MasterLevel = ClampLevel(settings.MasterLevel);
	EffectsLevel = ClampLevel(settings.EffectsLevel);
	MusicLevel = 0; // the music fader starts out
	if (!settings.Enabled || !mixer)
		return;
	const int code = mixer->OpenAudio(FREQUENCY, FORMAT, OUTPUT_CHANNELS, CHUNK_SIZE);
	if (code != 0) {
		std::printf("Mix_OpenAudio returned %d, %s\n", code, mixer->GetError().c_str());
		return;
	}
	// Stored only after OpenAudio succeeded, so a non-null TheMixer means audio is open.
	TheMixer = std::move(mixer);
	// The returned count, not the requested one, bounds the channel search and the valid handles.
	ChannelCount = TheMixer->AllocateChannels(CHANNEL_COUNT);
	ApplyEffectsVolume();
	ApplyMusicVolume();
}

void Close()
{
	if (!TheMixer)
		return;
	CDStatus = CD_STOPPED;
	// Channels stop before their samples are freed, and samples and stream are freed while the
	// mixer that owns them is still open.
	TheMixer->HaltAllChannels();
	for (const auto& entry : Samples) {
		if (entry.second != 0)
			TheMixer->FreeSample(entry.second);
	}
	Samples.clear();
	FreeMusicStream();
	TheMixer->CloseAudio();
	TheMixer.reset();
	ChannelCount = 0;
}

bool IsOpen()
{
	return TheMixer != nullptr;
}

int MixerVolume(float volume)
{
	if (!(volume >= 0.001f)) // also NaN
		return 0;
	// An exponential curve: 0.5 gives 0.6487 * 73.911 = 47.9, cut to 47, and 1 gives about 127.
	// Limiting the volume to 2 keeps the conversion to int in range even for infinity.
	const double mapped = (std::exp(static_cast<double>(std::min(volume, 2.0f))) - 1.0) * 73.91104179215006;
	return std::min(static_cast<int>(mapped), Mixer::MAX_VOLUME);
}

int Play(const char* fileName, const Controls& controls)
{
	if (!TheMixer || fileName == nullptr || fileName[0] == '\0')
		return 0;
	const int sample = FindSample(fileName);
	if (sample == 0)
		return 0;
	// Takes the first idle channel. When all are busy the new sound is dropped, and no playing one
	// is cut off.
	for (int channel = 0; channel < ChannelCount; channel++) {
		if (TheMixer->IsChannelPlaying(channel))
			continue;
		// The volume goes first: set after the start, the mixer could already have
		// mixed a buffer at the channel's previous volume.
		TheMixer->SetChannelVolume(channel, MixerVolume(controls.Volume));
		// -1 repeats until the channel is halted; 0 plays once.
		if (!TheMixer->PlayChannel(channel, sample, controls.Loop ? -1 : 0))
			return 0;
		return channel + 1;
	}
	return 0;
}

void Adjust(int handle, const Controls& controls)
{
	const int channel = ChannelOf(handle);
	if (channel >= 0)
		TheMixer->SetChannelVolume(channel, MixerVolume(controls.Volume));
}

void Release(int handle)
{
	const int channel = ChannelOf(handle);
	if (channel >= 0)
		TheMixer->HaltChannel(channel);
}

int GetStatus(int handle)
{
	const int channel = ChannelOf(handle);
	return channel >= 0 && TheMixer->IsChannelPlaying(channel) ? 1 : 0;
}

void SetMasterVolume(int level)
{
	MasterLevel = ClampLevel(level);
	ApplyEffectsVolume();
	ApplyMusicVolume();
}

void SetSFXVolume(int level)
{
	EffectsLevel = ClampLevel(level);
	ApplyEffectsVolume();
}

void SetMusicVolume(int level)
{
	MusicLevel = ClampLevel(level);
	ApplyMusicVolume();
}

int GetCDTrackCount()
{
	return TheMixer ? MusicFiles::GetMusicCount(MusicDirectory) : 0;
}

int GetCDMode()
{
	if (!TheMixer)
		return CD_NONE;
	// Asks the mixer because CDStatus does not change when a track ends by itself.
	return TheMixer->IsMusicPlaying() ? CD_PLAYING : CD_STOPPED;
}

void PlayCDTrack(int track)
{
	PlayMusicFile(track);
}

const char* GetCDDriveName()
{
	return "";
}

int GetCDStatus()
{
	return CDStatus;
}

void PlayMusicFile(int n)
{
	if (!TheMixer)
		return;
	const std::vector<std::string> files = MusicFiles::GetMusicFiles(MusicDirectory);
	if (files.empty()) {
		CDStatus = CD_STOPPED;
		return;
	}
	// Tracks count from 1, and a number out of range falls back to the first file: with 3 files,
	// both 0 and 4 give index 0.
	const size_t index = n >= 1 && static_cast<size_t>(n) <= files.size() ? static_cast<size_t>(n - 1) : 0;
	std::printf("Playing music file %d: %s\n", n, files[index].c_str());
	// The stream of the last track is freed before the next one loads.
	FreeMusicStream();
	const std::string path = MusicFiles::JoinPath(MusicDirectory, files[index]);
	MusicStream = TheMixer->LoadMusic(path);
	if (MusicStream == 0) {
		std::printf("Could not open music file %s: %s\n", path.c_str(), TheMixer->GetError().c_str());
		CDStatus = CD_STOPPED;
		return;
	}
	// On failure the loaded stream stays in MusicStream, and the next track or Close frees it.
	if (!TheMixer->PlayMusic(MusicStream)) {
		std::printf("Problems playing music\n");
		CDStatus = CD_STOPPED;
		return;
	}
	CDStatus = CD_PLAYING;
}

const std::string& GetMusicDirectory()
{
	return MusicDirectory;
}

namespace cd {
// These set only the status that GetCDStatus reports; the mixer's music is not touched.
void play() { CDStatus = CD_PLAYING; }
void pause() { CDStatus = CD_PAUSED; }
void stop() { CDStatus = CD_STOPPED; }
void close() { CDStatus = CD_STOPPED; }
} // namespace cd

} // namespace Sound
