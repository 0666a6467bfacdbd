#pragma once

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

// Runs work(begin, end) over [0, count) in contiguous chunks on the machine's cores.
// Each index's result must depend on the index alone, so the output is the same
// whatever the number of threads. The first exception a chunk throws is rethrown.
namespace Mountain {

template <class Work>
void ParallelFor(size_t count, Work work)
{
	const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
	if (count < 256 || threads == 1) {
		work(size_t(0), count);
		return;
	}
	const size_t chunk = (count + threads - 1) / threads;
	std::vector<std::thread> pool;
	std::vector<std::exception_ptr> errors(threads);
	for (size_t t = 0; t < threads; t++) {
		const size_t begin = t * chunk, end = std::min(count, begin + chunk);
		if (begin >= end) break;
		pool.emplace_back([&, t, begin, end] {
			try {
				work(begin, end);
			} catch (...) {
				errors[t] = std::current_exception();
			}
		});
	}
	for (std::thread& thread : pool) thread.join();
	for (const std::exception_ptr& error : errors)
		if (error) std::rethrow_exception(error);
}

} // namespace Mountain
