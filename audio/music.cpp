/*
 * Keeps a shuffled play order over the sound module's numbered tracks and turns update steps, keys
 * and script calls into track starts, volume changes and caption timing. Open resets the shared
 * state, and GetDiscInfo fills it whenever tracks are found. Sequence holds track indices from 0,
 * while the sound module numbers tracks from 1. Captions is indexed by track, not by position in
 * the sequence.
 */
#include "audio/music.h"

#include <algorithm>
#include <climits>
#include <random>
#include <sstream>

#include "audio/musicfiles.h"
#include "audio/sound.h"
#include "core/config.h"
#include "core/scripthost.h"
#include "core/utility.h"
#include "formats/regularfile.h"

namespace Music {

namespace {

bool Opened = false;
int TrackCount = 0;
std::vector<int> Sequence;
int CurrentPosition = 0;
std::vector<MusicCaption::Caption> Captions;
int CaptionTimer = 0;
// CD_NONE makes CheckTrackPlayer and CDCheckEntry read the track list again; the periodic check
// then replaces it with the player's mode.
int CachedMode = Sound::CD_NONE;
int LastChecked = 0;
int TimeLastPlayed = 0;
MusicFader Fader;
std::string IndexFile;
std::mt19937 Random;
// A caption line for every track, with room to spare.
constexpr uint64_t MAX_INDEX_FILE_BYTES = 1 << 20;

// Gives 0..n - 1; n must be at least 1, or the distribution's range is invalid.
int RandomInt(int n)
{
	return std::uniform_int_distribution<int>(0, n - 1)(Random);
}

void Shuffle()
{
	Sequence.resize(static_cast<size_t>(TrackCount));
	for (int i = 0; i < TrackCount; i++)
		Sequence[static_cast<size_t>(i)] = i;
	// Swapping entries of the identity order keeps Sequence a permutation, so each track appears
	// exactly once.
	for (int i = 0; i < 2 * TrackCount; i++)
		std::swap(Sequence[static_cast<size_t>(RandomInt(TrackCount))], Sequence[static_cast<size_t>(RandomInt(TrackCount))]);
}

void ReadCaptions()
{
	if (!IndexFile.empty()) {
		// Only a regular file of index size: "/tmp" is anyone's to put a FIFO in.
		std::vector<uint8_t> bytes;
		RegularFile::Read(IndexFile.c_str(), MAX_INDEX_FILE_BYTES, &bytes); // unreadable: all empty
		std::istringstream in(std::string(bytes.begin(), bytes.end()));
		Captions = MusicCaption::Parse(in, TrackCount);
		return;
	}
	// The generated index follows the same sorted file list that the sound module numbers, so
	// caption i belongs to track i.
	std::istringstream in(MusicFiles::GenerateMusicIndex(MusicFiles::GetMusicFiles(Sound::GetMusicDirectory())));
	Captions = MusicCaption::Parse(in, TrackCount);
}

void PlayAt(int position)
{
	// Wraps both ways. % keeps the sign of a negative position, so the count is added back: with 5
	// tracks, -1 gives (-1 + 5) % 5 = 4. TrackCount must not be 0 here.
	CurrentPosition = (position % TrackCount + TrackCount) % TrackCount;
	Sound::PlayCDTrack(Sequence[static_cast<size_t>(CurrentPosition)] + 1);
	CaptionTimer = MusicCaption::SHOW_TIME;
}

void StepFader(int deltaTicks)
{
	// Step also returns true on the step that ends a fade, so the end level reaches the mixer as
	// well.
	if (Fader.Step(deltaTicks))
		Sound::SetMusicVolume(Fader.GetLevel());
}

// The track player is asked at most once a second: whether tracks appeared, whether
// the current one still plays, and after a second of silence the next one starts
// (which also steps past a file that cannot play).
void CheckTrackPlayer(int ticks)
{
	if (ticks - LastChecked <= CHECK_INTERVAL)
		return;
	LastChecked = ticks;
	if (CachedMode == Sound::CD_NONE) {
		if (Sound::GetCDTrackCount() > 0)
			GetDiscInfo();
		if (TrackCount == 0)
			return;
	}
	CachedMode = Sound::GetCDMode();
	if (CachedMode == Sound::CD_PLAYING)
		TimeLastPlayed = ticks;
	// Both intervals are equal, so one silent look is enough: last seen playing at 5000 and silent
	// at 6001 gives 1001 > 1000. While faded out, silence is left alone.
	if (CachedMode != Sound::CD_NONE && Fader.GetState() != MusicFader::OUT && ticks - TimeLastPlayed > CHECK_INTERVAL)
		PlayNext();
}

void HandleButtons(const Input::StepEvents& events)
{
	if (TrackCount == 0)
		return;
	if (events.WentDown(Input::F3))
		PlayAt(CurrentPosition - 1);
	if (events.WentDown(Input::F4))
		PlayAt(CurrentPosition + 1);
	if (events.WentDown(Input::F2))
		CaptionTimer = MusicCaption::SHOW_TIME;
}

int PlayNext_lua(lua_State*)
{
	PlayNext();
	return 0;
}

} // namespace

Settings ReadSettings()
{
	Settings settings;
	settings.Enabled = Config::GetBool("Music");
	settings.UpLevel = Sound::PercentToLevel(Config::GetFloat("CDAudioVolume"));
	if (const char* index = Config::Get("TestCDAIndex"))
		settings.IndexFile = index;
	settings.Seed = static_cast<uint32_t>(Utility::RandomInt(INT_MAX));
	return settings;
}

void Open()
{
	Open(ReadSettings());
}

void Open(const Settings& settings)
{
	Close();
	TrackCount = 0;
	Sequence.clear();
	Captions.clear();
	CurrentPosition = 0;
	CaptionTimer = 0;
	CachedMode = Sound::CD_NONE;
	LastChecked = 0;
	TimeLastPlayed = 0;
	// A fresh fader is in state OUT, so CheckTrackPlayer starts no track until FadeUp or FadeDown
	// is called.
	Fader = MusicFader();
	if (!settings.Enabled)
		return;
	Fader.SetLevels(settings.UpLevel);
	IndexFile = settings.IndexFile;
	Random.seed(settings.Seed);
	if (Script::State() != nullptr)
		Script::Register("music_play_next", PlayNext_lua);
	Opened = true;
	GetDiscInfo();
}

// Clears only the flag; the track lists stay until the next Open, and a playing track is not
// stopped here.
void Close()
{
	Opened = false;
}

bool IsOpen()
{
	return Opened;
}

void GetDiscInfo()
{
	// With 40 files, only the first 30 in the sound module's order take part.
	TrackCount = std::min(Sound::GetCDTrackCount(), MAX_TRACKS);
	if (TrackCount <= 0) {
		TrackCount = 0;
		Sequence.clear();
		Captions.clear();
		CachedMode = Sound::CD_NONE;
		return;
	}
	Shuffle();
	// Keeps the position inside a list that may have become shorter: position 7 with 5 tracks
	// becomes 4.
	CurrentPosition = std::min(CurrentPosition, TrackCount - 1);
	ReadCaptions();
}

void PlayNext()
{
	// Scripts can call this at any time, and PlayAt would divide by zero without tracks.
	if (Opened && TrackCount > 0)
		PlayAt(CurrentPosition + 1);
}

void FadeUp() { Fader.FadeUp(); }
void FadeDown() { Fader.FadeDown(); }
void FadeOut() { Fader.FadeOut(); }
void SetMaxVolume(unsigned char level) { Fader.SetMaxVolume(level); }

void CDCheckEntry()
{
	if (Opened && CachedMode == Sound::CD_NONE && Sound::GetCDTrackCount() > 0)
		GetDiscInfo();
}

void CDNotify()
{
	if (CachedMode == Sound::CD_PLAYING)
		CachedMode = Sound::GetCDMode();
}

void Update(const UpdateState& state)
{
	if (!Opened)
		return;
	StepFader(state.DeltaTicks);
	// Counted down before the track check and the keys, so a caption started in this step keeps
	// its full SHOW_TIME.
	CaptionTimer = std::max(0, CaptionTimer - state.DeltaTicks);
	CheckTrackPlayer(state.Ticks);
	HandleButtons(state.Events);
}

int GetTrackCount() { return TrackCount; }
const std::vector<int>& GetSequence() { return Sequence; }
int GetCurrentPosition() { return CurrentPosition; }
int GetCaptionTimer() { return CaptionTimer; }
const MusicFader& GetFader() { return Fader; }

const MusicCaption::Caption* GetCurrentCaption()
{
	if (TrackCount == 0)
		return nullptr;
	const size_t track = static_cast<size_t>(Sequence[static_cast<size_t>(CurrentPosition)]);
	return track < Captions.size() ? &Captions[track] : nullptr;
}

// The Text pointers in out refer to strings inside Captions, so use the lines before Open or
// GetDiscInfo replaces them.
bool GetCaptionLines(int fontHeight, MusicCaption::Line out[MusicCaption::LINE_COUNT])
{
	const MusicCaption::Caption* caption = GetCurrentCaption();
	if (!Opened || caption == nullptr || CaptionTimer <= 0)
		return false;
	MusicCaption::Layout(*caption, MusicCaption::Alpha(CaptionTimer), fontHeight, out);
	return true;
}

} // namespace Music
