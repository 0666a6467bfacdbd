// velmora-modelgen [--out DIR] [NAME ...]
// velmora-modelgen --list
// velmora-modelgen --check-list NAME ...
// velmora-modelgen --turntable NAME OUT.png|OUT.ppm
//
// Models the rider figure, the buildings, the lift, the run markers and the tree
// stamps, and writes their meshes, level-of-detail files and Photoshop textures into
// DIR (the current directory by default): the named files, or all without names.
// The output is the same, byte for byte, on every run. --check-list fails unless the
// names are exactly all files made, so the build can prove it declares every one.
// --turntable draws one model from all round into a picture instead.

#include "core/binaryreader.h"
#include "core/error.h"
#include "tools/modelgen/assets.h"
#include "tools/modelgen/turntable.h"
#include "tools/texturegen/sheet.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

int Fail(const std::string& message)
{
	std::fprintf(stderr, "velmora-modelgen: %s\n", message.c_str());
	return 1;
}

int CheckList(const ModelGen::Assets& assets, const std::vector<std::string>& names)
{
	const std::vector<std::string> made = assets.Names();
	const std::set<std::string> given(names.begin(), names.end()), known(made.begin(), made.end());
	int wrong = 0;
	for (const std::string& name : known) {
		if (!given.count(name)) {
			std::fprintf(stderr, "velmora-modelgen: %s is made but not listed\n", name.c_str());
			wrong++;
		}
	}
	for (const std::string& name : given) {
		if (!known.count(name)) {
			std::fprintf(stderr, "velmora-modelgen: %s is listed but not made\n", name.c_str());
			wrong++;
		}
	}
	return wrong ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
	std::string outDir = ".", turntableName, turntablePath;
	std::vector<std::string> names;
	bool list = false, checkList = false;
	for (int i = 1; i < argc; i++) {
		const std::string arg = argv[i];
		if (arg == "--out" && i + 1 < argc) {
			outDir = argv[++i];
		} else if (arg == "--turntable" && i + 2 < argc) {
			turntableName = argv[++i];
			turntablePath = argv[++i];
		} else if (arg == "--list") {
			list = true;
		} else if (arg == "--check-list") {
			checkList = true;
		} else if (!arg.empty() && arg[0] == '-') {
			return Fail("usage: velmora-modelgen [--out DIR] [NAME ...] | --list | --check-list NAME ... | "
						"--turntable NAME OUT.png");
		} else {
			names.push_back(arg);
		}
	}
	try {
		const ModelGen::Assets assets = ModelGen::MakeAll();
		if (list) {
			for (const std::string& name : assets.Names()) std::printf("%s\n", name.c_str());
			return 0;
		}
		if (checkList) return CheckList(assets, names);
		if (!turntablePath.empty()) {
			Sheet::Write(turntablePath, *ModelGen::Turntable::Render(assets, turntableName));
			return 0;
		}
		if (names.empty()) names = assets.Names();
		for (const std::string& name : names) {
			if (!assets.Has(name)) return Fail("no file named " + name + " (--list shows them)");
		}
		for (const std::string& name : names) {
			const std::filesystem::path path = std::filesystem::path(outDir) / name;
			std::filesystem::create_directories(path.parent_path());
			WriteFileAtomically(path.string(), assets.Encode(name));
		}
	} catch (const Error& e) {
		return Fail(e.GetMessage());
	} catch (const std::filesystem::filesystem_error& e) {
		return Fail(e.what());
	}
	return 0;
}
