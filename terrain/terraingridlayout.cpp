#include "terrain/terraingridlayout.h"

#include <algorithm>

namespace TerrainModel {

namespace {

int RoundDownTo4(int v) { return v & ~3; }

// Samples along one axis: from the origin texel to the grid's far edge rounded up
// to a multiple of 4 texel units.
int SampleCount(int originMetres, int cells, int shift, int originTexel)
{
	const int endMetres = originMetres + (cells << shift);
	return (RoundDownTo4(MetresToTexels(endMetres) + 3) - originTexel) >> (shift + 2);
}

// The cell under sample index i along one axis. The product with 1/63 stays a float
// product, not an exact division: which cell a sample on a cell edge takes hangs on it.
int CellUnderSample(int i, int e, int originTexel, int originMetres, int shift, int cells)
{
	const int texel = (i << e) + originTexel;
	const int metres = int(float(texel * 16) * 0.015873017f);
	const int cell = (metres - originMetres) >> shift;
	return std::clamp(cell, 0, cells - 1);
}

} // namespace

GridLayout MakeGridLayout(const GridHeader& header)
{
	GridLayout g;
	g.Width = header.Width;
	g.Height = header.Height;
	g.Shift = header.Shift;
	g.GridX = header.OriginX << header.Shift;
	g.GridZ = header.OriginZ << header.Shift;
	g.TexelX = RoundDownTo4(MetresToTexels(g.GridX));
	g.TexelZ = RoundDownTo4(MetresToTexels(g.GridZ));
	g.Columns = std::max(0, SampleCount(g.GridX, g.Width, g.Shift, g.TexelX));
	g.Rows = std::max(0, SampleCount(g.GridZ, g.Height, g.Shift, g.TexelZ));
	return g;
}

std::vector<uint8_t> ResampleCells(const GridCells& grid, const GridLayout& g)
{
	const int e = g.SampleShift();
	std::vector<int> cellColumn(g.Columns);
	for (int c = 0; c < g.Columns; c++) cellColumn[c] = CellUnderSample(c, e, g.TexelX, g.GridX, g.Shift, g.Width);

	std::vector<uint8_t> samples(size_t(g.SampleCount()));
	for (int r = 0; r < g.Rows; r++) {
		const int cellRow = CellUnderSample(r, e, g.TexelZ, g.GridZ, g.Shift, g.Height);
		const uint8_t* cells = grid.Cells.data() + size_t(cellRow) * g.Width;
		uint8_t* out = samples.data() + size_t(r) * g.Columns;
		for (int c = 0; c < g.Columns; c++) out[c] = cells[cellColumn[c]] & 15;
	}
	return samples;
}

} // namespace TerrainModel
