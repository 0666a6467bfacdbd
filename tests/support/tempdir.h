#pragma once

#include <set>
#include <string>

// A fresh directory under the system's temporary directory, removed with its
// contents when the object goes out of scope.
class TempDir {
public:
	TempDir();
	~TempDir();
	TempDir(const TempDir&) = delete;
	TempDir& operator=(const TempDir&) = delete;

	const std::string& Path() const { return Root; }
	std::string operator/(const std::string& name) const { return Root + "/" + name; }

	// Writes a file (making parent directories), returns its path.
	std::string Write(const std::string& relativePath, const std::string& contents) const;
	static std::string Read(const std::string& path);
	// The names of the entries of the directory (not of its subdirectories).
	std::set<std::string> Names() const;

private:
	std::string Root;
};

// Changes the working directory for the life of the object.
class ScopedChdir {
public:
	explicit ScopedChdir(const std::string& directory);
	~ScopedChdir();

private:
	std::string Previous;
};
