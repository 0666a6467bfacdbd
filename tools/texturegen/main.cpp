// velmora-texturegen [--out DIR] [--sheet FILE.png|FILE.ppm] [NAME.psd ...]
// velmora-texturegen --list
// velmora-texturegen --check-list NAME.psd ...
//
// Paints the game's textures from seeds and writes them as Photoshop files into DIR
// (the current directory by default): the named ones, or all without names. The
// output is the same, byte for byte, on every run. --sheet writes a contact sheet of
// every texture instead (as well, with --out or names). --check-list fails unless the
// names are exactly all textures, so the build can prove it declares every file.

#include "core/binaryreader.h"
#include "core/error.h"
#include "tools/texturegen/sheet.h"
#include "tools/texturegen/textures.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

int Fail(const std::string& message)
{
	std::fprintf(stderr, "velmora-texturegen: %s\n", message.c_str());
	return 1;
}

int CheckList(const std::vector<std::string>& names)
{
	std::set<std::string> given(names.begin(), names.end()), known;
	for (const Textures::Recipe& s : Textures::All()) known.insert(s.name);
	int missing = 0;
	for (const std::string& name : known) {
		if (!given.count(name)) {
			std::fprintf(stderr, "velmora-texturegen: %s is made but not listed\n", name.c_str());
			missing++;
		}
	}
	for (const std::string& name : given) {
		if (!known.count(name)) {
			std::fprintf(stderr, "velmora-texturegen: %s is listed but not made\n", name.c_str());
			missing++;
		}
	}
	return missing ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
	std::string outDir = ".", sheetPath;
	std::vector<std::string> names;
	bool checkList = false, outGiven = false;
	for (int i = 1; i < argc; i++) {
		const std::string arg = argv[i];
		if ((arg == "--out" || arg == "--sheet") && i + 1 < argc) {
			outGiven = outGiven || arg == "--out";
			(arg == "--out" ? outDir : sheetPath) = argv[++i];
		} else if (arg == "--list") {
			for (const Textures::Recipe& s : Textures::All()) std::printf("%s\n", s.name);
			return 0;
		} else if (arg == "--check-list") {
			checkList = true;
		} else if (!arg.empty() && arg[0] == '-') {
			return Fail("usage: velmora-texturegen [--out DIR] [--sheet FILE.png|FILE.ppm] [NAME.psd ...]");
		} else {
			names.push_back(arg);
		}
	}
	if (checkList) return CheckList(names);

	std::vector<const Textures::Recipe*> wanted;
	if (names.empty() && (sheetPath.empty() || outGiven)) {
		for (const Textures::Recipe& s : Textures::All()) wanted.push_back(&s);
	}
	for (const std::string& name : names) {
		const Textures::Recipe* recipe = Textures::Find(name);
		if (!recipe) return Fail("no texture named " + name + " (--list shows them)");
		wanted.push_back(recipe);
	}
	try {
		std::error_code ignored;
		if (!wanted.empty()) std::filesystem::create_directories(outDir, ignored);
		for (const Textures::Recipe* recipe : wanted) {
			const auto image = Textures::Make(*recipe);
			WriteFileAtomically(outDir + "/" + recipe->name, Textures::Encode(*recipe, *image));
		}
		if (!sheetPath.empty()) {
			std::vector<std::unique_ptr<bitmap32>> images;
			std::vector<Sheet::Entry> entries;
			for (const Textures::Recipe& s : Textures::All()) {
				images.push_back(Textures::Make(s));
				entries.push_back({&s, images.back().get()});
				std::printf("cell %zu: %s\n", entries.size() - 1, s.name);
			}
			Sheet::Write(sheetPath, *Sheet::Compose(entries));
		}
	} catch (const Error& e) {
		return Fail(e.GetMessage());
	}
	return 0;
}
