#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class BinaryReader;
class BinaryWriter;

// The grid section of a mountain data file: rectangular grids of surface types
// (terrain/surfaceshader.h lists the types), coarse over the whole terrain and fine
// where the runs are. The mountain loader reads it after the heightfield; the
// mountain builder writes it; a standalone ".vgd" file holds just this section.
//
// Layout, 32-bit little-endian integers: the grid count, then per grid its width,
// height, origin x, origin z (in cells), shift (cells are 2^shift metres) and
// width x height cell bytes, z outer, x inner; only the low 4 bits of a cell count.
namespace TerrainModel {

// Map metres: world x or z + 32768, 0 at the terrain square's north-west corner.
constexpr int MAP_SIZE = 65536;
constexpr int MAX_GRIDS = 256;
constexpr int MAX_GRID_SHIFT = 16;
// Far above the finest grid a real mountain needs, low enough that a damaged size
// cannot ask for gigabytes of maps.
constexpr int64_t MAX_GRID_CELLS = int64_t(4096) * 4096;
// A grid section on its own is part of a mountain file and no larger than one.
constexpr uint64_t MAX_GRID_FILE_BYTES = uint64_t(1) << 30;

// The header of one grid record. Read and Write are the one definition of its layout.
struct GridHeader {
	int Width = 0;   // cells along x
	int Height = 0;  // cells along z
	int OriginX = 0; // in cells: map metres = OriginX << Shift
	int OriginZ = 0;
	int Shift = 0;   // log2 of the cell size in metres

	// Throws Error unless the grid has cells, a shift of 0 .. MAX_GRID_SHIFT, at most
	// MAX_GRID_CELLS cells and lies inside the terrain square. name goes into the message.
	void Validate(const char* name) const;
	int64_t CellCount() const { return int64_t(Width) * Height; }
};

// One grid as the file holds it, and the mountain builder's input.
struct GridCells {
	GridHeader Header;
	std::vector<uint8_t> Cells; // Width x Height surface types, row-major (z outer)

	GridCells() = default;
	GridCells(int width, int height, int originX, int originZ, int shift, uint8_t fill = 0);

	uint8_t At(int x, int z) const { return Cells[size_t(z) * Header.Width + x]; }
	void Set(int x, int z, uint8_t type) { Cells[size_t(z) * Header.Width + x] = type; }
	// Sets every cell of the rectangle [x0, x1) x [z0, z1), clipped to the grid.
	void Fill(int x0, int z0, int x1, int z1, uint8_t type);
};

// Reads the section at the reader's position and leaves the reader just after it.
// Throws Error (naming the file) for a damaged or truncated section.
std::vector<GridCells> ReadGridSection(BinaryReader& reader);
// Throws Error for a grid that could not be read back (bad header or cell count).
void WriteGridSection(BinaryWriter& writer, const std::vector<GridCells>& grids);

// A ".vgd" file holding just the section: one line about its grids for
// velmora-check. Throws Error for a damaged file or bytes after the section.
std::string DescribeGridSectionFile(const std::string& path);

} // namespace TerrainModel
