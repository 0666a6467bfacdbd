#include "game/playerdata.h"

#include "core/error.h"
#include "core/platform.h"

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
	struct stat status;
	if (stat(path.c_str(), &status) != 0) {
		if (errno == ENOENT) return std::nullopt;
		throw Error::Format("Can't read '%.200s': %s", path.c_str(), std::strerror(errno));
	}
	if (!S_ISREG(status.st_mode)) throw Error::Format("Can't read '%.200s': not a file", path.c_str());
	if (size_t(status.st_size) > maxSize) {
		throw Error::Format("'%.200s' is too large (%lld bytes, at most %zu)", path.c_str(), (long long)status.st_size,
			maxSize);
	}
	return BinaryReader::FromFile(path);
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
		if (stat(aside.c_str(), &status) == 0) continue;
		if (std::rename(path.c_str(), aside.c_str()) == 0) return aside;
		throw Error::Format("Can't move '%.200s' aside: %s", path.c_str(), std::strerror(errno));
	}
	throw Error::Format("Can't move '%.200s' aside: too many damaged copies", path.c_str());
}

} // namespace PlayerData
