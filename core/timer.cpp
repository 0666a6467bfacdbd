/*
 * Both tick counts come from Now, which subtracts an origin from a replaceable microsecond clock
 * and takes that origin itself when the flag says there is none.
 */
#include "core/timer.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace Timer {
namespace {

int64_t MonotonicMicroseconds()
{
	using namespace std::chrono;
	return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::atomic<ClockFunction> Clock{&MonotonicMicroseconds};
std::atomic<bool> HaveOrigin{false};
std::atomic<int64_t> Origin{0};

int64_t Now()
{
	int64_t now = Clock.load()();
	if (!HaveOrigin.load()) {
		// Both threads may race here at start; either origin is fine.
		Origin.store(now);
		// Raised after Origin is stored, so a thread that sees the flag also finds an origin.
		HaveOrigin.store(true);
	}
	return now - Origin.load();
}

} // namespace

int GetTicks()
{
	return static_cast<int>(Now() / 1000);
}

int64_t GetFastTicks()
{
	return Now();
}

int64_t GetFastTicksFrequency()
{
	return 1000000;
}

void Sleep(unsigned ms)
{
	std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetClock(ClockFunction clock)
{
	Clock.store(clock ? clock : &MonotonicMicroseconds);
	HaveOrigin.store(false);
}

} // namespace Timer
