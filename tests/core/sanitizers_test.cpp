// The sanitizer build stops at the faults GCC's "undefined" alone lets pass: a float
// too large for the integer it is cast to, and a float divided by zero.
#include <gtest/gtest.h>

#include <climits>

namespace {

#ifdef VELMORA_SANITIZED

TEST(SanitizerBuildDeathTest, FloatFaultsStopTheProgram)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const struct {
		const char* name;
		float value;
		float divisor;
		const char* report;
	} cases[] = {
		{"cast of 1e20 to int", 1e20f, 1.0f, "outside the range of representable values"},
		{"cast of -1e20 to int", -1e20f, 1.0f, "outside the range of representable values"},
		{"division by zero", 1.0f, 0.0f, "division by zero"},
	};
	for (const auto& c : cases) {
		volatile float value = c.value, divisor = c.divisor;
		EXPECT_DEATH(
			{
				volatile int cast = int(value / divisor);
				(void)cast;
			},
			c.report)
			<< c.name;
	}
	// In range, nothing is reported.
	volatile float largest = float(INT_MAX / 2);
	EXPECT_EQ(int(largest), INT_MAX / 2 + 1);
}

#endif

} // namespace
