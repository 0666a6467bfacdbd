#include "image/bitmap.h"
#include "image/psdread.h"
#include "math/noise.h"
#include "terrain/surfaceshader.h"
#include "terrain/terrainmodel.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace TerrainModelBench {
void LoadMountainGrids(); // terrainmodel_bench.cpp
}

namespace {

// The table's 18 type images, 256 x 256 as the game's art, written to a scratch
// directory and loaded once.
void LoadTypeImages()
{
	if (Surface::GetSurfaceTypeCount() > 0) return;
	const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(getpid()));
	std::filesystem::create_directories(dir);
	const std::filesystem::path previous = std::filesystem::current_path();
	std::filesystem::current_path(dir);
	bitmap32 image(256, 256);
	for (const Surface::SurfaceInitInfo* t = Surface::SurfaceInitTable; t->FirstImage; t++) {
		for (const char* name : {t->FirstImage, t->SecondImage}) {
			for (int i = 0; i < image.PixelCount(); i++) image.data[i] = MakePixel(i * 7, i * 13, i * 3, 255);
			const std::vector<uint8_t> bytes = PSDRead::Encode(image, false);
			std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
		}
	}
	Surface::ResetSurfaceShader();
	std::filesystem::current_path(previous);
	std::filesystem::remove_all(dir);
}

struct TileInput {
	uint8_t light[64][64];
	uint8_t type[64][64];
	uint16_t noise[64][64];
};

// The tile's noise map: one pass per octave.
void BM_GenerateNoise(benchmark::State& state)
{
	static uint16_t noise[64][64];
	const int L = int(state.range(0));
	for (auto _ : state) {
		Surface::GenerateNoise(noise, 7560, 12096, L);
		benchmark::DoNotOptimize(noise);
	}
}
BENCHMARK(BM_GenerateNoise)->Arg(6)->Arg(10)->Arg(14);

// The tile image from its maps, with a type boundary and varied light.
void BM_GenerateTexture(benchmark::State& state)
{
	LoadTypeImages();
	static TileInput in;
	const int L = int(state.range(0));
	Surface::GenerateNoise(in.noise, 7560, 12096, L);
	for (int r = 0; r < 64; r++)
		for (int c = 0; c < 64; c++) {
			in.light[r][c] = uint8_t(r * 4 + c);
			in.type[r][c] = uint8_t(c < r ? 2 : 4);
		}
	bitmap32 out(64, 64);
	for (auto _ : state) {
		Surface::GenerateTexture(&out, 7560, 12096, L, in.light, in.type, in.noise);
		benchmark::DoNotOptimize(out.data);
	}
}
BENCHMARK(BM_GenerateTexture)->Arg(6)->Arg(10);

// One whole tile as the texture cache builds it: noise, maps over the mountain's
// grids, image. Level 4 (16 m) on a run and level 8 (256 m).
void BM_SynthesiseTile(benchmark::State& state)
{
	LoadTypeImages();
	TerrainModelBench::LoadMountainGrids();
	static TileInput in;
	const int level = int(state.range(0)), L = level + 2;
	const int x = 30040 & ~((1 << level) - 1), z = 31000 & ~((1 << level) - 1);
	const int tx = (x * 63) >> 4, tz = (z * 63) >> 4;
	bitmap32 out(64, 64);
	for (auto _ : state) {
		Surface::GenerateNoise(in.noise, tx, tz, L);
		TerrainModel::GetMaps(in.light, in.type, tx, tz, L, in.noise);
		Surface::GenerateTexture(&out, tx, tz, L, in.light, in.type, in.noise);
		benchmark::DoNotOptimize(out.data);
	}
}
BENCHMARK(BM_SynthesiseTile)->Arg(4)->Arg(8);

} // namespace
