/*
 * Picks the checker for a file from the end of its name, ignoring case and directory.
 */
#include "checkers.h"

#include <cctype>

const Checker* FindChecker(const std::string& path)
{
	const size_t slash = path.find_last_of('/');
	std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
	// The cast matters for non-ASCII bytes: tolower is undefined for the negative values a plain
	// char can give.
	for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
	const Checker* found = nullptr;
	for (const Checker& checker : CHECKERS) {
		// The dot belongs to the ending, so "x.psd" matches but "xpsd" does not.
		const std::string ending = std::string(".") + checker.extension;
		if (name.size() < ending.size() || name.compare(name.size() - ending.size(), ending.size(), ending) != 0) continue;
		if (!found || std::string(checker.extension).size() > std::string(found->extension).size()) found = &checker;
	}
	return found;
}
