// The lookups of the surface type under a point and of a texture tile's maps.

#include "core/error.h"
#include "math/noise.h"
#include "terrain/terrainmodel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TerrainModel {

namespace {

constexpr int TILE = 64;

// One of the four corner types of a sample cell, chosen by comparing the noise bytes
// with the position inside the cell (fx, fz in 1/256 of a cell).
uint8_t Dither(const uint8_t corners[4], uint16_t noise, int fx, int fz)
{
	const int right = ((noise >> 8) ^ 128) < fx ? 1 : 0;
	const int down = ((noise & 255) ^ 128) < fz ? 2 : 0;
	return corners[right + down];
}

// Texel units of a map coordinate; false for a point far off the terrain (or NaN).
bool ToTexel(float world, int* texel)
{
	const float t = (world + 32768.0f) * 3.9374998f;
	if (!(t > -1e7f && t < 1e7f)) return false;
	*texel = int(std::lround(t));
	return true;
}

bool CoversTile(const Grid& g, int tx, int tz, int span)
{
	if (g.Columns < 2 || g.Rows < 2) return false;
	const int e = g.SampleShift();
	return g.TexelX <= tx && g.TexelZ <= tz && tx + span <= g.TexelX + ((g.Columns - 1) << e) &&
		tz + span <= g.TexelZ + ((g.Rows - 1) << e);
}

bool OverlapsTile(const Grid& g, int tx, int tz, int lastOffset)
{
	if (g.Columns < 1 || g.Rows < 1) return false;
	const int e = g.SampleShift();
	return tx + lastOffset >= g.TexelX && tz + lastOffset >= g.TexelZ && tx <= g.TexelX + ((g.Columns - 1) << e) &&
		tz <= g.TexelZ + ((g.Rows - 1) << e);
}

// A map at least as fine as the tile: each texel takes the sample it lies in.
void SampleGrid(const Grid& g, uint8_t light[TILE][TILE], uint8_t type[TILE][TILE], int tx, int tz, int step)
{
	const int e = g.SampleShift();
	for (int r = 0; r < TILE; r++) {
		const int oz = tz + r * step - g.TexelZ;
		if (oz < 0) continue;
		const int l = oz >> e;
		if (l >= g.Rows) break;
		TypeRowCursor types(g.TypeMap, l);
		const uint8_t* lightRow = g.Lightmap.data() + size_t(l) * g.Columns;
		for (int c = 0; c < TILE; c++) {
			const int ox = tx + c * step - g.TexelX;
			if (ox < 0) continue;
			const int h = ox >> e;
			if (h >= g.Columns) break;
			light[r][c] = lightRow[h];
			type[r][c] = types.Get(h);
		}
	}
}

// A map coarser than the tile: light interpolated bilinearly inside each sample
// cell, types dithered where the cell's corners differ. Exact integer weights from
// the texel's position, so a texel shared by two tiles gets the same values in both.
void InterpolateGrid(const Grid& g, uint8_t light[TILE][TILE], uint8_t type[TILE][TILE], int tx, int tz, int step,
	int d, const uint16_t noise[TILE][TILE])
{
	const int e = g.SampleShift();
	const int64_t cell = int64_t(1) << e;
	const int mask = (1 << e) - 1;
	const int centre = d < 8 ? 128 >> d : 0; // half a tile texel, in 1/256 of a cell

	// The columns the grid reaches, with their sample cell and weight.
	int firstColumn = TILE, lastColumn = -1;
	int cellOf[TILE], weightOf[TILE], fxOf[TILE];
	for (int c = 0; c < TILE; c++) {
		const int ox = tx + c * step - g.TexelX;
		if (ox < 0) continue;
		const int h = ox >> e;
		if (h >= g.Columns - 1) break;
		firstColumn = std::min(firstColumn, c);
		lastColumn = c;
		cellOf[c] = h;
		weightOf[c] = ox & mask;
		fxOf[c] = ((ox & mask) * 256 >> e) + centre;
	}
	if (lastColumn < 0) return;
	const int firstCell = cellOf[firstColumn];
	const int cellCount = cellOf[lastColumn] - firstCell + 2; // at most TILE / 2 + 2 for d >= 1
	uint8_t upperTypes[TILE], lowerTypes[TILE];

	int decodedRow = -1;
	for (int r = 0; r < TILE; r++) {
		const int oz = tz + r * step - g.TexelZ;
		if (oz < 0) continue;
		const int l = oz >> e;
		if (l >= g.Rows - 1) break;
		if (l != decodedRow) {
			TypeRowCursor upper(g.TypeMap, l), lower(g.TypeMap, l + 1);
			for (int k = 0; k < cellCount; k++) {
				upperTypes[k] = upper.Get(firstCell + k);
				lowerTypes[k] = lower.Get(firstCell + k);
			}
			decodedRow = l;
		}
		const int64_t wz = oz & mask;
		const int fz = int((wz * 256) >> e) + centre;
		const uint8_t* upperLight = g.Lightmap.data() + size_t(l) * g.Columns;
		const uint8_t* lowerLight = upperLight + g.Columns;
		for (int c = firstColumn; c <= lastColumn; c++) {
			const int h = cellOf[c], k = h - firstCell;
			const int64_t wx = weightOf[c];
			const int64_t sum = (upperLight[h] * (cell - wx) + upperLight[h + 1] * wx) * (cell - wz) +
				(lowerLight[h] * (cell - wx) + lowerLight[h + 1] * wx) * wz;
			light[r][c] = uint8_t((sum + (int64_t(1) << (2 * e - 1))) >> (2 * e));

			const uint8_t corners[4] = {upperTypes[k], upperTypes[k + 1], lowerTypes[k], lowerTypes[k + 1]};
			if (corners[0] == corners[1] && corners[0] == corners[2] && corners[0] == corners[3]) type[r][c] = corners[0];
			else type[r][c] = Dither(corners, noise[r][c], fxOf[c], fz);
		}
	}
}

} // namespace

int GetType(const vec3& p)
{
	int tx, tz;
	if (!ToTexel(p.x, &tx) || !ToTexel(p.z, &tz)) return 0;
	for (const Grid& g : GetGrids()) {
		const int e = g.SampleShift();
		const int ox = tx - g.TexelX, oz = tz - g.TexelZ;
		if (ox < 0 || oz < 0) continue;
		const int h = ox >> e, l = oz >> e;
		// The last column and row are never the base of a cell: the point falls
		// through to a coarser grid there.
		if (h >= g.Columns - 1 || l >= g.Rows - 1) continue;
		TypeRowCursor upper(g.TypeMap, l), lower(g.TypeMap, l + 1);
		const uint8_t corners[4] = {upper.Get(h), upper.Get(h + 1), lower.Get(h), lower.Get(h + 1)};
		const int fx = ((ox * 256) >> e) & 255;
		const int fz = ((oz * 256) >> e) & 255;
		return Dither(corners, Surface::Noise(tx, tz), fx, fz);
	}
	return 0;
}

void GetMaps(uint8_t light[64][64], uint8_t type[64][64], int tx, int tz, int L, const uint16_t noise[64][64])
{
	if (L < 6 || L > 24) throw Error::Format("GetMaps: tile exponent %d is outside 6 to 24", L);
	std::memset(light, 255, TILE * TILE);
	std::memset(type, 0, TILE * TILE);
	const std::vector<Grid>& grids = GetGrids();
	if (grids.empty()) return;

	const int step = 1 << (L - 6);
	const int span = 1 << L;
	size_t start = grids.size() - 1;
	for (size_t i = 0; i + 1 < grids.size(); i++) {
		if (CoversTile(grids[i], tx, tz, span)) {
			start = i;
			break;
		}
	}
	// Coarsest first, so finer grids overwrite wherever they reach.
	for (size_t i = start + 1; i-- > 0;) {
		const Grid& g = grids[i];
		if (!OverlapsTile(g, tx, tz, (TILE - 1) * step)) continue;
		const int d = g.SampleShift() - (L - 6);
		if (d <= 0) SampleGrid(g, light, type, tx, tz, step);
		else InterpolateGrid(g, light, type, tx, tz, step, d, noise);
	}
}

} // namespace TerrainModel
