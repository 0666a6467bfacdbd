/*
 * Checks the include rule by reading source text, without a compiler. FindViolations walks the
 * top-level folders, gives each its index in the floor list and passes its sources to CheckFile,
 * which compares that index with the one of each included folder. Results gather in one list,
 * which Describe turns into lines of text. Folders and files are sorted first, so the report does
 * not depend on directory order.
 */
#include "floortable.h"

#include <algorithm>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace FloorTable {
namespace {

bool IsSource(const fs::path& path)
{
	const std::string extension = path.extension().string();
	return extension == ".h" || extension == ".cpp" || extension == ".hpp" || extension == ".cc";
}

// Searching backwards from position 0 can match only at the start, so "build-debug" is skipped but
// "rebuild" is not.
bool IsSkipped(const std::string& folder)
{
	return folder.empty() || folder[0] == '.' || folder.rfind("build", 0) == 0 || folder == "run";
}

bool IsOutside(const std::string& folder)
{
	return std::find(OUTSIDE.begin(), OUTSIDE.end(), folder) != OUTSIDE.end();
}

std::vector<fs::path> SourcesUnder(const fs::path& directory)
{
	std::vector<fs::path> files;
	for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
		if (entry.is_regular_file() && IsSource(entry.path())) files.push_back(entry.path());
	}
	std::sort(files.begin(), files.end());
	return files;
}

// The floor indexes floors directly, so it must not be -1; FindViolations reports such folders
// itself and never passes them here.
void CheckFile(const fs::path& root, const Floors& floors, const fs::path& file, int floor, std::vector<Violation>* out)
{
	// Only quoted includes match, so system headers in angle brackets are ignored. Being static,
	// the pattern is compiled once.
	static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
	std::ifstream in(file);
	std::string text;
	int line = 0;
	const std::string relative = fs::relative(file, root).generic_string();
	while (std::getline(in, text)) {
		line++;
		std::smatch match;
		if (!std::regex_search(text, match, include)) continue;
		const std::string included = match[1];
		const size_t slash = included.find('/');
		if (slash == std::string::npos) continue; // beside the including file
		const std::string folder = included.substr(0, slash);
		const int target = FloorOf(floors, folder);
		// With floors core, render, app, a render file (1) including "app/gameloop.h" (2) is
		// reported; including core (0) or render itself passes.
		if (target > floor) {
			out->push_back({relative, line, included,
				"a higher floor (" + floors[floor] + " < " + folder + ")"});
		} else if (target < 0 && IsOutside(folder)) {
			// A folder that is neither a floor nor in OUTSIDE, such as a library's, passes
			// unreported.
			out->push_back({relative, line, included, "a folder outside the floors (" + folder + ")"});
		}
	}
}

} // namespace

int FloorOf(const Floors& floors, const std::string& folder)
{
	const auto found = std::find(floors.begin(), floors.end(), folder);
	return found == floors.end() ? -1 : int(found - floors.begin());
}

std::vector<Violation> FindViolations(const fs::path& root, const Floors& floors)
{
	std::vector<fs::path> folders;
	for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
		if (entry.is_directory()) folders.push_back(entry.path());
	}
	std::sort(folders.begin(), folders.end());

	std::vector<Violation> violations;
	for (const fs::path& directory : folders) {
		const std::string folder = directory.filename().string();
		if (IsSkipped(folder) || IsOutside(folder)) continue;
		const std::vector<fs::path> files = SourcesUnder(directory);
		const int floor = FloorOf(floors, folder);
		if (floor < 0) {
			// A folder without C++ sources needs no floor.
			if (!files.empty()) {
				violations.push_back({folder + "/", 0, "",
					"holds C++ sources but is not a floor: add it to VELMORA_FLOORS in CMakeLists.txt"});
			}
			continue;
		}
		for (const fs::path& file : files) CheckFile(root, floors, file, floor, &violations);
	}
	return violations;
}

std::string Describe(const Violation& v)
{
	// An empty Included marks a report about a whole folder, which has no line to show.
	if (v.Included.empty()) return v.File + ": " + v.Reason;
	return v.File + ":" + std::to_string(v.Line) + ": includes " + v.Included + ", " + v.Reason;
}

} // namespace FloorTable
