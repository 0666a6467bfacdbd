// velmora-mountain DESCRIPTION.lua OUTPUT_DIR [--overview FILE.ppm|FILE.psd] [--quiet]
// Builds a mountain from its description: OUTPUT_DIR/<name>.vmt, preload.lua and
// postload.lua. Exit status 0 when built, 1 on any fault (with a message naming the
// file and the item), 2 for a wrong command line.
#include "mountainbuild.h"

#include "core/error.h"

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char** argv)
{
	Mountain::BuildOptions options;
	int positional = 0;
	for (int i = 1; i < argc; i++) {
		if (std::strcmp(argv[i], "--overview") == 0 && i + 1 < argc) {
			options.OverviewPath = argv[++i];
		} else if (std::strcmp(argv[i], "--quiet") == 0) {
			options.Quiet = true;
		} else if (argv[i][0] == '-' && argv[i][1] == '-') {
			positional = -100;
		} else if (positional == 0) {
			options.DescriptionPath = argv[i], positional++;
		} else if (positional == 1) {
			options.OutputDirectory = argv[i], positional++;
		} else {
			positional = -100;
		}
	}
	if (positional != 2) {
		std::fprintf(stderr, "usage: velmora-mountain DESCRIPTION.lua OUTPUT_DIR [--overview FILE.ppm|FILE.psd] [--quiet]\n");
		return 2;
	}
	try {
		Mountain::BuildMountain(options);
	} catch (const Error& e) {
		std::fprintf(stderr, "velmora-mountain: %s\n", e.GetMessage());
		return 1;
	} catch (const std::exception& e) {
		std::fprintf(stderr, "velmora-mountain: %s: %s\n", options.DescriptionPath.c_str(), e.what());
		return 1;
	}
	return 0;
}
