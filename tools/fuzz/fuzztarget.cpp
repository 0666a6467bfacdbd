// One libFuzzer target for each kind of file in velmora-check's table, all in one
// executable: the kind is what follows "velmora-fuzz-" in the name it is run by
// (tools/fuzz/run makes a link for each), or VELMORA_FUZZ_KIND. Each input is written
// to a file of that kind in a directory of the process's own and read by the kind's
// checker, exactly as velmora-check reads a file. A reader may refuse any input with
// Error; anything else it throws, and every sanitizer report, is a finding.
#include "checkers.h"

#include "core/error.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* PREFIX = "velmora-fuzz-";

const Checker* Target = nullptr;
std::string Directory;
std::string InputPath;

void RemoveDirectory()
{
	std::error_code ignored;
	if (!Directory.empty()) std::filesystem::remove_all(Directory, ignored);
}

[[noreturn]] void Usage(const std::string& kind)
{
	std::fprintf(stderr, "velmora-fuzz: no kind '%s'; run it as velmora-fuzz-KIND or with VELMORA_FUZZ_KIND=KIND. Kinds:",
		kind.c_str());
	for (const Checker& checker : CHECKERS) std::fprintf(stderr, " %s", checker.extension);
	std::fprintf(stderr, "\n");
	std::exit(2);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
	std::string kind;
	if (const char* given = std::getenv("VELMORA_FUZZ_KIND")) {
		kind = given;
	} else if (*argc > 0) {
		const std::string name = std::filesystem::path((*argv)[0]).filename().string();
		if (name.rfind(PREFIX, 0) == 0) kind = name.substr(std::string(PREFIX).size());
	}
	for (const Checker& checker : CHECKERS)
		if (kind == checker.extension) Target = &checker;
	if (!Target) Usage(kind);

	// Memory is the fastest place for a file written on every run; the working
	// directory moves there too, so the logs readers write stay out of the way.
	std::error_code error;
	const bool shm = std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0;
	std::string pattern = (shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) /
		"velmora-fuzz-XXXXXX";
	if (!::mkdtemp(pattern.data()) || ::chdir(pattern.c_str()) != 0) {
		std::perror("velmora-fuzz: no directory of its own");
		std::exit(2);
	}
	Directory = pattern;
	std::atexit(RemoveDirectory);
	InputPath = Directory + "/input." + Target->extension;
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	FILE* file = std::fopen(InputPath.c_str(), "wb");
	if (!file || (size && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
		std::perror(InputPath.c_str());
		std::abort();
	}
	try {
		Target->summarize(InputPath);
	} catch (const Error&) {
		// A refusal with the reader's message: what a reader should answer.
	}
	return 0;
}
