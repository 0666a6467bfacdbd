#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Sound {

// The audio mixer as the sound module uses it: a seam over SDL2_mixer so that the
// module's logic runs in tests without an audio device. Samples and music streams
// are identified by positive ids the mixer hands out; 0 means none. Volumes are on
// the mixer's 0..128 scale.
class Mixer {
public:
	static constexpr int MAX_VOLUME = 128;

	virtual ~Mixer() = default;

	// 0 on success, the mixer's negative code on failure (GetError tells why).
	virtual int OpenAudio(int frequency, uint16_t format, int channels, int chunkSize) = 0;
	virtual void CloseAudio() = 0;
	virtual std::string GetError() = 0;
	// Returns the number of channels now allocated.
	virtual int AllocateChannels(int count) = 0;

	virtual int LoadSample(const std::string& path) = 0; // 0 when it cannot load
	virtual void FreeSample(int sample) = 0;
	virtual bool IsChannelPlaying(int channel) = 0;
	// loops: 0 plays once, -1 forever. False when the channel could not start.
	virtual bool PlayChannel(int channel, int sample, int loops) = 0;
	virtual void SetChannelVolume(int channel, int volume) = 0;
	virtual void HaltChannel(int channel) = 0;
	virtual void HaltAllChannels() = 0;
	// The gain over every effects channel (not music).
	virtual void SetEffectsVolume(int volume) = 0;

	virtual int LoadMusic(const std::string& path) = 0; // 0 when it cannot load
	virtual void FreeMusic(int music) = 0;
	virtual bool PlayMusic(int music) = 0; // once
	virtual bool IsMusicPlaying() = 0;
	virtual void HaltMusic() = 0;
	virtual void SetMusicVolume(int volume) = 0;
};

// The SDL2_mixer implementation.
std::unique_ptr<Mixer> MakeSdlMixer();

} // namespace Sound
