// Times and numbers as the HUD and menus show them, into buffers of any size.

#include "render/text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Formats into a buffer with room to spare and checks that the returned length is that of the
// text. The longest case, "-35791:23.64", has 12 characters.
std::string Time(int ms)
{
	char text[32];
	const int length = Text::FormatTime(text, sizeof text, ms);
	EXPECT_EQ(length, static_cast<int>(std::strlen(text))) << ms;
	return text;
}

std::string Number(float value, int width, int decimals)
{
	char text[64];
	const int length = Text::FormatNumber(text, sizeof text, value, width, decimals);
	EXPECT_EQ(length, static_cast<int>(std::strlen(text))) << value;
	return text;
}

TEST(TextFormat, TimesShowMinutesOnlyWhenThereAreAnyAndCutToHundredths)
{
	struct Case {
		int ms;
		const char* text;
	};
	// Seconds are padded to two digits only behind minutes: 5000 gives "5.00", but 61010 has
	// "1:01.01". Cutting keeps 59999 at "59.99" where rounding would reach a minute. INT_MAX is
	// 35791 * 60000 + 23647, hence 23.64. INT_MIN has no positive counterpart in int, so its
	// magnitude can't be had by a plain negation.
	const Case cases[] = {
		{83456, "1:23.45"},
		{5000, "5.00"},
		{60000, "1:00.00"},
		{59999, "59.99"},
		{999, "0.99"},
		{9, "0.00"},
		{0, "0.00"},
		{3600000, "60:00.00"},
		{-1500, "-1.50"},
		{-61010, "-1:01.01"},
		{INT_MAX, "35791:23.64"},
		{INT_MIN, "-35791:23.64"},
	};
	for (const Case& c : cases) EXPECT_EQ(Time(c.ms), c.text) << c.ms;
}

TEST(TextFormat, NumbersFillTheirWidthWithTheIntegerPart)
{
	struct Case {
		float value;
		int width, decimals;
		const char* text;
	};
	// The width covers the sign and the integer part, and the point and decimals come on top: 7.5
	// in 4 places is three spaces, "7" and ".5". It is a minimum, so longer numbers push past it.
	// Halves round away from zero: 32768.25 is exact in float and gives .3, where rounding to even
	// would give .2. For -0.25 the integer part is 0, so the sign has to come from the value
	// itself. NaN is shown as zero.
	const Case cases[] = {
		{5, 3, 0, "  5"},
		{-5, 3, 0, " -5"},
		{7.5f, 4, 1, "   7.5"},
		{1234.56f, 4, 1, "1234.6"},
		{32768.25f, 4, 1, "32768.3"},
		{0.05f, 1, 1, "0.1"},
		{3, 0, 2, "3.00"},
		{3, 1, 0, "3"},
		{3, -7, 0, "3"},
		{1.5f, 2, 12, " 1.500000000"},  // at most 9 decimals
		{2, 3, -1, "  2"},
		{-0.25f, 4, 2, "  -0.25"},      // the sign takes one of the places
		{12345, 5, 0, "12345"},
		{999.96f, 3, 1, "1000.0"},      // rounding carries into the integer part
		{42, 14, 0, "        42"},      // at most ten places
		{3e9f, 1, 0, "2147483647"},     // beyond int: clamped
		{-3e9f, 1, 0, "-2147483647"},
		{FLT_MAX, 3, 2, "2147483647.00"},
		{std::nanf(""), 3, 1, "  0.0"},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(Number(c.value, c.width, c.decimals), c.text) << c.value << " " << c.width << " " << c.decimals;
	}
}

TEST(TextFormat, ASmallBufferGetsTheStartOfTheTextAndStaysTerminated)
{
	struct Case {
		size_t size;
		const char* time;   // of 83 456 ms
		const char* number; // of -1234.5 in 8 places with 2 decimals
	};
	// A buffer of n bytes holds n - 1 characters and the terminator, so "1:23.45" just fits in 8.
	// The number is cut from its end, padding included: 5 bytes leave three spaces and the sign.
	const Case cases[] = {
		{1, "", ""},
		{2, "1", " "},
		{5, "1:23", "   -"},
		{8, "1:23.45", "   -123"},
		{64, "1:23.45", "   -1234.50"},
	};
	for (const Case& c : cases) {
		// Larger than the biggest size tried, so the byte after the stated end is still inside the
		// array and can be checked.
		char text[72];
		std::memset(text, '#', sizeof text);
		// The result is the length actually stored, not the length the full text would need as
		// with snprintf.
		EXPECT_EQ(Text::FormatTime(text, c.size, 83456), static_cast<int>(std::strlen(c.time)));
		EXPECT_STREQ(text, c.time);
		EXPECT_EQ(text[c.size], '#') << "written past " << c.size;
		std::memset(text, '#', sizeof text);
		EXPECT_EQ(Text::FormatNumber(text, c.size, -1234.5f, 8, 2), static_cast<int>(std::strlen(c.number)));
		EXPECT_STREQ(text, c.number);
		EXPECT_EQ(text[c.size], '#') << "written past " << c.size;
	}
	char untouched = '#';
	// With size 0 there is no room even for a terminator, so nothing is written and the length is
	// 0. A null buffer gives 0 as well, whatever size is claimed.
	EXPECT_EQ(Text::FormatTime(&untouched, 0, 5000), 0);
	EXPECT_EQ(Text::FormatNumber(&untouched, 0, 5, 3, 0), 0);
	EXPECT_EQ(untouched, '#');
	EXPECT_EQ(Text::FormatTime(nullptr, 10, 5000), 0);
}

} // namespace
