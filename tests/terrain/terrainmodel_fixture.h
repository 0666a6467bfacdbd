#pragma once

#include "core/binaryreader.h"
#include "core/config.h"
#include "core/scriptfixture.h"
#include "math/noise.h"
#include "render/weather.h"
#include "terrain/surfaceshader.h"
#include "terrain/terraingrid.h"
#include "terrain/terrainmodel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

// A terrain given by a height function, for lighting without a heightfield. Rays are
// marched in 0.5 m steps; heightCalls counts every height asked for, so a test can
// tell whether a lighting pass ran.
class FunctionSurface : public TerrainModel::TerrainSurface {
public:
	std::function<float(float, float)> height = [](float, float) { return 0.0f; };
	mutable long heightCalls = 0;

	float Height(float x, float z) const override
	{
		heightCalls++;
		return height(x, z);
	}
	bool RayHits(const vec3& origin, const vec3& dir) const override
	{
		for (float t = 0.5f; t < 3000.0f; t += 0.5f) {
			const vec3 p = origin + dir * t;
			if (height(p.x, p.z) > p.y) return true;
		}
		return false;
	}
};

// Cells of random types in blocks, so maps hold both long runs and boundaries.
inline TerrainModel::GridCells RandomGrid(int width, int height, int originX, int originZ, int shift, uint32_t seed,
	int types = 16)
{
	TerrainModel::GridCells grid(width, height, originX, originZ, shift);
	std::mt19937 random(seed);
	for (int z = 0; z < height; z += 3)
		for (int x = 0; x < width; x += 5) grid.Fill(x, z, x + 5, z + 3, uint8_t(random() % types));
	for (int i = 0; i < width * height / 7; i++)
		grid.Set(int(random() % width), int(random() % height), uint8_t(random() % types));
	return grid;
}

// Points the weather's sun along sun (the direction sunlight travels in) through the
// settings it is recomputed from at every load and rebuild.
inline void SetSun(const vec3& sun)
{
	const vec3 towards = sun * (-1 / sun.magnitude());
	constexpr float DEGREES = 57.295780f;
	Config::SetFloat("SunPhi", std::asin(towards.y) * DEGREES);
	Config::SetFloat("SunTheta", std::atan2(-towards.z, towards.x) * DEGREES);
	Weather::RecalcSunDirection();
}

// The grid module over a FunctionSurface, with the configuration defaults, the
// default sun and the fixed noise.
class TerrainModelTest : public ScriptTest {
protected:
	void SetUp() override
	{
		ScriptTest::SetUp();
		Config::SetDefaults();
		Surface::SeedNoise(Surface::DEFAULT_NOISE_SEED);
		TerrainModel::Open();
		TerrainModel::SetTerrainSurface(&surface);
		Weather::RecalcSunDirection();
		Surface::SetFlushCacheFunction(&CountFlush);
		flushCount = 0;
	}

	void TearDown() override
	{
		Surface::SetFlushCacheFunction(nullptr);
		TerrainModel::SetTerrainSurface(nullptr);
		TerrainModel::Close();
		ScriptTest::TearDown();
	}

	static std::vector<uint8_t> SectionBytes(const std::vector<TerrainModel::GridCells>& grids)
	{
		BinaryWriter w;
		WriteGridSection(w, grids);
		return w.Data();
	}

	TerrainModel::LoadResult LoadGrids(const std::vector<TerrainModel::GridCells>& grids,
		const TerrainModel::CacheFiles* cache = nullptr)
	{
		BinaryReader reader(SectionBytes(grids), "test.vgd");
		return TerrainModel::Load(reader, cache);
	}

	static void CountFlush() { flushCount++; }

	FunctionSurface surface;
	static inline int flushCount = 0;
};
