// Times and numbers as the HUD and the menus show them.
#include "render/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Text {
namespace {

const int POWERS_OF_TEN[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
// The largest float below 2^31: every float up to it converts to int exactly.
constexpr float LARGEST_INT_FLOAT = 2147483520.0f;

// snprintf's count is what it wanted to write; what fits is what was written.
int Written(int wanted, size_t size)
{
	if (wanted < 0 || size == 0) return 0;
	return static_cast<size_t>(wanted) < size ? wanted : static_cast<int>(size - 1);
}

} // namespace

int FormatTime(char* out, size_t size, int ms)
{
	if (!out || size == 0) return 0;
	const bool negative = ms < 0;
	const long long hundredths = std::llabs(static_cast<long long>(ms)) / 10;
	const long long minutes = hundredths / 6000;
	const long long rest = hundredths - minutes * 6000;
	const int seconds = static_cast<int>(rest / 100), fraction = static_cast<int>(rest % 100);
	const char* sign = negative ? "-" : "";
	const int wanted = minutes != 0 ? std::snprintf(out, size, "%s%lld:%02d.%02d", sign, minutes, seconds, fraction)
		: std::snprintf(out, size, "%s%d.%02d", sign, seconds, fraction);
	return Written(wanted, size);
}

int FormatNumber(char* out, size_t size, float value, int width, int decimals)
{
	if (!out || size == 0) return 0;
	if (std::isnan(value)) value = 0;
	const int places = std::clamp(decimals, 0, 9);
	const int widest = std::clamp(width - 1, 0, 9);
	const bool negative = value < 0;
	const float rounded = 0.5f / static_cast<float>(POWERS_OF_TEN[places]) + std::fabs(value);
	// NaN and values beyond int are clamped: no display reads them anyway.
	const int whole = rounded < LARGEST_INT_FLOAT ? static_cast<int>(rounded) : 2147483647;
	const int fraction = whole == 2147483647
		? 0
		: std::max(static_cast<int>((rounded - static_cast<float>(whole)) * static_cast<float>(POWERS_OF_TEN[places])), 0);
	int pad = negative ? -1 : 0;
	for (int j = widest; j >= 1 && POWERS_OF_TEN[j] > whole; --j) ++pad;
	const int wanted = places > 0
		? std::snprintf(out, size, "%*s%s%d.%0*d", std::max(pad, 0), "", negative ? "-" : "", whole, places, fraction)
		: std::snprintf(out, size, "%*s%s%d", std::max(pad, 0), "", negative ? "-" : "", whole);
	return Written(wanted, size);
}

} // namespace Text
