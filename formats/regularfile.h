#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Opening files from outside for reading. Only a regular file is read: a directory,
// a FIFO, a socket or a device (a link to /dev/zero included) is refused before a byte
// is read, and opening never waits for a FIFO's writer. Every caller names the most
// bytes its format can hold, and a larger file is refused before memory is taken for
// it. Nothing here throws: the outcome says what happened, in words a player can read.
namespace RegularFile {

enum class Status {
	OK,
	MISSING,     // no such file (or a directory on the way is missing)
	NOT_OPENED,  // it exists but cannot be opened (permissions, ...)
	DIRECTORY,
	NOT_REGULAR, // a FIFO, socket or device
	TOO_LARGE,
	READ_FAILED,
};

struct Outcome {
	Status status = Status::OK;
	std::string message; // empty when OK; otherwise names the file and what was wrong

	bool ok() const { return status == Status::OK; }
};

// No limit: for callers that read a stream piece by piece and check its size on their own.
constexpr uint64_t ANY_SIZE = UINT64_MAX;

// Opens path read-only as a stream ("rb"); *stream is null unless the outcome is OK.
Outcome Open(const char* path, uint64_t maxBytes, FILE** stream);
// Checks a stream opened elsewhere: a regular file with at most maxBytes from its
// current position to the end. *remaining (may be null) receives that count.
Outcome Check(FILE* stream, const char* name, uint64_t maxBytes, uint64_t* remaining = nullptr);
// Reads the whole file, at most maxBytes even when it grows while being read.
Outcome Read(const char* path, uint64_t maxBytes, std::vector<uint8_t>* bytes);
// Reads a stream from its current position to the end, at most maxBytes.
Outcome ReadStream(FILE* stream, const char* name, uint64_t maxBytes, std::vector<uint8_t>* bytes);

} // namespace RegularFile
