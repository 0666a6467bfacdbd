/*
 * Keeps the files of one directory: a file name becomes a path, and the file behind it is read
 * whole, replaced, or renamed out of the way. The directory is looked up on first use and held in
 * one string for all calls, so changing it leaves paths already handed out as they were.
 */
#include "game/playerdata.h"

#include "core/console.h"
#include "core/error.h"
#include "core/platform.h"
#include "formats/regularfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace PlayerData {

namespace {

constexpr int MAX_SET_ASIDE = 100;

std::string Directory;

} // namespace

const std::string& GetDirectory()
{
	if (Directory.empty()) Directory = Platform::PlayerDataDirectory();
	return Directory;
}

void SetDirectory(const std::string& directory)
{
	Directory = directory;
}

std::string PathOf(const std::string& fileName)
{
	return GetDirectory() + "/" + fileName;
}

std::optional<BinaryReader> ReadFile(const std::string& path, size_t maxSize)
{
	std::vector<uint8_t> bytes;
	const RegularFile::Outcome outcome = RegularFile::Read(path.c_str(), maxSize, &bytes);
	// Absence is an ordinary result and any other failure throws, so a caller cannot mistake an
	// unreadable file for a missing one.
	if (outcome.status == RegularFile::Status::MISSING) return std::nullopt;
	if (!outcome.ok()) throw Error(outcome.message.c_str());
	return BinaryReader(std::move(bytes), path);
}

void Report(const char* message)
{
	std::fprintf(stderr, "%s\n", message);
	std::string shown = message;
	const std::string prefix = GetDirectory() + "/";
	// Searches again after each erase, as a message may name several files; the prefix holds at
	// least its slash, so the loop ends.
	for (size_t at; (at = shown.find(prefix)) != std::string::npos;) shown.erase(at, prefix.size());
	Console::Log(shown.c_str());
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
	const size_t slash = path.find_last_of('/');
	if (slash != std::string::npos && slash > 0) Platform::MakeDirectories(path.substr(0, slash));
	WriteFileAtomically(path, bytes);
}

std::string SetAside(const std::string& path)
{
	for (int i = 1; i <= MAX_SET_ASIDE; i++) {
		const std::string aside = path + ".damaged" + (i == 1 ? "" : "-" + std::to_string(i));
		struct stat status;
		// A rename would silently replace an existing copy, so taken names are passed over first.
		if (stat(aside.c_str(), &status) == 0) continue;
		if (std::rename(path.c_str(), aside.c_str()) == 0) return aside;
		throw Error::Format("Can't move '%.200s' aside: %s", path.c_str(), std::strerror(errno));
	}
	throw Error::Format("Can't move '%.200s' aside: too many damaged copies", path.c_str());
}

} // namespace PlayerData
