#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The folders of the game are floors: a file includes headers of its own floor and
// of the floors below it, never of one above, so a lower floor builds and tests
// without the higher ones. Tests, benchmarks and tools stand outside the house and
// may include any floor they link. The floors themselves, lowest first, are the
// build's list (VELMORA_FLOORS in the top-level CMakeLists.txt).
namespace FloorTable {

using Floors = std::vector<std::string>;

// Top-level folders outside the floors.
inline const std::vector<std::string> OUTSIDE = {"tests", "bench", "tools", "assets"};

// The folder's index in floors, or -1 for a folder that is not a floor.
int FloorOf(const Floors& floors, const std::string& folder);

struct Violation {
	std::string File; // relative to the root, e.g. "render/particle.cpp"
	int Line = 0;
	std::string Included; // the quoted path, or empty for a folder that is not a floor
	std::string Reason;
};

// Every quoted #include in the floors under root that reaches a higher floor or a
// folder outside the floors, and every top-level folder with C++ sources that is
// neither a floor nor outside them (a new subsystem must be given its floor here).
// Folders whose name begins with "build" or "." and the run directory are skipped.
std::vector<Violation> FindViolations(const std::filesystem::path& root, const Floors& floors);

// "render/particle.cpp:5: includes app/gameloop.h, a higher floor (render < app)".
std::string Describe(const Violation& violation);

} // namespace FloorTable
