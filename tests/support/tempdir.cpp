/*
 * Ties a test's files and working directory to the life of an object, using mkdtemp and
 * std::filesystem. The destructors pass an error_code because an exception leaving a destructor
 * would end the program.
 */
#include "support/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

TempDir::TempDir()
{
	std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
	// mkdtemp replaces the X's in place, so pattern is the real path only after this call.
	if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
	Root = pattern;
}

TempDir::~TempDir()
{
	std::error_code ignored;
	std::filesystem::remove_all(Root, ignored);
}

std::string TempDir::Write(const std::string& relativePath, const std::string& contents) const
{
	std::filesystem::path path = std::filesystem::path(Root) / relativePath;
	std::filesystem::create_directories(path.parent_path());
	std::ofstream out(path, std::ios::binary);
	out << contents;
	return path.string();
}

std::string TempDir::Read(const std::string& path)
{
	// A file that can't be opened reads as an empty string, not as an error.
	std::ifstream in(path, std::ios::binary);
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}

std::set<std::string> TempDir::Names() const
{
	std::set<std::string> names;
	for (const auto& entry : std::filesystem::directory_iterator(Root)) names.insert(entry.path().filename().string());
	return names;
}

ScopedChdir::ScopedChdir(const std::string& directory)
{
	// Saved before the change, as the destructor has no other way to know where to return.
	Previous = std::filesystem::current_path().string();
	std::filesystem::current_path(directory);
}

ScopedChdir::~ScopedChdir()
{
	std::error_code ignored;
	std::filesystem::current_path(Previous, ignored);
}
