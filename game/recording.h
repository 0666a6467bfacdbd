#pragma once

#include "game/recorder.h"

#include <functional>
#include <string>

// The game's recorder (game/recorder.h): the run being played is recorded into the
// last-run channel, saved recordings are loaded into the file channel, and both play
// back. Recordings are the files "../Recordings/<name>.vmr" beside the data directory.
// Main thread only.
namespace Recording {

using Mode = Recorder::Mode;
using ChannelID = Recorder::ChannelID;

constexpr const char* DIRECTORY = "../Recordings";
constexpr const char* EXTENSION = ".vmr";
// Longer names would not leave room for the extension and a temporary suffix in a
// file name of 255 bytes.
constexpr size_t MAX_NAME_LENGTH = 200;

// Registers "recording_get_mode" and "recording_set_mode" (which sets the mode at
// clock(), the game loop's time) and connects the rider's recording port. The
// configuration store must be open.
void Open(int (*clock)());
void Close();
// Both channels emptied: a mountain is being loaded.
void Clear();

// The module's recorder; the functions below are its calls.
Recorder& GetRecorder();

void SetChannel(int channel);
int GetChannel();
bool ChannelHasData(int channel);
Mode GetMode();
void SetMode(int mode, int ticks);
void InsertTimestamp(int ticks);
bool IsReadyForStateData();
uint8_t* NewChunk(int type, int payloadSize);
void MoveCursor(int delta);
void GetCurrentChunkPair(int type, const uint8_t** a, const uint8_t** b, float* f);
int GetCursorTicks();
bool GetAtEnd();
void SetResumePosition(int resumeTicks, int nowTicks);
void SetScore(int score);
int GetScore();
void SetPlayerName(const char* name);
const char* GetPlayerName();
void SetRunIndex(int run);
int GetRunIndex();

// A name a recording may have: 1 to MAX_NAME_LENGTH characters, none of them a path
// separator or a control character, not starting with '.'.
bool IsPlainName(const char* name);
// "../Recordings/<name>.vmr".
std::string PathOf(const char* name);

// Reads a recording into the selected channel, complete, with the cursor at its
// start and mode STOP. A name that is not plain, a file that cannot be opened and a
// file that is not a sound recording leave the channel as it was: false, and the
// console says why.
bool Load(const char* name);
// Writes the selected channel (when it holds anything) as the current file version,
// making the directory when needed. The file is written beside its final name and
// renamed over it only when complete, so a failed save keeps an older recording of
// the same name. False, with the reason on the console, on any failure.
bool Save(const char* name);
bool RecordingExists(const char* name);
// Calls back, in name order, with the name (less ".vmr") of every recording in the
// directory that loads and was made on `mountain` (compared ignoring case).
void EnumerateRecordings(const char* mountain, const std::function<void(const char* name)>& callback);

} // namespace Recording
