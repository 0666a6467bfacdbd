// velmora-soundgen [--out DIR] [NAME.wav ...]
// velmora-soundgen --list
// velmora-soundgen --check-list NAME.wav ...
//
// Synthesises the game's sound effects from seeds and writes them as 16-bit mono PCM
// WAV files at 44100 Hz (the rate the mixer opens at) into DIR, the current directory
// by default: the named ones, or all. The same bytes on every run. --check-list
// fails unless the names are exactly all sounds, so the build declares every file.

#include "core/binaryreader.h"
#include "core/error.h"
#include "tools/soundgen/sounds.h"
#include "tools/soundgen/wavformat.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

int Fail(const std::string& message)
{
	std::fprintf(stderr, "velmora-soundgen: %s\n", message.c_str());
	return 1;
}

int CheckList(const std::vector<std::string>& names)
{
	std::set<std::string> given(names.begin(), names.end()), known;
	for (const Sounds::Recipe& s : Sounds::All()) known.insert(s.name);
	int wrong = 0;
	for (const std::string& name : known) {
		if (!given.count(name)) {
			std::fprintf(stderr, "velmora-soundgen: %s is made but not listed\n", name.c_str());
			wrong++;
		}
	}
	for (const std::string& name : given) {
		if (!known.count(name)) {
			std::fprintf(stderr, "velmora-soundgen: %s is listed but not made\n", name.c_str());
			wrong++;
		}
	}
	return wrong ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
	std::string outDir = ".";
	std::vector<std::string> names;
	bool checkList = false;
	for (int i = 1; i < argc; i++) {
		const std::string arg = argv[i];
		if (arg == "--out" && i + 1 < argc) {
			outDir = argv[++i];
		} else if (arg == "--list") {
			for (const Sounds::Recipe& s : Sounds::All()) std::printf("%s\n", s.name);
			return 0;
		} else if (arg == "--check-list") {
			checkList = true;
		} else if (!arg.empty() && arg[0] == '-') {
			return Fail("usage: velmora-soundgen [--out DIR] [NAME.wav ...]");
		} else {
			names.push_back(arg);
		}
	}
	if (checkList) return CheckList(names);

	std::vector<const Sounds::Recipe*> wanted;
	if (names.empty()) {
		for (const Sounds::Recipe& s : Sounds::All()) wanted.push_back(&s);
	}
	for (const std::string& name : names) {
		const Sounds::Recipe* recipe = Sounds::Find(name);
		if (!recipe) return Fail("no sound named " + name + " (--list shows them)");
		wanted.push_back(recipe);
	}
	try {
		std::error_code ignored;
		std::filesystem::create_directories(outDir, ignored);
		for (const Sounds::Recipe* recipe : wanted) {
			const std::vector<int16_t> pcm = Synth::ToPcm16(recipe->make());
			WriteFileAtomically(outDir + "/" + recipe->name, Wav::Encode(pcm, 1, Synth::RATE));
		}
	} catch (const Error& e) {
		return Fail(e.GetMessage());
	}
	return 0;
}
