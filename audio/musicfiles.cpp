/*
 * Scans the music directory and remembers the sorted names, so that a place in the list can serve
 * as a track number. Both list queries go through ScanOnce, which scans again only when nothing is
 * remembered or the directory differs. The remembered state has no lock, so calls from several
 * threads must not overlap.
 */
#include "audio/musicfiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace MusicFiles {

namespace {

std::string ScannedDirectory;
bool Scanned = false;
std::vector<std::string> Files;

bool ContainsAfterStart(const std::string& name, const char* pattern)
{
	// The match need not end the name: "a.mp3.bak" counts too.
	const size_t at = name.rfind(pattern);
	return at != std::string::npos && at > 0;
}

// Only regular files with content count: a directory called "x.mp3" or an empty
// placeholder file would only fail to load later.
bool IsPlayableFile(const std::string& path)
{
	// With an error code, a file that vanishes after the listing is skipped instead of throwing. A
	// link to a regular file counts, as status follows links.
	std::error_code ec;
	const std::filesystem::file_status status = std::filesystem::status(path, ec);
	if (ec || !std::filesystem::is_regular_file(status))
		return false;
	const uintmax_t size = std::filesystem::file_size(path, ec);
	return !ec && size > 0;
}

void Scan(const std::string& directory)
{
	Files.clear();
	std::vector<std::string> names;
	std::error_code ec;
	// An error ends the loop and keeps the names read so far. Even an empty result is remembered,
	// until Forget or another directory.
	for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec))
		names.push_back(it->path().filename().string());
	// Compares characters, not numbers: "track10.mp3" comes before "track2.mp3".
	std::sort(names.begin(), names.end());

	int mp3Count = 0;
	int oggCount = 0;
	for (const std::string& name : names) {
		if (!IsMusicFileName(name) || !IsPlayableFile(JoinPath(directory, name)))
			continue;
		// A name like "a.mp3.ogg" is one file and so one track.
		const bool mp3 = ContainsAfterStart(name, ".mp3");
		std::printf("Found the following %s file: %s\n", mp3 ? "mp3" : "ogg", name.c_str());
		(mp3 ? mp3Count : oggCount)++;
		Files.push_back(name);
	}
	std::printf("There are %d mp3 and %d ogg files\n", mp3Count, oggCount);
	ScannedDirectory = directory;
	Scanned = true;
}

// "../music" and "../music/" name the same directory.
void ScanOnce(const std::string& directory)
{
	if (!Scanned || JoinPath(ScannedDirectory, "") != JoinPath(directory, ""))
		Scan(directory);
}

} // namespace

bool IsMusicFileName(const std::string& name)
{
	return ContainsAfterStart(name, ".mp3") || ContainsAfterStart(name, ".ogg");
}

std::string JoinPath(const std::string& directory, const std::string& name)
{
	// Stopping at one character keeps the root: "/" and "a.ogg" give "/a.ogg", while "music//" and
	// "/a.ogg" give "music/a.ogg". An empty directory returns the name unchanged.
	size_t end = directory.size();
	while (end > 1 && directory[end - 1] == '/')
		end--;
	if (end == 0)
		return name;
	std::string path = directory.substr(0, end);
	if (path != "/")
		path += '/';
	size_t start = 0;
	while (start < name.size() && name[start] == '/')
		start++;
	return path + name.substr(start);
}

std::vector<std::string> GetMusicFiles(const std::string& directory)
{
	ScanOnce(directory);
	return Files;
}

int GetMusicCount(const std::string& directory)
{
	ScanOnce(directory);
	return static_cast<int>(Files.size());
}

std::string GenerateMusicIndex(const std::vector<std::string>& names)
{
	std::string index;
	for (size_t i = 0; i < names.size(); i++)
		index += std::to_string(i + 1) + ". " + names[i] + "\nArtist Name\nRecord Label\nWeb site\n\n";
	return index;
}

void Forget()
{
	Files.clear();
	ScannedDirectory.clear();
	Scanned = false;
}

} // namespace MusicFiles
