#pragma once

#include "support/tempdir.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Files a reader must refuse without reading them, made in a fresh directory: a
// directory, a FIFO, a link to /dev/zero and a sparse file larger than any of our
// formats hold (5 GiB, taking no disk space). Each is named "<kind>.<extension>" so
// that readers choosing by extension take it.
class HostileFiles {
public:
	enum Kind { DIRECTORY, FIFO, DEVICE_LINK, HUGE_SPARSE };
	struct Entry {
		Kind kind;
		const char* name;     // for test traces
		const char* message;  // what the refusal must say
		std::string path;
		std::string fileName; // the path's last component
	};
	static constexpr uint64_t HUGE_BYTES = uint64_t(5) << 30;

	explicit HostileFiles(const std::string& extension);
	const std::vector<Entry>& Entries() const { return Files; }
	const TempDir& Dir() const { return Directory; }

private:
	TempDir Directory;
	std::vector<Entry> Files;
};

// While it lives, a reader blocked on the FIFO at path is released after a generous
// wait by a writer that opens and closes it: a regression then fails its test with
// a wrong answer instead of hanging the run. Nothing waits when no one blocks.
class FifoRescue {
public:
	explicit FifoRescue(std::string path);
	~FifoRescue();
	FifoRescue(const FifoRescue&) = delete;
	FifoRescue& operator=(const FifoRescue&) = delete;

private:
	std::string Path;
	std::mutex Lock;
	std::condition_variable Done;
	bool Finished = false;
	std::thread Writer;
};
