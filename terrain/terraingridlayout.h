#pragma once

#include "terrain/terraingrid.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Where a grid's maps lie on the surface texel raster. Surface texel units are map
// metres x 63/16: the texel spacing of the finest texture tiles (16 m, 64 texels,
// 63 intervals). Map samples are 2^SampleShift() texel units apart, a little more
// than a cell, and sample (r, c) sits at texel (TexelX + c << e, TexelZ + r << e).
namespace TerrainModel {

struct GridLayout {
	int GridX = 0, GridZ = 0;   // origin in map metres
	int Width = 0, Height = 0;  // in cells
	int Shift = 0;              // cells are 2^Shift metres
	int TexelX = 0, TexelZ = 0; // origin in texel units, a multiple of 4
	int Columns = 0, Rows = 0;  // map samples; either may be 0 for a tiny coarse grid

	int SampleShift() const { return Shift + 2; }
	int SampleCount() const { return Columns * Rows; }
};

// Texel units of a whole number of map metres, rounded down.
inline int MetresToTexels(int metres) { return int((int64_t(metres) * 63) >> 4); }

// The layout of a validated header.
GridLayout MakeGridLayout(const GridHeader& header);

// The surface type of every map sample, Rows x Columns row-major: the cell under
// the sample, clamped to the grid.
std::vector<uint8_t> ResampleCells(const GridCells& grid, const GridLayout& layout);

} // namespace TerrainModel
