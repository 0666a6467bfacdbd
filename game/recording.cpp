/*
 * Connects one recorder to scripts, the rider's port and the recording files. Open hands out
 * functions that all reach that recorder, and most of the plain functions only pass their
 * arguments on to it. Load and Save move the selected channel between disk and memory, checking
 * the name before it becomes a path. An Error raised while parsing or writing stops here: Load and
 * Save turn it into console lines, and EnumerateRecordings skips the file.
 */
#include "game/recording.h"

#include "core/binaryreader.h"
#include "core/console.h"
#include "core/error.h"
#include "core/scripthost.h"
#include "core/utility.h"
#include "formats/regularfile.h"
#include "boarder/recordingport.h"
#include "game/game.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace Recording {
namespace {

// Built at program start with the addresses of functions it calls only later, so it needs neither
// the game nor the console to be set up yet.
Recorder Module({&Game::GetCurrentMountain, &Console::Log});
int (*Clock)() = nullptr;

int GetMode_lua(lua_State* L)
{
	lua_pushinteger(L, Module.GetMode());
	return 1;
}

int SetMode_lua(lua_State* L)
{
	const lua_Number mode = luaL_checknumber(L, 1);
	// The range is tested on the Lua number, before the cast, because converting a number an int
	// cannot hold is undefined. A NaN fails both tests and is ignored; 2.7 is cut to 2, and 4.5 is
	// ignored as above RECORD.
	if (mode >= 0 && mode <= int(Recorder::RECORD)) Module.SetMode(static_cast<int>(mode), Clock ? Clock() : 0);
	return 0;
}

RecordingPort::Calls PortCalls()
{
	RecordingPort::Calls calls;
	calls.IsRecording = [] { return Module.GetMode() == Recorder::RECORD; };
	calls.ShowsRecording = [] {
		const Mode mode = Module.GetMode();
		// A paused recording counts as shown, since its cursor then stands on the last recorded
		// frame and has payloads to give.
		return mode == Recorder::PLAYBACK || mode == Recorder::PLAYBACK_PAUSE || mode == Recorder::RECORD_PAUSE;
	};
	calls.IsReadyForStateData = [] { return Module.IsReadyForStateData(); };
	calls.NewChunk = [](int type, int size) { return Module.NewChunk(type, size); };
	calls.GetCurrentChunkPair = [](int type, const uint8_t** a, const uint8_t** b, float* f) {
		Module.GetCurrentChunkPair(type, a, b, f);
	};
	return calls;
}

// The whole file when it is a regular file of at most the most a recording holds;
// a FIFO, a device or a larger file is refused unread, with what it is.
RegularFile::Outcome ReadRecordingFile(const std::string& path, std::vector<uint8_t>* bytes)
{
	return RegularFile::Read(path.c_str(), RecordingFile::MAX_FILE_SIZE, bytes);
}

// A message as console lines, broken at spaces where it is longer than a line.
void LogWrapped(const std::string& message)
{
	constexpr size_t WIDTH = Console::LINE_SIZE - 1;
	size_t start = 0;
	while (message.size() - start > WIDTH) {
		// The search starts one past the last column, so a space right behind a full line counts
		// as a break. With a width of 10, "one two three" gives "one two" and "three". A word
		// longer than a line is cut at the width, which also keeps the loop moving.
		size_t end = message.rfind(' ', start + WIDTH);
		if (end == std::string::npos || end <= start) end = start + WIDTH;
		Console::Log(message.substr(start, end - start).c_str());
		start = end;
		while (start < message.size() && message[start] == ' ') start++;
	}
	if (start < message.size()) Console::Log(message.substr(start).c_str());
}

bool RefuseName(const char* name)
{
	if (IsPlainName(name)) return false;
	// Not echoed: the name may hold anything, line ends included.
	Console::Log("Recording names are plain file names (no path, no leading dot).");
	return true;
}

bool HasRecordingExtension(const std::string& file)
{
	const size_t n = std::strlen(EXTENSION);
	// Strictly longer, so a file named just ".vmr", with no name before the extension, does not
	// count.
	return file.size() > n && file.compare(file.size() - n, n, EXTENSION) == 0;
}

} // namespace

void Open(int (*clock)())
{
	// Set before the script functions are registered, so that a script call finds the clock;
	// without one SetMode_lua uses time 0.
	Clock = clock;
	Script::Register("recording_get_mode", &GetMode_lua);
	Script::Register("recording_set_mode", &SetMode_lua);
	RecordingPort::Install(PortCalls());
}

void Close()
{
	RecordingPort::Uninstall();
	Clock = nullptr;
}

void Clear() { Module.Clear(); }
Recorder& GetRecorder() { return Module; }
void SetChannel(int channel) { Module.SetChannel(channel); }
int GetChannel() { return Module.GetChannel(); }
bool ChannelHasData(int channel) { return Module.ChannelHasData(channel); }
Mode GetMode() { return Module.GetMode(); }
void SetMode(int mode, int ticks) { Module.SetMode(mode, ticks); }
void InsertTimestamp(int ticks) { Module.InsertTimestamp(ticks); }
bool IsReadyForStateData() { return Module.IsReadyForStateData(); }
uint8_t* NewChunk(int type, int payloadSize) { return Module.NewChunk(type, payloadSize); }
void MoveCursor(int delta) { Module.MoveCursor(delta); }
void GetCurrentChunkPair(int type, const uint8_t** a, const uint8_t** b, float* f) { Module.GetCurrentChunkPair(type, a, b, f); }
int GetCursorTicks() { return Module.GetCursorTicks(); }
bool GetAtEnd() { return Module.GetAtEnd(); }
void SetResumePosition(int resumeTicks, int nowTicks) { Module.SetResumePosition(resumeTicks, nowTicks); }
void SetScore(int score) { Module.SetScore(score); }
int GetScore() { return Module.GetScore(); }
void SetPlayerName(const char* name) { Module.SetPlayerName(name); }
const char* GetPlayerName() { return Module.GetPlayerName(); }
void SetRunIndex(int run) { Module.SetRunIndex(run); }
int GetRunIndex() { return Module.GetRunIndex(); }

bool IsPlainName(const char* name)
{
	// The dot rule keeps out "." and ".." as well as hidden files.
	if (!name || !*name || name[0] == '.') return false;
	const size_t length = std::strlen(name);
	if (length > MAX_NAME_LENGTH) return false;
	for (size_t i = 0; i < length; i++) {
		// Where char is signed, the bytes of a UTF-8 letter are negative and would fall below 0x20
		// without this cast.
		const unsigned char c = static_cast<unsigned char>(name[i]);
		if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
	}
	return true;
}

std::string PathOf(const char* name)
{
	// Checks nothing itself: callers here pass the name through IsPlainName first, which also
	// rules out null. The result is relative, so it depends on the working directory.
	return std::string(DIRECTORY) + "/" + name + EXTENSION;
}

bool Load(const char* name)
{
	if (RefuseName(name)) return false;
	const std::string path = PathOf(name);
	std::vector<uint8_t> bytes;
	const RegularFile::Outcome read = ReadRecordingFile(path, &bytes);
	// These two get the short message; other failures, such as a file that is too large, bring
	// their own reason.
	if (read.status == RegularFile::Status::MISSING || read.status == RegularFile::Status::NOT_OPENED) {
		LogWrapped("Can't open '" + path + "' for input.");
		return false;
	}
	if (!read.ok()) {
		LogWrapped("Recording not loaded: " + read.message);
		return false;
	}
	// Parsed into a local, so an Error leaves the recorder's channel and mode untouched.
	RecordingFile::Contents contents;
	try {
		contents = RecordingFile::Parse(bytes.data(), bytes.size(), path);
	} catch (const Error& e) {
		LogWrapped(std::string("Recording not loaded: ") + e.GetMessage());
		return false;
	}
	// A recording of these versions takes the name of the mountain loaded now, whatever Parse left
	// in the header.
	if (contents.Header.Version < 2) {
		const char* mountain = Game::GetCurrentMountain();
		contents.Header.Mountain = RecordingFile::CleanName(mountain ? mountain : "", RecordingFile::MAX_MOUNTAIN_NAME);
	}
	Module.Install(std::move(contents));
	return true;
}

bool Save(const char* name)
{
	if (RefuseName(name)) return false;
	if (Module.GetLength() == 0) {
		Console::Log("Nothing recorded to save.");
		return false;
	}
	const std::string path = PathOf(name);
	try {
		// EEXIST is the usual case. If something other than a directory has the name, the write
		// below fails and reports it.
		if (::mkdir(DIRECTORY, 0755) != 0 && errno != EEXIST) {
			throw Error::Format("Can't make the directory '%s': %s", DIRECTORY, std::strerror(errno));
		}
		const std::vector<uint8_t> bytes =
			RecordingFile::Encode(Module.GetHeader(), Module.GetStream(), Module.GetLength());
		// What is written must load again: refuse to replace a file with one that would not.
		RecordingFile::Parse(bytes.data(), bytes.size(), path);
		WriteFileAtomically(path, bytes);
	} catch (const Error& e) {
		LogWrapped("Can't open '" + path + "' for output.");
		LogWrapped(e.GetMessage());
		return false;
	}
	return true;
}

bool RecordingExists(const char* name)
{
	if (!IsPlainName(name)) return false;
	// A name taken by anything else than a file is no recording (and must not block).
	FILE* f = nullptr;
	// Only opens the file and parses nothing, so true does not promise that Load will accept it.
	if (!RegularFile::Open(PathOf(name).c_str(), RegularFile::ANY_SIZE, &f).ok()) return false;
	std::fclose(f);
	return true;
}

void EnumerateRecordings(const char* mountain, const std::function<void(const char* name)>& callback)
{
	std::error_code error;
	std::vector<std::string> names;
	// The error_code forms report failures without throwing: a missing directory gives an empty
	// list, and a failure midway ends the walk with the names found so far.
	for (std::filesystem::directory_iterator it(DIRECTORY, error), end; !error && it != end; it.increment(error)) {
		const std::string file = it->path().filename().string();
		if (!HasRecordingExtension(file)) continue;
		const std::string name = file.substr(0, file.size() - std::strlen(EXTENSION));
		if (IsPlainName(name.c_str())) names.push_back(name);
	}
	// Directory order is unspecified. This order goes by bytes, so "Zed" comes before "alps".
	std::sort(names.begin(), names.end());
	for (const std::string& name : names) {
		const std::string path = PathOf(name.c_str());
		std::vector<uint8_t> bytes;
		// The walk is over before the first callback, so a callback may change the directory; a
		// file gone by its turn fails to read and is skipped.
		if (!ReadRecordingFile(path, &bytes).ok()) continue;
		try {
			const RecordingFile::Contents contents = RecordingFile::Parse(bytes.data(), bytes.size(), path);
			if (Utility::StringCompareIgnoreCase(contents.Header.Mountain.c_str(), mountain ? mountain : "") == 0) {
				// Runs inside the try, so an Error thrown by the callback is swallowed as well and
				// the listing goes on.
				callback(name.c_str());
			}
		} catch (const Error&) {
			// Not listed: choosing it could only fail.
		}
	}
}

} // namespace Recording
