/*
 * Checks the terrain grid module against slow, plain calculations of the same answers. The lookup
 * tests load nested grids, keep unpacked copies of their samples, and compare single-point types
 * and 64 x 64 tile maps with values worked out from those copies. The lighting tests load uniform
 * grids over simple height functions, where the light can be computed by hand. Lightmaps are made
 * while grids load, so heights, sun and settings have to be in place before each load. The last
 * test replaces the height function with a loaded heightfield and follows the light cache through
 * several loads.
 */
#include "terrain/terrainmodel_fixture.h"

#include "core/error.h"
#include "game/mountainfile.h"
#include "support/tempdir.h"
#include "terrain/heightfield.h"
#include "terrain/terraingridlayout.h"
#include "terrain/terrainmesh.h"

#include <filesystem>

#include <algorithm>

using namespace TerrainModel;

namespace {

constexpr int TILE = 64;

// The maps of one grid unpacked, straight from the cells.
struct ReferenceGrid {
	// Both maps are row by row, Columns samples to a row, and share this layout; h counts samples
	// eastwards and l southwards.
	GridLayout g;
	std::vector<uint8_t> types;
	std::vector<uint8_t> light;

	int Type(int h, int l) const { return types[size_t(l) * g.Columns + h]; }
	int Light(int h, int l) const { return light[size_t(l) * g.Columns + h]; }
};

// Rounds towards minus infinity, where integer division would round towards zero. One texel west
// of a grid with shift 4 gives -1, not 0, so the callers' h < 0 test rejects it.
int FloorDiv(int a, int shift) { return int(std::floor(double(a) / double(1 << shift))); }

// Picks one of four corner types, ordered NW, NE, SW, SE, with fx and fz as weights out of 256.
// The high noise byte decides east and the low one south, each with its top bit flipped. Noise
// 0x8000 gives 0 and 128: any fx from 1 up picks east, but south needs fz of at least 129.
int DitherRef(const int t[4], uint16_t noise, int fx, int fz)
{
	const int bit0 = int(((noise >> 8) ^ 128) & 255) < fx;
	const int bit1 = int((noise & 255) ^ 128) < fz;
	return t[bit0 + 2 * bit1];
}

// The grids in lookup order (finest first, then west to east, then north to south),
// lightmaps taken from the loaded module (lighting is tested on its own).
std::vector<ReferenceGrid> Reference(const std::vector<GridCells>& cells)
{
	std::vector<ReferenceGrid> refs;
	for (const GridCells& c : cells) {
		ReferenceGrid r;
		r.g = MakeGridLayout(c.Header);
		r.types = ResampleCells(c, r.g);
		refs.push_back(r);
	}
	// The cells come in any order, but the lookups below stop at the first grid that matches, so
	// this order decides which grid wins where they overlap.
	std::stable_sort(refs.begin(), refs.end(), [](const ReferenceGrid& a, const ReferenceGrid& b) {
		return std::tie(a.g.Shift, a.g.GridX, a.g.GridZ) < std::tie(b.g.Shift, b.g.GridX, b.g.GridZ);
	});
	const std::vector<Grid>& loaded = GetGrids();
	EXPECT_EQ(loaded.size(), refs.size());
	// Bounded by both sizes, so a wrong grid count is reported by the expectation above instead of
	// reading past the end.
	for (size_t i = 0; i < refs.size() && i < loaded.size(); i++) {
		EXPECT_EQ(loaded[i].GridX, refs[i].g.GridX);
		EXPECT_EQ(loaded[i].Shift, refs[i].g.Shift);
		refs[i].light = loaded[i].Lightmap;
	}
	return refs;
}

// Type at a world position: round to the nearest surface texel, find the first grid with a full
// sample cell around it, then dither between that cell's corners.
int ReferenceType(const std::vector<ReferenceGrid>& refs, const vec3& p)
{
	const int tx = int(std::lround((p.x + 32768.0f) * 3.9374998f));
	const int tz = int(std::lround((p.z + 32768.0f) * 3.9374998f));
	for (const ReferenceGrid& r : refs) {
		const int e = r.g.SampleShift();
		const int h = FloorDiv(tx - r.g.TexelX, e), l = FloorDiv(tz - r.g.TexelZ, e);
		// The corners at h + 1 and l + 1 are read next, so the last sample column and row only
		// close the cell before them and don't start one.
		if (h < 0 || l < 0 || h >= r.g.Columns - 1 || l >= r.g.Rows - 1) continue;
		const int t[4] = {r.Type(h, l), r.Type(h + 1, l), r.Type(h, l + 1), r.Type(h + 1, l + 1)};
		// Position inside the sample cell in 1/256 steps. With e = 4 and 20 texels from the grid's
		// edge, h is 1 and fx is (5120 >> 4) & 255 = 64, a quarter of the way to the next sample.
		const int fx = (((tx - r.g.TexelX) * 256) >> e) & 255;
		const int fz = (((tz - r.g.TexelZ) * 256) >> e) & 255;
		return DitherRef(t, Surface::Noise(tx, tz), fx, fz);
	}
	return 0;
}

// One texel of a tile: the first grid in lookup order that reaches it decides.
void ReferenceTexel(const std::vector<ReferenceGrid>& refs, int px, int pz, int L, uint16_t noise, int* light,
	int* type)
{
	*light = 255;
	*type = 0;
	for (const ReferenceGrid& r : refs) {
		const int e = r.g.SampleShift();
		// Texels of a tile lie 1 << (L - 6) apart and samples 1 << e apart, so d is how many
		// doublings the samples are coarser than the tile.
		const int d = e - (L - 6);
		const int h = FloorDiv(px - r.g.TexelX, e), l = FloorDiv(pz - r.g.TexelZ, e);
		// The tile is no finer than the samples, so one sample is taken as it is. No neighbour is
		// read, which is why the last column and row count as inside here but not below.
		if (d <= 0) {
			if (h < 0 || l < 0 || h >= r.g.Columns || l >= r.g.Rows) continue;
			*light = r.Light(h, l);
			*type = r.Type(h, l);
			return;
		}
		if (h < 0 || l < 0 || h >= r.g.Columns - 1 || l >= r.g.Rows - 1) continue;
		const double u = double(px - r.g.TexelX - (h << e)) / double(1 << e);
		const double v = double(pz - r.g.TexelZ - (l << e)) / double(1 << e);
		const double top = r.Light(h, l) * (1 - u) + r.Light(h + 1, l) * u;
		const double bottom = r.Light(h, l + 1) * (1 - u) + r.Light(h + 1, l + 1) * u;
		*light = int(std::floor(top * (1 - v) + bottom * v + 0.5));
		const int t[4] = {r.Type(h, l), r.Type(h + 1, l), r.Type(h, l + 1), r.Type(h + 1, l + 1)};
		// Half a tile texel in 1/256 of a sample cell, so types are weighed at the texel's middle
		// while light is taken at its corner. With d = 2, offsets of 0, 64, 128 and 192 become 32,
		// 96, 160 and 224.
		const int centre = 128 >> d;
		*type = DitherRef(t, noise, int(std::floor(u * 256)) + centre, int(std::floor(v * 256)) + centre);
		return;
	}
}

// Inverse of the rounding in ReferenceType, for placing a point on a chosen texel.
float WorldOfTexel(int texel) { return float(texel) / 3.9374998f - 32768.0f; }

// Coarse over everything, a medium grid, two fine grids of the same cell size (one
// wide enough for checkpoints and reaching past the medium grid), all of random types.
std::vector<GridCells> NestedGrids()
{
	// Listed coarsest first, so loading has to reorder them before the finest can win.
	return {
		RandomGrid(40, 30, 10, 12, 6, 1),   // 640 .. 3200 x 768 .. 2688 m
		RandomGrid(60, 50, 60, 70, 4, 2),   // 960 .. 1920 x 1120 .. 1920 m
		RandomGrid(200, 100, 300, 330, 2, 3), // 1200 .. 2000 x 1320 .. 1720 m
		RandomGrid(30, 30, 500, 300, 2, 4),   // 2000 .. 2120 x 1200 .. 1320 m
	};
}

// Heights from 10 to 70 m with changing slopes, so the lightmaps vary and light read from the
// wrong sample can show up.
float Wavy(float x, float z) { return 40.0f + 30.0f * std::sin(x / 50.0f) * std::cos(z / 70.0f); }

// Indexed [row][column], rows running along z.
struct TileMaps {
	uint8_t light[TILE][TILE];
	uint8_t type[TILE][TILE];
	uint16_t noise[TILE][TILE];
};

// The tile of `level` (metres 2^level) with its corner at map metres (x, z).
void MakeTile(TileMaps* t, int x, int z, int level)
{
	// There are 63 texels to 16 m, so a tile 2^level metres wide spans exactly 63 steps of 1 << (L
	// - 6) texels. At level 8 that is 256 m, 1008 texels and a step of 16. The 64th texel
	// therefore lies on the next tile's first one. Corners must be multiples of 16 m for the shift
	// to lose nothing.
	const int tx = (x * 63) >> 4, tz = (z * 63) >> 4, L = level + 2;
	// The noise comes first because GetMaps takes it as input; the reference later dithers with
	// the same values.
	Surface::GenerateNoise(t->noise, tx, tz, L);
	GetMaps(t->light, t->type, tx, tz, L, t->noise);
}

} // namespace

// Loads the nested grids over wavy ground for each test and keeps the reference copies beside
// them.
class TerrainModelLookup : public TerrainModelTest {
protected:
	void SetUp() override
	{
		TerrainModelTest::SetUp();
		// Set before LoadGrids, which lights the grids from these heights; Reference comes last
		// because it copies the finished lightmaps.
		surface.height = Wavy;
		cells = NestedGrids();
		LoadGrids(cells);
		refs = Reference(cells);
	}

	std::vector<GridCells> cells;
	std::vector<ReferenceGrid> refs;
};

TEST_F(TerrainModelLookup, GridsAreSortedFinestFirstThenWestToEast)
{
	const std::vector<Grid>& grids = GetGrids();
	ASSERT_EQ(grids.size(), 4u);
	EXPECT_EQ(grids[0].GridX, 1200);
	EXPECT_EQ(grids[1].GridX, 2000);
	EXPECT_EQ(grids[2].Shift, 4);
	EXPECT_EQ(grids[3].Shift, 6);
	EXPECT_GE(grids[0].Columns, 128) << "the wide grid must reach its checkpoints";
}

TEST_F(TerrainModelLookup, GetTypeAgreesWithTheUnpackedReference)
{
	std::vector<vec3> points;
	std::mt19937 random(11);
	for (int i = 0; i < 4000; i++) {
		// Map metres 600 to 3300 by 700 to 2800, a little more than the coarse grid covers, so
		// some points miss every grid.
		const float x = 600.0f + float(random() % 2700000) / 1000.0f - 32768.0f;
		const float z = 700.0f + float(random() % 2100000) / 1000.0f - 32768.0f;
		points.emplace_back(x, 0.0f, z);
	}
	// Along every grid's edges, where a lookup falls through to the next grid.
	for (const ReferenceGrid& r : refs) {
		const int e = r.g.SampleShift();
		// The texels of the last sample column and row, where a point lookup stops using this
		// grid.
		const int lastX = r.g.TexelX + ((r.g.Columns - 1) << e), lastZ = r.g.TexelZ + ((r.g.Rows - 1) << e);
		for (int along = r.g.TexelZ - 8; along < lastZ + 8; along += 3) {
			// Two texels to either side of the edge catch a boundary that is off by one.
			for (int dx : {-2, -1, 0, 1, 2}) {
				points.emplace_back(WorldOfTexel(r.g.TexelX + dx), 0.0f, WorldOfTexel(along));
				points.emplace_back(WorldOfTexel(lastX + dx), 0.0f, WorldOfTexel(along));
			}
		}
		for (int along = r.g.TexelX - 8; along < lastX + 8; along += 3) {
			for (int dz : {-2, -1, 0, 1, 2}) {
				points.emplace_back(WorldOfTexel(along), 0.0f, WorldOfTexel(r.g.TexelZ + dz));
				points.emplace_back(WorldOfTexel(along), 0.0f, WorldOfTexel(lastZ + dz));
			}
		}
	}
	int mismatches = 0;
	for (const vec3& p : points) {
		const int expected = ReferenceType(refs, p);
		// Counts every mismatch but prints only the first five.
		if (GetType(p) != expected && ++mismatches <= 5)
			ADD_FAILURE() << "type at (" << p.x << ", " << p.z << "): " << GetType(p) << ", expected " << expected;
	}
	EXPECT_EQ(mismatches, 0);
}

TEST_F(TerrainModelLookup, GetMapsAgreesWithTheUnpackedReference)
{
	std::mt19937 random(5);
	struct Tile {
		int x, z, level;
	};
	std::vector<Tile> tiles;
	// Level 4 is L = 6 with a step of one texel, the finest tile tried here; level 11 steps 128
	// texels.
	for (int level = 4; level <= 11; level++) {
		const int size = 1 << level;
		for (int i = 0; i < 12; i++)
			tiles.push_back({int(512 + random() % 2800) & ~(size - 1), int(640 + random() % 2100) & ~(size - 1), level});
		// Tiles on the corners of every grid, where grids start and stop reaching.
		for (const GridCells& c : cells) {
			// The grid's extent in map metres. Masking with ~(size - 1) then rounds down to a tile
			// corner, and going back by size adds the tile before it.
			const int x0 = c.Header.OriginX << c.Header.Shift, z0 = c.Header.OriginZ << c.Header.Shift;
			const int x1 = x0 + (c.Header.Width << c.Header.Shift), z1 = z0 + (c.Header.Height << c.Header.Shift);
			for (int x : {x0, x1})
				for (int z : {z0, z1})
					for (int back : {0, size}) tiles.push_back({(x - back) & ~(size - 1), (z - back) & ~(size - 1), level});
		}
	}
	TileMaps t;
	for (const Tile& tile : tiles) {
		MakeTile(&t, tile.x, tile.z, tile.level);
		const int tx = (tile.x * 63) >> 4, tz = (tile.z * 63) >> 4, L = tile.level + 2, step = 1 << (L - 6);
		int mismatches = 0;
		for (int r = 0; r < TILE; r++) {
			for (int c = 0; c < TILE; c++) {
				int light, type;
				ReferenceTexel(refs, tx + c * step, tz + r * step, L, t.noise[r][c], &light, &type);
				if ((t.light[r][c] != light || t.type[r][c] != type) && ++mismatches <= 3) {
					ADD_FAILURE() << "tile (" << tile.x << ", " << tile.z << ") level " << tile.level << " texel " << r
								  << "," << c << ": light " << int(t.light[r][c]) << "/" << light << " type "
								  << int(t.type[r][c]) << "/" << type;
				}
			}
		}
		// One bad tile is enough to report; the others would mostly repeat it.
		if (mismatches) return;
	}
}

TEST_F(TerrainModelLookup, NeighbouringTilesShareTheirEdgeTexels)
{
	TileMaps a, east, south;
	for (int level = 4; level <= 12; level++) {
		const int size = 1 << level;
		// The tiles at each grid's corners, where grids start and stop reaching, and
		// their neighbours.
		std::vector<std::pair<int, int>> corners;
		for (const GridCells& c : cells) {
			const int x0 = c.Header.OriginX << c.Header.Shift, z0 = c.Header.OriginZ << c.Header.Shift;
			const int x1 = x0 + (c.Header.Width << c.Header.Shift), z1 = z0 + (c.Header.Height << c.Header.Shift);
			// Stepping back 8 m picks the tile just before the corner, so its neighbour starts at
			// or beyond the edge. At level 4 a corner at 1200 m gives the tile from 1184 to 1200
			// m.
			for (int x : {x0, x1})
				for (int z : {z0, z1}) corners.emplace_back(x - 8, z - 8);
		}
		for (const auto& [x, z] : corners) {
			const int cx = x & ~(size - 1), cz = z & ~(size - 1);
			MakeTile(&a, cx, cz, level);
			MakeTile(&east, cx + size, cz, level);
			MakeTile(&south, cx, cz + size, level);
			for (int i = 0; i < TILE; i++) {
				// Texel 63 of one tile and texel 0 of the next are the same place. Types are
				// dithered, so they also rely on both tiles getting the same noise there.
				ASSERT_EQ(a.light[i][TILE - 1], east.light[i][0]) << "level " << level << " at " << cx << "," << cz;
				ASSERT_EQ(a.type[i][TILE - 1], east.type[i][0]) << "level " << level << " at " << cx << "," << cz;
				ASSERT_EQ(a.light[TILE - 1][i], south.light[0][i]) << "level " << level << " at " << cx << "," << cz;
				ASSERT_EQ(a.type[TILE - 1][i], south.type[0][i]) << "level " << level << " at " << cx << "," << cz;
			}
		}
	}
}

TEST_F(TerrainModelLookup, OutsideEveryGridIsType0AtFullLight)
{
	// The third point is level with the coarse grid in z but west of it. The last three cannot be
	// turned into an int, so they are checked against 0 directly and not through ReferenceType.
	for (const vec3& p : {vec3(-32768.0f, 0, -32768.0f), vec3(0, 0, 0), vec3(-32768.0f + 100.0f, 0, -32768.0f + 2000.0f),
			 vec3(1e30f, 0, 0), vec3(NAN, 0, 0), vec3(0, 0, -INFINITY)})
		EXPECT_EQ(GetType(p), 0) << p.x << "," << p.z;
	TileMaps t;
	MakeTile(&t, 40000, 40000, 6);
	for (int r = 0; r < TILE; r++) {
		for (int c = 0; c < TILE; c++) {
			ASSERT_EQ(t.light[r][c], 255);
			ASSERT_EQ(t.type[r][c], 0);
		}
	}
	// A 256 m tile across the coarse grid's west edge (640 m): its west half is outside.
	MakeTile(&t, 512, 1024, 8);
	// Texels are about 4 m apart here: column 5 is near 532 m, outside, and column 60 near 756 m,
	// inside. Only light is checked inside, since a random type may itself be 0.
	EXPECT_EQ(t.light[10][5], 255);
	EXPECT_EQ(t.type[10][5], 0);
	EXPECT_NE(t.light[10][60], 255);
}

TEST_F(TerrainModelTest, LastSampleColumnAndRowFallThroughToTheCoarserGrid)
{
	// Fine grid of type 7 over a coarse one of type 3.
	LoadGrids({GridCells(16, 16, 0, 0, 6, 3), GridCells(32, 32, 64, 64, 2, 7)});
	// The fine grid was given second but sorts first. Each grid has a single type, so dithering
	// cannot affect the answers.
	const Grid& fine = GetGrids()[0];
	ASSERT_EQ(fine.Shift, 2);
	const int e = fine.SampleShift();
	const int lastX = fine.TexelX + ((fine.Columns - 1) << e);
	const float z = WorldOfTexel(fine.TexelZ + 40);
	EXPECT_EQ(GetType(vec3(WorldOfTexel(lastX - 1), 0, z)), 7);
	EXPECT_EQ(GetType(vec3(WorldOfTexel(lastX), 0, z)), 3);
	const int lastZ = fine.TexelZ + ((fine.Rows - 1) << e);
	EXPECT_EQ(GetType(vec3(WorldOfTexel(fine.TexelX + 40), 0, WorldOfTexel(lastZ - 1))), 7);
	EXPECT_EQ(GetType(vec3(WorldOfTexel(fine.TexelX + 40), 0, WorldOfTexel(lastZ))), 3);
}

TEST_F(TerrainModelTest, ZeroGridsAndTinyGridsAnswerType0)
{
	LoadGrids({});
	EXPECT_EQ(GetGridCount(), 0);
	EXPECT_EQ(GetType(vec3(0, 0, 0)), 0);
	// One 1024 m cell has no sample cell at all.
	LoadGrids({GridCells(1, 1, 32, 32, 10, 9)});
	// The grid is kept although it has no columns, so lookups inside its cell must pass over it.
	ASSERT_EQ(GetGridCount(), 1);
	EXPECT_EQ(GetGrids()[0].Columns, 0);
	EXPECT_EQ(GetType(vec3(200, 0, 200)), 0);
	TileMaps t;
	MakeTile(&t, 32768, 32768, 8);
	EXPECT_EQ(t.light[0][0], 255);
	EXPECT_EQ(t.type[0][0], 0);
}

TEST_F(TerrainModelTest, ADamagedSectionLeavesNoGrids)
{
	// A good load first, so that there are grids to lose when the damaged one fails.
	LoadGrids({GridCells(4, 4, 0, 0, 6, 3)});
	ASSERT_EQ(GetGridCount(), 1);
	std::vector<uint8_t> bytes = SectionBytes({GridCells(4, 4, 0, 0, 6, 3)});
	bytes.pop_back();
	BinaryReader reader(bytes, "short.vgd");
	EXPECT_THROW(Load(reader, nullptr), Error);
	EXPECT_EQ(GetGridCount(), 0);
	// This point lies within the grid loaded before, and would still answer 3 if that grid had
	// survived.
	EXPECT_EQ(GetType(vec3(-32768.0f + 100, 0, -32768.0f + 100)), 0);
}

TEST_F(TerrainModelTest, GetMapsRefusesTilesFinerThanTheSurfaceTexels)
{
	TileMaps t;
	// L = 5 would need a step of half a texel.
	EXPECT_THROW(GetMaps(t.light, t.type, 0, 0, 5, t.noise), Error);
}

TEST_F(TerrainModelTest, LightFollowsTheSlopeTheSunAndTheSettings)
{
	const vec3 overhead(0, -1, 0);
	struct Case {
		const char* name;
		std::function<float(float, float)> height;
		const char* settings;
		vec3 sun;
		int expected;
	};
	// Light is 255 less (1 - n.sun) x 1.2 x 255, stopping at 0. Tilted by 0.5 rad under an
	// overhead sun, n.sun is 0.878 and the light 218. On the steep slope n.sun is about -0.9, far
	// past the point where light reaches 0.
	const float slope = std::tan(0.5f); // a plane tilted by 0.5 rad, rising to the east
	const float cosine = std::cos(0.5f);
	const Case cases[] = {
		{"flat, sun overhead", [](float, float) { return 5.0f; }, "", overhead, 255},
		// n.sun = 2/3: 255 - round(1/3 x 1.2 x 255) = 255 - 102.
		{"flat, sun along (-2, -2, 1)", [](float, float) { return 5.0f; }, "", vec3(-2, -2, 1), 153},
		{"slope, sun overhead", [=](float x, float) { return x * slope; }, "", overhead,
			255 - int(std::lround((1 - cosine) * 1.2f * 255))},
		// The sun falls square onto the slope: full light.
		{"slope facing the sun", [=](float x, float) { return x * slope; }, "", vec3(std::sin(0.5f), -cosine, 0), 255},
		{"steep slope away from a low sun", [](float x, float) { return -4 * x; }, "", vec3(1, -0.2f, 0), 0},
		{"no lighting", [](float x, float) { return -4 * x; }, "NoLighting = 1", vec3(1, -0.2f, 0), 255},
		{"no diffuse factor", [](float x, float) { return -4 * x; }, "DiffuseLightingFactor = 0", vec3(1, -0.2f, 0), 255},
		{"shadow on without a ridge", [](float, float) { return 5.0f; }, "TerrainShadow = 1", vec3(-2, -2, 1), 153},
	};
	for (const Case& c : cases) {
		Config::SetDefaults();
		// Cleared for each case so that the "no lighting" setting doesn't carry over to those
		// after it.
		Config::Set("NoLighting", nullptr);
		if (*c.settings) Run(c.settings);
		surface.height = c.height;
		SetSun(c.sun);
		LoadGrids({GridCells(8, 8, 100, 100, 3, 4)});
		const std::vector<uint8_t>& light = GetGrids()[0].Lightmap;
		// An empty lightmap would let the loop below pass without checking anything.
		ASSERT_FALSE(light.empty());
		for (uint8_t v : light) ASSERT_NEAR(v, c.expected, 1) << c.name;
	}
}

TEST_F(TerrainModelTest, TerrainShadowDimsTheValleyBehindARidge)
{
	// A 200 m wall across x = 2000 m (map) with the sun low in the east: samples west
	// of it are in its shadow, samples east of it are not.
	const float wallX = 2000.0f - 32768.0f;
	// The sun drops 1 m for every 2 m, so a 200 m wall shades 400 m of flat ground, more than the
	// 208 m of grid west of it.
	surface.height = [=](float x, float) { return std::fabs(x - wallX) < 4 ? 200.0f : 0.0f; };
	SetSun(vec3(-1, -0.5f, 0));
	Run("TerrainShadow = 1");
	LoadGrids({GridCells(64, 4, 448, 500, 2)}); // 1792 .. 2048 m
	const Grid& g = GetGrids()[0];
	const float facing = 0.5f / std::sqrt(1.25f); // n.sun of flat ground
	// n.sun is 0.447, which gives 255 - 169 = 86 in the light and, at half that, 43 in shadow.
	const int lit = 255 - int(std::lround((1 - facing) * 1.2f * 255));
	const int shadowed = int(float(lit) * 0.5f);
	int row = 1;
	for (int c = 0; c < g.Columns; c++) {
		const float x = float(g.TexelX + (c << g.SampleShift())) * 16.0f / 63.0f - 32768.0f;
		if (std::fabs(x - wallX) < 12) continue; // on the wall's flanks
		const int v = g.Lightmap[size_t(row) * g.Columns + c];
		if (x < wallX) EXPECT_EQ(v, shadowed) << "west of the wall at " << x;
		else EXPECT_EQ(v, lit) << "east of the wall at " << x;
	}
}

TEST_F(TerrainModelTest, RebuildLightmapsScriptUsesTheNewSettingsAndFlushesTiles)
{
	surface.height = Wavy;
	LoadGrids({GridCells(20, 20, 100, 100, 3, 4)});
	// Shows that lighting had an effect, so the 255s after the rebuild must come from the new
	// setting.
	ASSERT_NE(GetGrids()[0].Lightmap[0], 255);
	// Taken after loading, so only flushes from the rebuild are counted.
	const int before = flushCount;
	Run("NoLighting = 1");
	Run("terrain_rebuild_lightmaps()");
	for (uint8_t v : GetGrids()[0].Lightmap) ASSERT_EQ(v, 255);
	EXPECT_EQ(flushCount, before + 1);
}

TEST_F(TerrainModelTest, LightsTheLoadedHeightfieldAndTheCacheFollowsItsHeights)
{
	// A data file of a heightfield and grids: a 16 m wide wall at map x = 2000 m on
	// ground at 100 m, the grid across it, the sun low in the east.
	SetTerrainSurface(nullptr);
	SetSun(vec3(-1, -0.5f, 0));
	Run("TerrainShadow = 1");
	const int wallX = 2000 - 32768;
	auto dataFile = [&](int wallHeight) {
		const Heightfield::Tree tree = Heightfield::BuildTree(
			[=](int x, int) { return uint16_t((std::abs(x - wallX) <= 8 ? 100 + wallHeight : 100) * 16); },
			[](const Heightfield::NodeBox& b) {
				// Fine nodes only around the grid and the wall, so the 16 m wall keeps its shape
				// while the rest of the map stays coarse and quick to build.
				const bool near = b.OriginX < -30650 && b.OriginX + (2 << b.Level) > -31050 && b.OriginZ < -30700 &&
					b.OriginZ + (2 << b.Level) > -30850;
				return near ? b.Level >= 1 : b.Level >= 9;
			});
		BinaryWriter w;
		Heightfield::WriteHeightfield(w, tree);
		WriteGridSection(w, {GridCells(64, 4, 448, 500, 2)}); // 1792 .. 2048 m
		return std::string(w.Data().begin(), w.Data().end());
	};
	TempDir dir;
	CacheFiles files{dir.Write("wall.vmt", dataFile(200)), dir / "wall.dat"};
	auto load = [&] {
		BinaryReader reader = BinaryReader::FromFile(files.DataPath, MountainFile::MAX_FILE_BYTES);
		// Both loads share one reader and follow the order the sections were written in. The
		// heightfield must also come first because lighting the grids needs its heights.
		TerrainMesh::Load(reader);
		const LoadResult result = Load(reader, &files);
		EXPECT_TRUE(reader.AtEnd());
		return result;
	};
	// No cache file exists yet; this load leaves one behind, whose time is read further down.
	EXPECT_EQ(load().Verdict, CacheVerdict::Missing);

	const Grid& g = GetGrids()[0];
	const float facing = 0.5f / std::sqrt(1.25f);
	const int lit = 255 - int(std::lround((1 - facing) * 1.2f * 255));
	int west = 0, east = 0;
	for (int c = 0; c < g.Columns; c++) {
		const float x = float(g.TexelX + (c << g.SampleShift())) * 16.0f / 63.0f - 32768.0f;
		if (std::fabs(x - float(wallX)) < 16) continue;
		// Row 1, as in the ridge test above.
		const int v = g.Lightmap[size_t(g.Columns) + c];
		EXPECT_EQ(v, x < float(wallX) ? int(float(lit) * 0.5f) : lit) << "at " << x;
		(x < float(wallX) ? west : east)++;
	}
	// Guards against the loop having skipped nearly all samples on one side.
	EXPECT_GT(west, 40);
	EXPECT_GT(east, 5);

	// The same grids over other heights: the cache is not theirs, even when it is the
	// newer file.
	dir.Write("wall.vmt", dataFile(199));
	// Makes the source an hour older than the cache, so comparing file times alone would accept
	// it. Only the wall's height differs, 199 m against 200 m.
	std::filesystem::last_write_time(files.DataPath, std::filesystem::last_write_time(files.CachePath) - std::chrono::hours(1));
	EXPECT_EQ(load().Verdict, CacheVerdict::OtherSource);
	// The load before it replaced the cache with one for the new heights, so the same file now
	// matches.
	EXPECT_EQ(load().Verdict, CacheVerdict::Reuse);
	// The heightfield is module-wide state that this fixture's TearDown doesn't clear.
	TerrainMesh::Clear();
}
