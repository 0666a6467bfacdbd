// velmora-floors ROOT FLOOR...: lists every include of the source tree at ROOT that
// runs up the floors (given lowest first); exits 1 when there is one.
#include "floortable.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
	if (argc < 3) {
		std::fprintf(stderr, "usage: velmora-floors SOURCE_ROOT FLOOR... (lowest first)\n");
		return 2;
	}
	try {
		const FloorTable::Floors floors(argv + 2, argv + argc);
		const auto violations = FloorTable::FindViolations(argv[1], floors);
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
