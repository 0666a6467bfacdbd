#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

// The asset generators are executables of the build; these tests run them as the data
// build does and judge the files they write with the game's own readers.
namespace GeneratorTool {

// From VELMORA_BINARY_DIR, or beside the test executable's directory in the build tree
// when a runner did not pass the environment on.
inline std::string Path(const std::string& tool)
{
	std::string binary;
	if (const char* dir = std::getenv("VELMORA_BINARY_DIR"); dir && *dir) {
		binary = dir;
	} else {
		std::error_code error;
		binary = std::filesystem::read_symlink("/proc/self/exe", error).parent_path().parent_path().string();
	}
	return binary + "/tools/" + tool + "/velmora-" + tool;
}

// Runs the tool with arguments (already quoted as needed); its exit status, or -1.
inline int Run(const std::string& tool, const std::string& arguments)
{
	const std::string command = "'" + Path(tool) + "' " + arguments + " > /dev/null 2>&1";
	const int status = std::system(command.c_str());
	return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace GeneratorTool
