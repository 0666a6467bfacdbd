// The costs a capture adds to a frame: one movie frame converted and written, one
// screenshot pair encoded.
#include "image/bitmap.h"
#include "image/pngwrite.h"
#include "image/psdread.h"
#include "render/avi_tools.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Counts the bytes and keeps none, so the benchmark times the conversion.
class DiscardOutput : public avi_tools::Output {
public:
	void Append(const void*, size_t size) override { Bytes += size; }
	void Patch(uint64_t, const void*, size_t) override {}
	void Truncate(uint64_t size) override { Bytes = size; }
	uint64_t Size() const override { return Bytes; }

private:
	uint64_t Bytes = 0;
};

// A game-like screen: sky gradient above, noisy snow below.
std::vector<uint32_t> Screen(int width, int height)
{
	std::vector<uint32_t> pixels(size_t(width) * height);
	uint32_t noise = 7;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			noise = noise * 1103515245 + 12345;
			const uint32_t snow = 200 + ((noise >> 24) & 0x1F);
			pixels[size_t(y) * width + x] = y > height / 2 ? MakePixel(uint32_t(y * 255 / height), 160, 230, 255)
															 : MakePixel(snow, snow, snow + 10, 255);
		}
	}
	return pixels;
}

void BM_AviFrame1024x768(benchmark::State& state)
{
	const std::vector<uint32_t> pixels = Screen(1024, 768);
	DiscardOutput out;
	avi_tools::avi_stream stream(UINT64_MAX);
	stream.open_video(&out, 1024, 768, avi_tools::CAPTURE_US_PER_FRAME);
	for (auto _ : state) {
		if (!stream.frame_fits()) {
			stream.close();
			out.Truncate(0);
			stream.open_video(&out, 1024, 768, avi_tools::CAPTURE_US_PER_FRAME);
		}
		stream.write_video_frame(pixels.data(), 1024, 768);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * avi_tools::FrameBytes(1024, 768));
}
BENCHMARK(BM_AviFrame1024x768)->Unit(benchmark::kMillisecond);

void BM_ScreenshotPairEncode1024x768(benchmark::State& state)
{
	const std::vector<uint32_t> pixels = Screen(1024, 768);
	for (auto _ : state) {
		benchmark::DoNotOptimize(PSDRead::Encode(pixels.data(), 1024, 768, false, true));
		benchmark::DoNotOptimize(PNGWrite::Encode(pixels.data(), 1024, 768, true));
	}
}
BENCHMARK(BM_ScreenshotPairEncode1024x768)->Unit(benchmark::kMillisecond);

} // namespace
