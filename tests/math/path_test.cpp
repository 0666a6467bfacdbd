/*
 * Checks Path by encoding points to bytes, writing them to a file and loading them back, and by
 * reading points past either end of the list. The file tests work in a temporary directory made
 * current with ScopedChdir, so the bare file names resolve there. Load failures are observed
 * through the text of the Error that Path's constructor throws.
 */
#include "core/binaryreader.h"
#include "core/error.h"
#include "core/utility.h"
#include "math/path.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Path::Point MakePoint(float x, float angle)
{
	// The coordinates x, 2x and -x differ for nonzero x, so a swapped or dropped component shows
	// up in a comparison.
	return {vec3(x, 2 * x, -x), quaternion(YAxis, angle)};
}

std::string MessageOfLoading(const std::string& path)
{
	try {
		// Only Error is caught, so another exception type would escape and fail the test.
		Path p(path);
	} catch (const Error& e) {
		return e.GetMessage();
	}
	return "";
}

} // namespace

TEST(Path, FileRoundTripKeepsEveryPoint)
{
	TempDir dir;
	ScopedChdir cd(dir.Path());
	Path original({MakePoint(1, 0), MakePoint(2, 0.5f), MakePoint(3, 1.0f)});
	WriteFileAtomically("PerfTestPath.dat", original.Encode());

	// The default constructor is given no name, yet must find the three points just written to
	// PerfTestPath.dat in the current directory.
	Path loaded;
	ASSERT_EQ(loaded.GetPointCount(), 3);
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(loaded.GetPoint(i).Location.x, original.GetPoint(i).Location.x);
		EXPECT_EQ(loaded.GetPoint(i).Location.y, original.GetPoint(i).Location.y);
		EXPECT_EQ(loaded.GetPoint(i).Orientation.w, original.GetPoint(i).Orientation.w);
		EXPECT_EQ(loaded.GetPoint(i).Orientation.y, original.GetPoint(i).Orientation.y);
	}
	Utility::Close();
}

TEST(Path, PointsWrapAroundTheLoop)
{
	Path p({MakePoint(0, 0), MakePoint(1, 0), MakePoint(2, 0), MakePoint(3, 0)});
	// With four points, index 6 wraps to 2 and index -1 to 3.
	EXPECT_EQ(p.GetPoint(4 + 2).Location.x, 2);
	EXPECT_EQ(p.GetPoint(-1).Location.x, 3);

	Path::Point mid;
	p.GetInterpolatedPoint(&mid, 1.25f);
	EXPECT_FLOAT_EQ(mid.Location.x, 1.25f);
	p.GetInterpolatedPoint(&mid, 3.5f); // between the last point and the first
	// Halfway from x = 3 back to x = 0 is 1.5.
	EXPECT_FLOAT_EQ(mid.Location.x, 1.5f);
}

TEST(Path, BadFilesAreClearErrors)
{
	TempDir dir;
	ScopedChdir cd(dir.Path());
	std::vector<uint8_t> good = Path({MakePoint(1, 0), MakePoint(2, 0)}).Encode();

	struct Case {
		const char* name;
		std::vector<uint8_t> bytes;
		const char* expected;
	};
	std::vector<uint8_t> zero = {0, 0, 0, 0};
	std::vector<uint8_t> negative = {0xFF, 0xFF, 0xFF, 0xFF};
	// The count still says two points, but the last three bytes are gone.
	std::vector<uint8_t> truncated(good.begin(), good.end() - 3);
	// Read as little-endian, this is 0x0FFFFFFF: positive, so it gets past the negative check, but
	// far more points than the file holds.
	std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0x0F};
	const Case cases[] = {
		{"zero points", zero, "no points"},
		{"negative count", negative, "negative point count"},
		{"truncated", truncated, "point count"},
		{"huge count", huge, "exceeds"},
		{"empty file", {}, "end of file"},
	};
	for (const Case& c : cases) {
		WriteFileAtomically("path.dat", c.bytes);
		std::string message = MessageOfLoading("path.dat");
		EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
	}
	// No such file was written in this directory, so the message must name the file that failed to
	// load.
	EXPECT_NE(MessageOfLoading("PerfTestPath.dat").find("Can't load PerfTestPath.dat"), std::string::npos);
	Utility::Close();
}
