/*
 * Screens names taken from data files and joins the accepted ones to the current path.
 */
#include "zododiv/gg_path.h"

#include "zododiv/gg_file.h"

#include <cstdio>
#include <cstring>

bool GG_IsSafeRelativeName(const char* name)
{
	if (!name) return false;
	if (name[0] == '/' || name[0] == '\\') return false;
	if (((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) && name[1] == ':') return false;
	// Components are separated by either kind of slash (names written on other systems).
	const char* component = name;
	for (const char* c = name;; ++c) {
		if (*c == '/' || *c == '\\' || *c == '\0') {
			// Only a component of exactly two dots is refused: "a/../b" fails, while "..." and
			// "a..b" pass.
			if (c - component == 2 && component[0] == '.' && component[1] == '.') return false;
			if (*c == '\0') return true;
			component = c + 1;
		}
	}
}

bool GG_BuildPath(char* buffer, size_t size, const char* name)
{
	if (size == 0) return false;
	buffer[0] = '\0';
	if (!GG_IsSafeRelativeName(name)) return false;
	char path[GG_File::MAX_PATH_LENGTH + 1];
	GG_File::getCurrentPath(path, sizeof path);
	int length = std::snprintf(buffer, size, "%s%s", path, name);
	// snprintf returns the length it needed, so a result equal to size has already lost its last
	// character. The cut path is cleared so that it cannot name a different file.
	if (length < 0 || static_cast<size_t>(length) >= size) {
		buffer[0] = '\0';
		return false;
	}
	return true;
}
