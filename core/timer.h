#pragma once

#include <cstdint>

// Millisecond and microsecond time since the first call, from a monotonic clock.
// Tests replace the clock with one they step by hand.
namespace Timer {

int GetTicks();
int64_t GetFastTicks();
int64_t GetFastTicksFrequency();
void Sleep(unsigned ms);

// Microseconds since an arbitrary origin; null restores the real clock. The origin
// is re-taken at the next call.
using ClockFunction = int64_t (*)();
void SetClock(ClockFunction clock);

} // namespace Timer
