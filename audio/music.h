#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/musiccaption.h"
#include "audio/musicfader.h"
#include "core/updatestate.h"


// Background music over the sound module's track player: the tracks play in a
// shuffled order, the next one starts when one ends, the level fades as the UI
// moves between play and menus, and a caption names each track as it starts. The
// player skips tracks with F3 (previous) and F4 (next); F2 shows the caption again.
namespace Music {

constexpr int MAX_TRACKS = 30;
constexpr int CHECK_INTERVAL = 1000; // ms between looks at the track player

struct Settings {
	bool Enabled = true;
	int UpLevel = 178; // 0..255
	// A caption file to read instead of the index made from the music files ("" none).
	std::string IndexFile;
	uint32_t Seed = 0; // of the shuffle
};

// "Music", "CDAudioVolume" and "TestCDAIndex" from the configuration, and a fresh
// seed so each game shuffles differently.
Settings ReadSettings();

void Open();
void Open(const Settings& settings);
void Close();
bool IsOpen();

// Reads the track count, shuffles the tracks and reads their captions.
void GetDiscInfo();
void PlayNext();

void FadeUp();
void FadeDown();
void FadeOut();
void SetMaxVolume(unsigned char level);

void CDCheckEntry();
void CDNotify();

void Update(const UpdateState& state);
// The caption is drawn by the UI (ui/ui.h RenderMusicCaption) from GetCaptionLines.

// State for the caption renderer and for tests.
int GetTrackCount();
const std::vector<int>& GetSequence(); // track indices 0..count-1 in play order
int GetCurrentPosition(); // in the sequence
int GetCaptionTimer();
const MusicCaption::Caption* GetCurrentCaption(); // null without tracks
const MusicFader& GetFader();
// The caption lines to draw now for a font of fontHeight pixels; false when no
// caption shows.
bool GetCaptionLines(int fontHeight, MusicCaption::Line out[MusicCaption::LINE_COUNT]);

} // namespace Music
