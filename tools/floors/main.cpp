// velmora-floors ROOT: lists every include of the source tree at ROOT that runs up
// the floors (tools/floors/floortable.h); exits 1 when there is one.
#include "floortable.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
	if (argc != 2) {
		std::fprintf(stderr, "usage: velmora-floors SOURCE_ROOT\n");
		return 2;
	}
	try {
		const auto violations = FloorTable::FindViolations(argv[1]);
		for (const auto& v : violations) std::printf("%s\n", FloorTable::Describe(v).c_str());
		if (!violations.empty()) {
			std::printf("%zu include(s) against the floors\n", violations.size());
			return 1;
		}
		std::printf("every include runs down the floors\n");
		return 0;
	} catch (const std::exception& e) {
		std::fprintf(stderr, "velmora-floors: %s\n", e.what());
		return 2;
	}
}
