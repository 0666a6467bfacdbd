/*
 * Finds the player's data directory and creates directory paths one level at a time.
 */
#include "core/platform.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

std::string PlayerDataDirectory()
{
	std::string home;
	if (const char* h = std::getenv("HOME"); h && *h) home = h;
	else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) home = pw->pw_dir;
	if (home.empty()) return "../PlayerData";
	return home + "/Documents/Velmora/PlayerData";
}

bool MakeDirectories(const std::string& path)
{
	for (size_t i = 1; i <= path.size(); i++) {
		// A level ends before a '/' or at the end: "/a/b" makes "/a", then "/a/b".
		if (i < path.size() && path[i] != '/') continue;
		std::string level = path.substr(0, i);
		if (mkdir(level.c_str(), 0755) != 0 && errno != EEXIST) return false;
	}
	// EEXIST also arises for a plain file, so the result is checked.
	struct stat status;
	return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace Platform
