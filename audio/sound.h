#pragma once

#include <memory>
#include <string>

#include "audio/soundmixer.h"

// Sound effects on mixer channels, with a cache of loaded samples, and the track
// player (the "CD" functions) that plays the files of the music directory as
// numbered tracks. When audio is off ("Sound" = 0) or the device cannot open, every
// operation returns 0 or does nothing and the game runs silently.
namespace Sound {

struct Controls {
	float Volume = 1; // 0 to 1
	bool Loop = false; // play until released
};

// Enough for the effects of four riders, each with three drag loops running.
constexpr int CHANNEL_COUNT = 32;
constexpr int FREQUENCY = 44100;
constexpr uint16_t FORMAT = 0x8010; // signed 16-bit, most significant byte first
constexpr int OUTPUT_CHANNELS = 2;
constexpr int CHUNK_SIZE = 1024;

// Track-player states.
enum CDMode { CD_NONE = 0, CD_PAUSED = 1, CD_PLAYING = 2, CD_STOPPED = 3 };

struct Settings {
	bool Enabled = true;
	int MasterLevel = 255;  // 0..255
	int EffectsLevel = 255; // 0..255
	std::string MusicDirectory = "../music";
};

// "Sound", "MasterVolume" and "SFXVolume" (0..100, when present) from the
// configuration.
Settings ReadSettings();
// Percent 0..100 to the level 0..255 of the volume setters, truncated and clamped.
int PercentToLevel(float percent);

// Opens the SDL2_mixer device with the configured settings.
void Open();
// Opens through the given mixer (tests hand in a fake one).
void Open(const Settings& settings, std::unique_ptr<Mixer> mixer);
void Close();
bool IsOpen();

// Returns a handle (channel + 1), or 0 when closed, the file cannot load or no
// channel is free. A file that failed to load is remembered and not tried again.
int Play(const char* fileName, const Controls& controls);
// Sets the volume of a playing sound; the loop flag is ignored.
void Adjust(int handle, const Controls& controls);
void Release(int handle);
// 1 while the sound of the handle plays, else 0.
int GetStatus(int handle);

// Volume 0..1 to the mixer's scale: below 0.001 silent, else (e^v - 1) x 73.911
// truncated, so 1 gives 127; capped at the mixer's maximum.
int MixerVolume(float volume);

// Levels 0..255. The master level scales both effects and music.
void SetMasterVolume(int level);
void SetSFXVolume(int level);
void SetMusicVolume(int level);

// Track player over the music directory; track numbers are 1-based.
int GetCDTrackCount();
int GetCDMode(); // CD_PLAYING while music plays, CD_STOPPED otherwise, CD_NONE when closed
void PlayCDTrack(int track);
const char* GetCDDriveName();
int GetCDStatus();
// Plays file n of the music list once; n out of range plays the first file.
void PlayMusicFile(int n);
const std::string& GetMusicDirectory();

namespace cd {
void play();
void pause();
void stop();
void close();
} // namespace cd

} // namespace Sound
