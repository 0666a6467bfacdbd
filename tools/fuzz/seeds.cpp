// velmora-fuzz-seeds OUT_DIR DATA_DIR...: the seed corpus of every fuzz target, one
// folder per kind of velmora-check's table under OUT_DIR (a kind without any seeds
// still gets its folder). Seeds are every file of the kind under the data
// directories, the sections cut from each mountain file found there, and the tables
// of damaged player files, score tables and recordings the tests keep.
// velmora-fuzz-seeds --kinds lists the kinds, one a line.
#include "checkers.h"

#include "game/mountainfile.h"
#include "game/playerfile_fixtures.h"
#include "game/recordingfixtures.h"

#include "core/error.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Larger inputs make every run slow; the small data files cover the same code.
constexpr uintmax_t MAX_SEED_BYTES = 1 << 20;

// Section files cut from a mountain, by the order of game/mountainfile.h's sections
// (null would leave a section that is no kind of its own uncut).
constexpr const char* SECTION_KINDS[MountainFile::SECTION_COUNT] = {"vhf", "vgd", "vgm", "vsm", "vob", "vrg"};

int Written = 0;

std::string SafeName(const std::string& text)
{
	std::string name;
	for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ? c : '_';
	return name.substr(0, 120);
}

void WriteSeed(const fs::path& out, const char* kind, const std::string& name, const std::vector<uint8_t>& bytes)
{
	if (bytes.size() > MAX_SEED_BYTES) return;
	std::ofstream file(out / kind / (SafeName(name) + "." + kind), std::ios::binary);
	file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
	if (!file) throw Error::Format("Can't write a seed of %s", kind);
	Written++;
}

std::vector<uint8_t> ReadWhole(const fs::path& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CutMountain(const fs::path& out, const fs::path& path)
{
	std::vector<size_t> ends;
	try {
		ends = MountainSectionEnds(path.string());
	} catch (const Error& e) {
		std::fprintf(stderr, "velmora-fuzz-seeds: %s is not cut: %s\n", path.c_str(), e.GetMessage());
		return;
	}
	const std::vector<uint8_t> bytes = ReadWhole(path);
	for (int section = 0; section < MountainFile::SECTION_COUNT && size_t(section) + 1 < ends.size(); section++) {
		if (!SECTION_KINDS[section]) continue;
		const std::vector<uint8_t> part(bytes.begin() + long(ends[size_t(section)]),
			bytes.begin() + long(ends[size_t(section) + 1]));
		WriteSeed(out, SECTION_KINDS[section], path.stem().string() + "-section", part);
	}
}

void FromDataDirectory(const fs::path& out, const fs::path& directory)
{
	std::error_code error;
	for (fs::recursive_directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
		if (!it->is_regular_file(error)) continue;
		const fs::path& path = it->path();
		if (const Checker* checker = FindChecker(path.string())) {
			if (it->file_size(error) <= MAX_SEED_BYTES) {
				WriteSeed(out, checker->extension, fs::relative(path, directory, error).string(), ReadWhole(path));
			}
			if (std::string(checker->extension) == "vmt") CutMountain(out, path);
		}
	}
}

void FromTestTables(const fs::path& out)
{
	using namespace PlayerFixtures;
	WriteSeed(out, "vmp", "version-3", File(3, {{"tujunga", 2, {500, 700, 900}}, {"testing", -1, {}}}));
	WriteSeed(out, "vmp", "version-2", File(2, {{"Testing", 1, {10, 20}}}));
	WriteSeed(out, "vmp", "version-1", File(1, {{"tujunga", 0, {}}}));
	for (const Damaged& d : DamagedPlayerFiles()) WriteSeed(out, "vmp", d.Name, d.Bytes);
	const std::string table = "1 1 1200\nAnn\n---\n\n5 1 900\nBob\n---\n\n";
	WriteSeed(out, "local-hs.txt", "two-entries", std::vector<uint8_t>(table.begin(), table.end()));
	for (const Damaged& d : DamagedHighScoreFiles()) WriteSeed(out, "local-hs.txt", d.Name, d.Bytes);

	for (int version = RecordingFile::OLDEST_VERSION; version <= RecordingFile::CURRENT_VERSION; version++) {
		WriteSeed(out, "vmr", "version-" + std::to_string(version),
			RecordingFixtures::File(version, "testing", 150, "Ann", 2, RecordingFixtures::ShortRun()));
	}
	for (const RecordingFixtures::Damaged& d : RecordingFixtures::DamagedFiles()) WriteSeed(out, "vmr", d.Name, d.File);
}

} // namespace

int main(int argc, char** argv)
{
	if (argc == 2 && std::string(argv[1]) == "--kinds") {
		for (const Checker& checker : CHECKERS) std::printf("%s\n", checker.extension);
		return 0;
	}
	if (argc < 2) {
		std::fprintf(stderr, "usage: velmora-fuzz-seeds OUT_DIR DATA_DIR... | --kinds\n");
		return 2;
	}
	try {
		const fs::path out = argv[1];
		for (const Checker& checker : CHECKERS) fs::create_directories(out / checker.extension);
		for (int i = 2; i < argc; i++) FromDataDirectory(out, argv[i]);
		FromTestTables(out);
	} catch (const std::exception& e) {
		std::fprintf(stderr, "velmora-fuzz-seeds: %s\n", e.what());
		return 1;
	} catch (const Error& e) {
		std::fprintf(stderr, "velmora-fuzz-seeds: %s\n", e.GetMessage());
		return 1;
	}
	std::printf("%d seeds in %s\n", Written, argv[1]);
	return 0;
}
