#pragma once

#include <cstdlib>
#include <string>

// A file under tests/data: from VELMORA_TEST_DATA, or beside this source file when a
// runner did not pass the environment on.
inline std::string TestDataPath(const std::string& relativePath)
{
	if (const char* dir = std::getenv("VELMORA_TEST_DATA"); dir && *dir) return std::string(dir) + "/" + relativePath;
	std::string here = __FILE__;
	here.erase(here.find_last_of('/') + 1);
	return here + "../data/" + relativePath;
}
