/*
 * Builds small source trees in temporary folders and checks what FloorTable reports about their
 * includes. The floors are an ordered list of folder names, lowest first, and an include may point
 * to its own floor or a lower one. One test looks up folder indexes directly; the other two scan a
 * whole tree, and the larger of them compares finished message texts.
 */
#include "tools/floors/floortable.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The build's floors (VELMORA_FLOORS), lowest first.
const FloorTable::Floors FLOORS = {"formats", "zododiv", "core", "math", "image", "audio", "render", "terrain",
	"objects", "boarder", "game", "ui", "app"};

// Turns each violation into its message, so a test compares the file, the line number and the
// wording at once.
std::vector<std::string> Described(const std::string& root)
{
	std::vector<std::string> lines;
	for (const auto& v : FloorTable::FindViolations(root, FLOORS)) lines.push_back(FloorTable::Describe(v));
	return lines;
}

} // namespace

TEST(FloorTable, AFolderIsItsIndexInTheListAndOthersAreNoFloor)
{
	EXPECT_EQ(FloorTable::FloorOf(FLOORS, "formats"), 0);
	EXPECT_EQ(FloorTable::FloorOf(FLOORS, "app"), 12);
	EXPECT_EQ(FloorTable::FloorOf(FLOORS, "tests"), -1);
	EXPECT_EQ(FloorTable::FloorOf(FLOORS, "App"), -1); // names are exact
}

// A small tree with one include of every kind: each fault is named with its file and
// line, and nothing that keeps to the floors is.
TEST(FloorTable, EveryIncludeAgainstTheFloorsIsNamedWithItsFileAndLine)
{
	const TempDir tree;
	tree.Write("core/error.h", "#pragma once\n");
	tree.Write("core/config.cpp", "#include \"core/config.h\"\n\n#include \"core/error.h\"\n#include \"app/input.h\"\n");
	// Neither line counts, though both name a higher floor: one is commented out, the other uses
	// angle brackets.
	tree.Write("core/config.h", "// #include \"app/loop.h\" in a comment is no include\n#include <app/system.h>\n");
	// The top floor may include all the others, and a name without a folder belongs to no floor.
	tree.Write("app/input.h", "#pragma once\n#include \"core/error.h\"\n#include \"game/game.h\"\n#include \"local.h\"\n");
	// Blanks around the # must not hide an include.
	tree.Write("game/game.h", "#pragma once\n  #  include \"app/input.h\"\n");
	tree.Write("zododiv/gg_psd.cpp", "#include \"formats/psd.h\"\n#include \"core/error.h\"\n");
	tree.Write("render/sky.cpp", "#include \"tests/support/tempdir.h\"\n");
	tree.Write("render/deep/part.cpp", "#include \"objects/model.h\"\n");
	// Code in tests, bench and tools stands outside the floors and may include from them.
	tree.Write("tests/app/input_test.cpp", "#include \"app/input.h\"\n");
	tree.Write("bench/b.cpp", "#include \"app/input.h\"\n");
	tree.Write("tools/t/main.cpp", "#include \"app/input.h\"\n");
	// An unlisted folder with sources is reported once, without a line number.
	tree.Write("capture/capture.cpp", "#include \"core/error.h\"\n");
	tree.Write("docs/readme.md", "not C++\n");
	// Sources under build and .git are left out of the scan.
	tree.Write("build/asan/generated.h", "#include \"app/input.h\"\n");
	tree.Write(".git/hook.h", "#include \"app/input.h\"\n");

	const std::vector<std::string> expected = {
		"capture/: holds C++ sources but is not a floor: add it to VELMORA_FLOORS in CMakeLists.txt",
		"core/config.cpp:4: includes app/input.h, a higher floor (core < app)",
		"game/game.h:2: includes app/input.h, a higher floor (game < app)",
		"render/deep/part.cpp:1: includes objects/model.h, a higher floor (render < objects)",
		"render/sky.cpp:1: includes tests/support/tempdir.h, a folder outside the floors (tests)",
		"zododiv/gg_psd.cpp:2: includes core/error.h, a higher floor (zododiv < core)",
	};
	std::vector<std::string> found = Described(tree.Path());
	// Sorting frees the comparison from the order of the scan; the expected list must therefore be
	// kept sorted too.
	std::sort(found.begin(), found.end());
	EXPECT_EQ(found, expected);
}

TEST(FloorTable, ATreeThatKeepsToTheFloorsHasNoViolation)
{
	const TempDir tree;
	tree.Write("formats/psd.h", "#pragma once\n");
	tree.Write("zododiv/gg_psd.cpp", "#include \"formats/psd.h\"\n");
	tree.Write("app/main.cpp", "#include \"zododiv/zododiv.h\"\n#include \"core/error.h\"\n#include \"app/loop.h\"\n");
	EXPECT_TRUE(FloorTable::FindViolations(tree.Path(), FLOORS).empty());
}
