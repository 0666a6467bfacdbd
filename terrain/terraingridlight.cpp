/*
 * Turns terrain slope, sun direction and optional shadow rays into one brightness byte per map
 * sample. ComputeLightmap walks the layout's samples and hands each world position to SampleLight,
 * which asks a TerrainSurface for heights and ray hits. LoadedTerrain supplies the one backed by
 * the terrain mesh.
 */
#include "terrain/terraingridlight.h"

#include "core/config.h"
#include "terrain/terrainmesh.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace TerrainModel {

namespace {

class MeshSurface : public TerrainSurface {
public:
	float Height(float x, float z) const override { return TerrainMesh::GetHeight(x, z); }
	bool RayHits(const vec3& origin, const vec3& dir) const override
	{
		return TerrainMesh::CheckForRayHit(origin, dir) >= 0;
	}
};

// Settings come from scripts, so a NaN or a huge factor must still give a byte.
int ClampedRound(float v, float lo, float hi)
{
	// The negated tests are true for NaN, which therefore becomes lo. Clamping comes before lround
	// so that the value fits an int.
	if (!(v >= lo)) v = lo;
	if (!(v <= hi)) v = hi;
	return int(std::lround(v));
}

uint8_t SampleLight(float x, float z, float s, const LightingSettings& settings, const TerrainSurface& terrain)
{
	vec3 n(terrain.Height(x + s, z) - terrain.Height(x - s, z), -2 * s,
		terrain.Height(x, z + s) - terrain.Height(x, z - s));
	n.normalize(); // points down, like the sunlight, so a surface facing the sun gives 1
	// Flat ground under a vertical sun stays at 255. A 45 degree slope has a dot product of 0.707,
	// so with factor 1.2 it loses 90 and gets 165; a shadow factor of 0.5 would leave 82.
	int v = 255 - ClampedRound((1 - n.dot(settings.Sun)) * settings.DiffuseFactor * 255, -4096, 4096);
	if (settings.TerrainShadow && v > 0) {
		// The start is lifted 0.25 m so the ray towards the sun does not hit the ground it leaves
		// from.
		const vec3 origin(x, terrain.Height(x, z) + 0.25f, z);
		if (terrain.RayHits(origin, -settings.Sun)) {
			float shaded = float(v) * settings.ShadowFactor;
			if (!(shaded >= 0)) shaded = 0;
			if (!(shaded <= 255)) shaded = 255;
			v = int(shaded);
		}
	}
	return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

} // namespace

LightingSettings LightingSettings::FromConfig(const vec3& sun)
{
	LightingSettings s;
	s.NoLighting = Config::GetBool("NoLighting");
	s.TerrainShadow = Config::GetBool("TerrainShadow");
	s.DiffuseFactor = Config::GetFloat("DiffuseLightingFactor");
	s.ShadowFactor = Config::GetFloat("ShadowLightingFactor");
	s.Sun = sun;
	// Must precede normalize, which has no direction to keep for a zero vector. NaN needs its own
	// test because it fails the comparison.
	if (s.Sun.sqrmag() < 1e-12f || s.Sun.checknan()) s.Sun = vec3(0, -1, 0);
	s.Sun.normalize();
	return s;
}

bool LightingSettings::operator==(const LightingSettings& o) const
{
	// With ==, settings holding a NaN would never equal themselves. By bits they do, though 0 and
	// -0 then differ.
	auto same = [](float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); };
	return NoLighting == o.NoLighting && TerrainShadow == o.TerrainShadow && same(DiffuseFactor, o.DiffuseFactor) &&
		same(ShadowFactor, o.ShadowFactor) && same(Sun.x, o.Sun.x) && same(Sun.y, o.Sun.y) && same(Sun.z, o.Sun.z);
}

const TerrainSurface& LoadedTerrain()
{
	static const MeshSurface mesh;
	return mesh;
}

void ComputeLightmap(const GridLayout& g, const LightingSettings& settings, const TerrainSurface& terrain,
	uint8_t* out, void (*tick)())
{
	for (int r = 0; r < g.Rows; r++) {
		if (tick && r % 10 == 0) tick();
		uint8_t* row = out + size_t(r) * g.Columns;
		if (settings.NoLighting) {
			for (int c = 0; c < g.Columns; c++) row[c] = 255;
			continue;
		}
		// Texel units to metres is x 16/63, and 32768 turns map metres into world metres. For 16 m
		// cells s is 64 x 16/63, about 16.25 m. Positions come from the index rather than a
		// running sum, so rounding does not build up along a row.
		const float s = float(1 << g.SampleShift()) * 16.0f / 63.0f;
		const float x0 = float(g.TexelX) * 16.0f / 63.0f - 32768.0f;
		const float z = float(g.TexelZ) * 16.0f / 63.0f - 32768.0f + float(r) * s;
		for (int c = 0; c < g.Columns; c++) row[c] = SampleLight(x0 + float(c) * s, z, s, settings, terrain);
	}
}

} // namespace TerrainModel
