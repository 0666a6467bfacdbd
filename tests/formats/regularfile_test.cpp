/*
 * Checks how opening and reading a path treat awkward files: those that are not plain files, that
 * exceed the caller's limit, that are absent, or that hold more than their status says. Each case
 * compares the returned status and the wording of the message, then looks at what was left in the
 * caller's output. Path calls are tried first, then a stream already open and moved forward, where
 * only the bytes still ahead count against the limit.
 */
#include "formats/regularfile.h"

#include "support/hostilefiles.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using RegularFile::Status;

// Kinds without a case of their own fall to NOT_REGULAR, so a new kind needs a case here only if
// it is refused for another reason.
Status Expected(HostileFiles::Kind kind)
{
	switch (kind) {
	case HostileFiles::DIRECTORY: return Status::DIRECTORY;
	case HostileFiles::HUGE_SPARSE: return Status::TOO_LARGE;
	default: return Status::NOT_REGULAR;
	}
}

constexpr uint64_t LIMIT = 1 << 20;

TEST(RegularFile, HostileFilesAreRefusedBeforeAByteIsRead)
{
	const HostileFiles files("dat");
	for (const HostileFiles::Entry& e : files.Entries()) {
		SCOPED_TRACE(e.name);
		FifoRescue rescue(e.path);
		// Starts as a junk non-null pointer, so the null check below shows that Open itself
		// cleared it.
		FILE* stream = reinterpret_cast<FILE*>(1);
		const RegularFile::Outcome opened = RegularFile::Open(e.path.c_str(), LIMIT, &stream);
		EXPECT_EQ(opened.status, Expected(e.kind));
		EXPECT_EQ(stream, nullptr);
		EXPECT_NE(opened.message.find(e.message), std::string::npos) << opened.message;
		EXPECT_NE(opened.message.find(e.path), std::string::npos) << opened.message;

		// Filled beforehand for the same reason: a refused Read must empty the vector, not merely
		// leave it alone.
		std::vector<uint8_t> bytes = {1, 2, 3};
		const RegularFile::Outcome read = RegularFile::Read(e.path.c_str(), LIMIT, &bytes);
		EXPECT_EQ(read.status, Expected(e.kind));
		EXPECT_EQ(read.message, opened.message);
		EXPECT_TRUE(bytes.empty());
	}
}

TEST(RegularFile, SizesUpToTheLimitAreRead)
{
	TempDir dir;
	const struct {
		const char* name;
		size_t size;
		uint64_t limit;
		Status status;
	} cases[] = {
		{"empty", 0, 0, Status::OK},
		{"one byte, limit 0", 1, 0, Status::TOO_LARGE},
		{"at the limit", 70000, 70000, Status::OK},  // more than one read chunk
		{"one over", 70001, 70000, Status::TOO_LARGE},
		{"no limit", 100, RegularFile::ANY_SIZE, Status::OK},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		std::string contents(c.size, 'x');
		// As 7 is odd, the pattern takes all 256 byte values before it repeats, so bytes read in
		// the wrong place show up.
		for (size_t i = 0; i < c.size; i++) contents[i] = char(i * 7);
		const std::string path = dir.Write(std::string(c.name) + ".dat", contents);
		std::vector<uint8_t> bytes;
		const RegularFile::Outcome outcome = RegularFile::Read(path.c_str(), c.limit, &bytes);
		EXPECT_EQ(outcome.status, c.status) << outcome.message;
		if (c.status == Status::OK) {
			EXPECT_TRUE(outcome.message.empty());
			EXPECT_EQ(std::string(bytes.begin(), bytes.end()), contents);
		} else {
			EXPECT_TRUE(bytes.empty());
			EXPECT_NE(outcome.message.find(std::to_string(c.size) + " bytes"), std::string::npos) << outcome.message;
		}
	}
}

TEST(RegularFile, MissingFilesAreToldFromOtherFailures)
{
	TempDir dir;
	const std::string file = dir.Write("plain.dat", "x");
	// The second path treats a plain file as a directory, which the system reports with a
	// different error from a plain absence; both must count as MISSING.
	for (const std::string& path : {dir / "absent.dat", file + "/below.dat"}) {
		std::vector<uint8_t> bytes;
		const RegularFile::Outcome outcome = RegularFile::Read(path.c_str(), LIMIT, &bytes);
		EXPECT_EQ(outcome.status, Status::MISSING) << path;
		EXPECT_NE(outcome.message.find("Can't open '" + path + "'"), std::string::npos) << outcome.message;
	}
}

TEST(RegularFile, AStreamIsJudgedByWhatIsLeftAfterItsPosition)
{
	TempDir dir;
	const std::string path = dir.Write("part.dat", std::string(1000, 'a') + std::string(24, 'b'));
	FILE* stream = nullptr;
	ASSERT_TRUE(RegularFile::Open(path.c_str(), RegularFile::ANY_SIZE, &stream).ok());
	// Leaves 24 of the 1024 bytes ahead, so a limit of 24 passes and 23 does not.
	ASSERT_EQ(std::fseek(stream, 1000, SEEK_SET), 0);
	uint64_t remaining = 0;
	EXPECT_TRUE(RegularFile::Check(stream, "part", 24, &remaining).ok());
	EXPECT_EQ(remaining, 24u);
	EXPECT_EQ(RegularFile::Check(stream, "part", 23).status, Status::TOO_LARGE);
	std::vector<uint8_t> bytes;
	// Getting all 24 bytes also shows that the two checks before left the stream's position at
	// 1000.
	ASSERT_TRUE(RegularFile::ReadStream(stream, "part", 24, &bytes).ok());
	EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string(24, 'b'));
	std::fclose(stream);
}

TEST(RegularFile, AFileLargerThanItsStatusSaysIsStillHeldToTheLimit)
{
	// Files under /proc are regular and say they hold 0 bytes, yet read as text.
	std::vector<uint8_t> bytes;
	// A stated size of 0 passes any limit, so only counting the bytes as they arrive can refuse
	// this file.
	const RegularFile::Outcome outcome = RegularFile::Read("/proc/self/status", 16, &bytes);
	EXPECT_EQ(outcome.status, Status::TOO_LARGE);
	EXPECT_NE(outcome.message.find("too large: it grew past 16 bytes"), std::string::npos) << outcome.message;
	EXPECT_TRUE(bytes.empty());
	EXPECT_TRUE(RegularFile::Read("/proc/self/status", LIMIT, &bytes).ok());
	EXPECT_GT(bytes.size(), 16u);
}

} // namespace
