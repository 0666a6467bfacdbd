#include "core/binaryreader.h"
#include "app/terrainflight.h"
#include "core/config.h"
#include "image/bitmap.h"
#include "image/psdread.h"
#include "math/view.h"
#include "render/render.h"
#include "terrain/surface.h"
#include "terrain/surfacecache.h"
#include "terrain/surfaceshader.h"
#include "terrain/syntheticmountain.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmeshinternal.h"
#include "terrain/terrainmodel.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The synthetic mountain at its full size (about 350,000 nodes) with its grids.
void LoadMountain()
{
	static bool loaded = false;
	if (loaded && TerrainMesh::Root) return;
	Config::Open();
	Config::SetDefaults();
	const SyntheticMountain::Options options;
	BinaryReader reader(SyntheticMountain::BuildSections(options), "synthetic mountain");
	TerrainMesh::Load(reader);
	TerrainModel::Load(reader, nullptr);
	loaded = true;
}

// One update per view of a viewer flying the flight benchmark's loop, 0.33 path
// points (about 9 m) per view.
void BM_TerrainLodUpdate(benchmark::State& state)
{
	LoadMountain();
	const Path path = TerrainFlight::CirclePath(0, 0, 1500, 120, 32, -10);
	ViewState view;
	float t = 0;
	// Settle first, so the loop measures steady flight rather than the first view.
	for (int i = 0; i < 50; i++, t += 0.33f) {
		view.FrameNumber++;
		view.Viewpoint = TerrainFlight::PoseOnPath(path, t).Location;
		TerrainMesh::Update(view);
	}
	double active = 0;
	for (auto _ : state) {
		view.FrameNumber++;
		view.Viewpoint = TerrainFlight::PoseOnPath(path, t).Location;
		t += 0.33f;
		TerrainMesh::Update(view);
		active += TerrainMesh::GetNodesActiveCount();
	}
	state.counters["nodes_visited"] = active / double(state.iterations());
	state.counters["nodes_total"] = TerrainMesh::GetNodesTotalCount();
}
BENCHMARK(BM_TerrainLodUpdate)->Unit(benchmark::kMicrosecond);

// The table's type images, 256 x 256 as the game's art, loaded once from a scratch
// directory.
void LoadTypeImages()
{
	if (Surface::GetSurfaceTypeCount() > 0) return;
	const std::filesystem::path dir =
		std::filesystem::temp_directory_path() / ("velmora-lodbench-" + std::to_string(getpid()));
	std::filesystem::create_directories(dir);
	const std::filesystem::path previous = std::filesystem::current_path();
	std::filesystem::current_path(dir);
	bitmap32 image(256, 256);
	for (const Surface::SurfaceInitInfo* t = Surface::SurfaceInitTable; t->FirstImage; t++) {
		for (const char* name : {t->FirstImage, t->SecondImage}) {
			for (int i = 0; i < image.PixelCount(); i++) image.data[i] = MakePixel(i * 7, i * 13, i * 3, 255);
			WriteFileAtomically(name, PSDRead::Encode(image, false));
		}
	}
	Surface::ResetSurfaceShader();
	std::filesystem::current_path(previous);
	std::filesystem::remove_all(dir);
}

// One new tile a request, built from the mountain's grids and uploaded into a GL
// texture with its MIP levels: once the cache is full, into textures the eviction
// gave back. Needs a display (Xvfb); without one the benchmark reports an error.
void BM_SurfaceTileBuildAndUpload(benchmark::State& state)
{
	LoadMountain();
	try {
		if (!Render::Is3DOpen()) {
			Render::SetWindowFullscreen(false);
			Render::SetWindowWidth(64);
			Render::SetWindowHeight(64);
			Render::Open3D();
		}
	} catch (const Error& e) {
		state.SkipWithError(e.GetMessage());
		return;
	}
	LoadTypeImages();
	Config::SetInt("SurfaceNodeBuildLimit", 1 << 30);
	Surface::FlushCache();
	int frame = 1, next = 0;
	for (auto _ : state) {
		// Tiles of 16 m in rows across the detailed square, each asked for once.
		int x = 32768 - 4096 + (next % 512) * 16, z = 32768 - 4096 + (next / 512 % 512) * 16, level = 4;
		next++;
		benchmark::DoNotOptimize(Surface::GetSurfaceTexture(&x, &z, &level, frame++));
	}
	state.counters["live_tiles"] = Surface::GetActiveNodeCount();
	Surface::Close();
	Render::Close3D();
}
BENCHMARK(BM_SurfaceTileBuildAndUpload)->Unit(benchmark::kMicrosecond)->Iterations(4000);

} // namespace
