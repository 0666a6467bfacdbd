#pragma once

#include "core/binaryreader.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The player-data directory: player profiles ("<name>.vmp") and the local high
// scores of each mountain ("<mountain>.local-hs.txt").
namespace PlayerData {

// Platform::PlayerDataDirectory() until another directory is set; an empty text
// goes back to it.
const std::string& GetDirectory();
void SetDirectory(const std::string& directory);
std::string PathOf(const std::string& fileName);

// The whole file, or nothing when there is none. Throws Error when it exists but
// cannot be read, or is larger than maxSize (no reader of ours wants more).
std::optional<BinaryReader> ReadFile(const std::string& path, size_t maxSize);

// A problem with a file of the directory: the whole message on standard error, and
// on the console (whose lines hold 79 characters) without the directory's path.
void Report(const char* message);

// Writes a file of the directory through a temporary file and a rename (making the
// directory when it has gone); throws Error when it cannot, the old file kept.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Moves a file that could not be read out of the way ("<path>.damaged", or
// "<path>.damaged-2" and on when that exists), so a new file can take its place
// without losing it. Returns the new name; throws Error when it cannot be moved.
std::string SetAside(const std::string& path);

} // namespace PlayerData
