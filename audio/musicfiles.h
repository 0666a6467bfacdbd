#pragma once

#include <string>
#include <vector>

// The list of music files (".mp3", ".ogg") in the music directory, which the sound
// module plays as numbered tracks, and the in-memory track index that gives each
// track its caption.
namespace MusicFiles {

// True when name holds ".mp3" or ".ogg" after its first character (the last
// occurrence counts), so "song.mp3" matches and ".mp3" alone does not.
bool IsMusicFileName(const std::string& name);

// Joins a directory and a file name with exactly one '/'.
std::string JoinPath(const std::string& directory, const std::string& name);

// The names (not paths) of the non-empty music files in directory, sorted by name so
// the track numbers do not depend on the file system's order. The directory is
// scanned once; later calls with the same directory return the remembered list.
// A directory that cannot be read gives an empty list.
std::vector<std::string> GetMusicFiles(const std::string& directory);
int GetMusicCount(const std::string& directory);

// The track index of the list: for each file i = 1, 2, ... five lines: "i. name",
// "Artist Name", "Record Label", "Web site" and an empty line.
std::string GenerateMusicIndex(const std::vector<std::string>& names);

// Forgets the scanned list, so the next call scans again.
void Forget();

} // namespace MusicFiles
