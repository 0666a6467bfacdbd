// velmora-check FILE...: loads each file with the game's own reader and prints one
// line per file. Exit status 0 when every file loads, 1 otherwise, 2 for no files.
#include "checkers.h"

#include "core/error.h"

#include <cctype>
#include <cstdio>
#include <exception>
#include <string>

namespace {

std::string LowerFileName(const std::string& path)
{
	const size_t slash = path.find_last_of('/');
	std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
	for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
	return name;
}

// The checker whose extension ends the name after a dot ("x.local-hs.txt" is a
// high-score file, "x.txt" nothing), the longest such when several do.
const Checker* FindChecker(const std::string& path)
{
	const std::string name = LowerFileName(path);
	const Checker* found = nullptr;
	for (const Checker& checker : CHECKERS) {
		const std::string ending = std::string(".") + checker.extension;
		if (name.size() < ending.size() || name.compare(name.size() - ending.size(), ending.size(), ending) != 0) continue;
		if (!found || std::string(checker.extension).size() > std::string(found->extension).size()) found = &checker;
	}
	return found;
}

} // namespace

int main(int argc, char** argv)
{
	if (argc < 2) {
		std::fprintf(stderr, "usage: velmora-check FILE...\nknown kinds:");
		for (const Checker& checker : CHECKERS) std::fprintf(stderr, " .%s", checker.extension);
		std::fprintf(stderr, "\n");
		return 2;
	}
	int failures = 0;
	for (int i = 1; i < argc; i++) {
		const std::string path = argv[i];
		const Checker* checker = FindChecker(path);
		if (!checker) {
			std::fprintf(stderr, "%s: no checker for this kind of file\n", path.c_str());
			failures++;
			continue;
		}
		try {
			std::printf("%s: %s\n", path.c_str(), checker->summarize(path).c_str());
		} catch (const Error& e) {
			std::fprintf(stderr, "%s: %s\n", path.c_str(), e.GetMessage());
			failures++;
		} catch (const std::exception& e) {
			std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
			failures++;
		}
	}
	return failures ? 1 : 0;
}
