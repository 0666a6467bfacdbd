/*
 * Opens and reads files under a size limit, using POSIX calls for what the C streams cannot tell.
 * Open and Check both pass a file status to Judge, so a path and an already opened stream meet the
 * same rules and messages. ReadStream begins with Check and then counts the bytes itself; Read is
 * Open, ReadStream and the closing.
 */
#include "formats/regularfile.h"

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

// Declared separately to carry the attribute, which lets the compiler check the arguments against
// the format.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Printf(const char* format, ...)
{
	char text[600];
	va_list args;
	va_start(args, format);
	// A longer text is cut to 599 characters and still ends in a zero.
	std::vsnprintf(text, sizeof text, format, args);
	va_end(args);
	return text;
}

Outcome Refuse(Status status, std::string message)
{
	return Outcome{status, std::move(message)};
}

const char* KindOf(mode_t mode)
{
	if (S_ISFIFO(mode)) return "a FIFO";
	if (S_ISSOCK(mode)) return "a socket";
	if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
	return "of an unknown kind";
}

// What a file's status says about reading it: only a regular file of at most
// maxBytes after position passes.
Outcome Judge(const struct stat& status, const char* name, uint64_t position, uint64_t maxBytes, uint64_t* remaining)
{
	if (S_ISDIR(status.st_mode)) return Refuse(Status::DIRECTORY, Printf("'%s' is a directory, not a file", name));
	if (!S_ISREG(status.st_mode)) {
		return Refuse(Status::NOT_REGULAR, Printf("'%s' is %s, not a regular file", name, KindOf(status.st_mode)));
	}
	const uint64_t size = status.st_size > 0 ? uint64_t(status.st_size) : 0;
	// A position at or past the end leaves 0 bytes instead of wrapping around.
	const uint64_t left = size > position ? size - position : 0;
	if (left > maxBytes) {
		return Refuse(Status::TOO_LARGE, Printf("'%s' is too large: %" PRIu64 " bytes, at most %" PRIu64
			" for its kind", name, left, maxBytes));
	}
	// Written only when the file passes.
	if (remaining) *remaining = left;
	return Outcome{};
}

Outcome OpenFailure(const char* name, int error)
{
	// ENOTDIR means that a part of the path is not a directory, so the file cannot be there
	// either.
	const Status status = error == ENOENT || error == ENOTDIR ? Status::MISSING : Status::NOT_OPENED;
	return Refuse(status, Printf("Can't open '%s': %s", name, std::strerror(error)));
}

} // namespace

Outcome Open(const char* path, uint64_t maxBytes, FILE** stream)
{
	*stream = nullptr;
	// The status first, so that a device or FIFO is never even opened; then the
	// status of what was opened, in case the name changed in between.
	struct stat status;
	if (::stat(path, &status) != 0) return OpenFailure(path, errno);
	Outcome outcome = Judge(status, path, 0, maxBytes, nullptr);
	if (!outcome.ok()) return outcome;
	// O_NONBLOCK keeps this from waiting if the name has become a FIFO since the first check,
	// O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC closes the
	// descriptor on exec.
	const int descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
	if (descriptor < 0) return OpenFailure(path, errno);
	if (::fstat(descriptor, &status) != 0) {
		// Saved first, because close may change errno.
		const int error = errno;
		::close(descriptor);
		return Refuse(Status::READ_FAILED, Printf("Can't read '%s': %s", path, std::strerror(error)));
	}
	outcome = Judge(status, path, 0, maxBytes, nullptr);
	if (!outcome.ok()) {
		::close(descriptor);
		return outcome;
	}
	::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
	*stream = ::fdopen(descriptor, "rb");
	// Until fdopen succeeds the descriptor must be closed here; afterwards the stream owns it and
	// the caller's fclose closes both.
	if (!*stream) {
		const int error = errno;
		::close(descriptor);
		return Refuse(Status::READ_FAILED, Printf("Can't read '%s': %s", path, std::strerror(error)));
	}
	return Outcome{};
}

Outcome Check(FILE* stream, const char* name, uint64_t maxBytes, uint64_t* remaining)
{
	struct stat status;
	if (::fstat(::fileno(stream), &status) != 0) {
		return Refuse(Status::READ_FAILED, Printf("Can't read '%s': %s", name, std::strerror(errno)));
	}
	// Judge refuses other kinds whatever their position, so 0 will do for them. A failed ftello
	// gives -1, which counts as 0 below.
	const off_t position = S_ISREG(status.st_mode) ? ::ftello(stream) : 0;
	return Judge(status, name, position > 0 ? uint64_t(position) : 0, maxBytes, remaining);
}

Outcome ReadStream(FILE* stream, const char* name, uint64_t maxBytes, std::vector<uint8_t>* bytes)
{
	bytes->clear();
	uint64_t expected = 0;
	Outcome outcome = Check(stream, name, maxBytes, &expected);
	if (!outcome.ok()) return outcome;
	bytes->reserve(size_t(expected));
	uint8_t chunk[65536];
	size_t n;
	// The vector never holds more than maxBytes, so the subtraction below cannot wrap. With a
	// limit of 100000 and 65536 bytes held, a chunk of more than 34464 is refused.
	while ((n = std::fread(chunk, 1, sizeof chunk, stream)) > 0) {
		// The size said at the start is not trusted: the file may grow meanwhile.
		if (n > maxBytes - bytes->size()) {
			bytes->clear();
			return Refuse(Status::TOO_LARGE, Printf("'%s' is too large: it grew past %" PRIu64
				" bytes, the most for its kind", name, maxBytes));
		}
		bytes->insert(bytes->end(), chunk, chunk + n);
	}
	// fread answers 0 both at the end and on an error; only ferror tells them apart.
	if (std::ferror(stream)) {
		bytes->clear();
		return Refuse(Status::READ_FAILED, Printf("Can't read '%s': %s", name, std::strerror(errno)));
	}
	return Outcome{};
}

Outcome Read(const char* path, uint64_t maxBytes, std::vector<uint8_t>* bytes)
{
	bytes->clear();
	FILE* stream = nullptr;
	Outcome outcome = Open(path, maxBytes, &stream);
	if (!outcome.ok()) return outcome;
	outcome = ReadStream(stream, path, maxBytes, bytes);
	// ReadStream leaves the stream open, so it is closed here on success and failure alike.
	std::fclose(stream);
	return outcome;
}

} // namespace RegularFile
