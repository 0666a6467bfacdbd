/*
 * Times PSD decoding, from memory and through a file on disk, and two filters that halve a
 * picture. Everything starts from one generated picture, which the two PSD benchmarks share in
 * encoded form. Making inputs and removing the scratch file stay outside the timed loops.
 */
#include "core/binaryreader.h"
#include "image/bitmap.h"
#include "image/psdread.h"
#include "image/raster.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int SIZE = 256;

// A texture-like picture: smooth areas (runs for PackBits) and a noisy band.
bitmap32 TestPicture()
{
	bitmap32 b(SIZE, SIZE);
	uint32_t noise = 1;
	for (int y = 0; y < SIZE; y++) {
		for (int x = 0; x < SIZE; x++) {
			noise = noise * 1103515245 + 12345;
			// The generator advances on smooth rows too. Its top bits are taken because the low
			// bits of such a generator repeat quickly.
			const uint32_t grain = (y > SIZE / 2) ? (noise >> 24) & 0x0F : 0;
			// The red sum cannot leave its byte: at x = 255 it is 240 plus a grain of at most 15,
			// so 255.
			b.data[y * SIZE + x] = MakePixel(uint32_t(x / 16 * 16) + grain, uint32_t(y / 32 * 32), 180, x < 128 ? 255 : 96);
		}
	}
	return b;
}

const std::vector<uint8_t>& PackedFile()
{
	// Encoded on the first call and kept until exit, so the returned reference stays valid.
	static const std::vector<uint8_t> bytes = PSDRead::Encode(TestPicture(), true, PSDRead::PACKBITS);
	return bytes;
}

void BM_PsdDecodePackBits256(benchmark::State& state)
{
	const std::vector<uint8_t>& bytes = PackedFile();
	for (auto _ : state) {
		BinaryReader reader(bytes, "bench.psd");
		benchmark::DoNotOptimize(PSDRead::Decode(reader));
	}
	// The rate counts packed bytes, not decoded pixels.
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
	state.counters["file_bytes"] = double(bytes.size());
}
BENCHMARK(BM_PsdDecodePackBits256);

void BM_PsdLoadFilePackBits256(benchmark::State& state)
{
	// The process id keeps two simultaneous runs off each other's file.
	const std::string path = "/tmp/velmora_psd_bench_" + std::to_string(::getpid()) + ".psd";
	WriteFileAtomically(path, PackedFile());
	for (auto _ : state) benchmark::DoNotOptimize(PSDRead::Load(path));
	std::remove(path.c_str());
}
BENCHMARK(BM_PsdLoadFilePackBits256);

void BM_HalfScaleFilterSinc256(benchmark::State& state)
{
	const bitmap32 source = TestPicture();
	std::vector<uint32_t> target(SIZE / 2 * SIZE / 2);
	for (auto _ : state) {
		Geometry::HalfScaleFilterSinc(SIZE, SIZE, source.data, target.data());
		benchmark::DoNotOptimize(target.data());
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * SIZE * SIZE);
}
BENCHMARK(BM_HalfScaleFilterSinc256);

void BM_HalfScaleFilterBox256(benchmark::State& state)
{
	const bitmap32 source = TestPicture();
	std::vector<uint32_t> target(SIZE / 2 * SIZE / 2);
	for (auto _ : state) {
		Geometry::HalfScaleFilterBox(SIZE, SIZE, source.data, target.data());
		benchmark::DoNotOptimize(target.data());
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * SIZE * SIZE);
}
BENCHMARK(BM_HalfScaleFilterBox256);

} // namespace
