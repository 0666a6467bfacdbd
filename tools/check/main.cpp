// velmora-check FILE...: loads each file with the game's own reader and prints one
// line per file. Exit status 0 when every file loads, 1 otherwise, 2 for no files.
#include "checkers.h"

#include "core/error.h"

#include <cctype>
#include <cstdio>
#include <exception>
#include <string>

namespace {

std::string LowerExtension(const std::string& path)
{
	const size_t slash = path.find_last_of('/');
	const size_t dot = path.find_last_of('.');
	if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
	std::string extension = path.substr(dot + 1);
	for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
	return extension;
}

const Checker* FindChecker(const std::string& path)
{
	const std::string extension = LowerExtension(path);
	for (const Checker& checker : CHECKERS)
		if (extension == checker.extension) return &checker;
	return nullptr;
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
