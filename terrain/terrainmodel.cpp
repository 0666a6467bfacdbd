/*
 * Owns the loaded grids and drives their making: cells are read, resampled into type maps, then
 * given lightmaps from the cache or from a lighting pass. Load works on a local vector and
 * publishes it only when complete. The light used is remembered beside the grids, so that a later
 * rebuild can tell whether anything changed. Height and ray queries go straight to TerrainMesh.
 */
#include "terrain/terrainmodel.h"

#include "core/binaryreader.h"
#include "core/config.h"
#include "core/console.h"
#include "core/error.h"
#include "core/scripthost.h"
#include "render/weather.h"
#include "terrain/surfaceshader.h"
#include "terrain/terraingrid.h"
#include "terrain/terrainmesh.h"

#include <algorithm>

namespace TerrainModel {

namespace {

std::vector<Grid> Grids;
// What the lightmaps of Grids were lit with.
LightingSettings GridLighting;
// Borrowed, not owned: a replacement surface must outlive each lighting pass that uses it.
const TerrainSurface* LightingSurface = nullptr;
void (*LoadingTick)() = nullptr;

void Tick()
{
	if (LoadingTick) LoadingTick();
}

LightingSettings CurrentLighting()
{
	return LightingSettings::FromConfig(Weather::GetSunDirection());
}

const TerrainSurface& CurrentSurface()
{
	return LightingSurface ? *LightingSurface : LoadedTerrain();
}

// Serves both Load and RebuildLightmaps, so a tick callback still set is called during rebuilds
// too.
void ComputeLightmaps(std::vector<Grid>& grids, const LightingSettings& settings)
{
	for (Grid& g : grids) {
		Tick();
		// Sized first, because ComputeLightmap receives only a bare pointer to write through.
		g.Lightmap.assign(size_t(g.SampleCount()), 255);
		ComputeLightmap(g, settings, CurrentSurface(), g.Lightmap.data(), LoadingTick);
	}
}

// GetType takes the first grid that covers a point and GetMaps paints from the back, so both
// depend on this order. Grids equal in all three keys keep their section order.
void SortFinestFirst(std::vector<Grid>& grids)
{
	std::stable_sort(grids.begin(), grids.end(), [](const Grid& a, const Grid& b) {
		if (a.Shift != b.Shift) return a.Shift < b.Shift;
		if (a.GridX != b.GridX) return a.GridX < b.GridX;
		return a.GridZ < b.GridZ;
	});
}

// The cached maps stand in for the lighting pass only if the type maps the cache
// holds are exactly those the cells give now.
bool TakeCachedMaps(std::vector<Grid>& grids, CoverageCache& cache)
{
	// All type maps are compared before any lightmap is moved, so a refusal leaves the grids
	// untouched for the lighting pass.
	for (size_t i = 0; i < grids.size(); i++)
		if (!(cache.Grids[i].Types == grids[i].TypeMap)) return false;
	for (size_t i = 0; i < grids.size(); i++) grids[i].Lightmap = std::move(cache.Grids[i].Lightmap);
	return true;
}

void WriteCache(const std::string& path, const std::vector<Grid>& grids, const CacheSource& source, LoadResult* result)
{
	CoverageCache cache;
	cache.Source = source;
	cache.Grids.resize(grids.size());
	for (size_t i = 0; i < grids.size(); i++) {
		cache.Grids[i].Types = grids[i].TypeMap;
		cache.Grids[i].Lightmap = grids[i].Lightmap;
	}
	try {
		WriteCoverageCache(path, cache);
		result->CacheWritten = true;
	} catch (const Error& e) {
		Console::Printf("%s", e.GetMessage());
	}
}

} // namespace

void Open()
{
	Config::Open();
	Script::Register("terrain_rebuild_lightmaps", RebuildLightmaps_lua);
	Clear();
}

void Close()
{
	Clear();
}

void Clear()
{
	Grids.clear();
	// clear() alone keeps the vector's own storage.
	Grids.shrink_to_fit();
}

LoadResult Load(BinaryReader& mountain, const CacheFiles* cacheFiles)
{
	Clear();
	const std::vector<GridCells> cells = ReadGridSection(mountain);
	const size_t sectionEnd = mountain.Tell();

	std::vector<Grid> grids(cells.size());
	std::vector<GridLayout> layouts(cells.size());
	for (size_t i = 0; i < cells.size(); i++) {
		Tick();
		Grid& g = grids[i];
		// Assigns only the layout part of the grid; the next line copies that part back out for
		// the cache check.
		static_cast<GridLayout&>(g) = MakeGridLayout(cells[i].Header);
		layouts[i] = g;
		const std::vector<uint8_t> samples = ResampleCells(cells[i], g);
		g.TypeMap = RunLengthTypeMap::Encode(samples.data(), g.Rows, g.Columns);
	}

	LoadResult result;
	CacheSource source;
	// Lit by the sun the settings describe now ("SunTheta", "SunPhi", perhaps just set
	// by the mountain's preload.lua), whichever script last recomputed the weather's.
	Weather::RecalcSunDirection();
	source.Lighting = CurrentLighting();
	// The hash starts at byte 0, so a section at bytes 1000 to 1199 hashes 1200 bytes, with all
	// that precedes it. Taking exactly that many also puts the reader back just past the section.
	mountain.Seek(0);
	source.TerrainHash = HashBytes(mountain.Take(sectionEnd), sectionEnd);

	bool reused = false;
	if (cacheFiles) {
		CacheCheck check = CheckCoverageCache(cacheFiles->CachePath, cacheFiles->DataPath, source, layouts);
		result.Verdict = check.Verdict;
		result.Problem = check.Problem;
		if (check.Verdict == CacheVerdict::Reuse) {
			reused = TakeCachedMaps(grids, check.Cache);
			// The verdict must not stay Reuse, which promises that no lighting pass ran.
			if (!reused) result.Verdict = CacheVerdict::OtherLayout;
		}
	}
	if (!reused) {
		ComputeLightmaps(grids, source.Lighting);
		if (cacheFiles) WriteCache(cacheFiles->CachePath, grids, source, &result);
	}
	// Sorted only now: cache entries and layouts are matched to grids by index, in section order,
	// both when checking and when writing.
	SortFinestFirst(grids);
	Grids = std::move(grids);
	// Holds for reused maps too, since their cache was checked against this same lighting.
	GridLighting = source.Lighting;
	return result;
}

const std::vector<Grid>& GetGrids()
{
	return Grids;
}

int GetGridCount()
{
	return int(Grids.size());
}

bool RebuildLightmaps()
{
	const LightingSettings lighting = CurrentLighting();
	// Every weather script asks for a rebuild; one that keeps the light costs nothing.
	if (lighting == GridLighting) return false;
	ComputeLightmaps(Grids, lighting);
	GridLighting = lighting;
	// Requested after the maps are replaced, so tiles built afterwards read the new light.
	Surface::RequestFlushCache();
	return true;
}

int RebuildLightmaps_lua(lua_State*)
{
	// RebuildLightmaps takes the sun as it stands; without this step, newly set angles could
	// compare equal and be skipped.
	Weather::RecalcSunDirection();
	RebuildLightmaps();
	return 0;
}

void SetTerrainSurface(const TerrainSurface* surface)
{
	// Takes effect at the next lighting pass. RebuildLightmaps compares light settings only, so a
	// new surface alone does not trigger one.
	LightingSurface = surface;
}

void SetLoadingTickCallback(void (*tick)())
{
	LoadingTick = tick;
}

float GetHeight(float x, float z)
{
	return TerrainMesh::GetHeight(x, z);
}

// Only x and z matter; p.y is ignored, as it is in GetNormal.
float GetHeight(const vec3& p)
{
	return TerrainMesh::GetHeight(p.x, p.z);
}

vec3 GetNormal(const vec3& p)
{
	return TerrainMesh::GetNormal(p.x, p.z);
}

bool FindIntersectionCoarse(vec3* out, const vec3& start, const vec3& dir)
{
	return TerrainMesh::FindIntersectionCoarse(out, start, dir);
}

} // namespace TerrainModel
