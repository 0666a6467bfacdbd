// velmora-check FILE...: loads each file with the game's own reader and prints one
// line per file. Exit status 0 when every file loads, 1 otherwise, 2 for no files.
#include "checkers.h"

#include "core/error.h"

#include <cstdio>
#include <exception>
#include <string>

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
