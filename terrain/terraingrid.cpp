/*
 * Reads, writes and describes the section of surface-type grids. ReadHeader and WriteHeader keep
 * the same field order, and both directions run GridHeader::Validate on a grid before handling its
 * cells, so no memory is sized from an unchecked header. DescribeGridSectionFile runs the same
 * reader over a whole file and sums up the result in one line.
 */
#include "terrain/terraingrid.h"

#include "core/binaryreader.h"
#include "core/error.h"

#include <algorithm>
#include <cstdio>

namespace TerrainModel {

namespace {

constexpr size_t HEADER_BYTES = 5 * 4;

GridHeader ReadHeader(BinaryReader& reader)
{
	GridHeader h;
	h.Width = reader.I32();
	h.Height = reader.I32();
	h.OriginX = reader.I32();
	h.OriginZ = reader.I32();
	h.Shift = reader.I32();
	return h;
}

void WriteHeader(BinaryWriter& writer, const GridHeader& h)
{
	writer.I32(h.Width);
	writer.I32(h.Height);
	writer.I32(h.OriginX);
	writer.I32(h.OriginZ);
	writer.I32(h.Shift);
}

} // namespace

// The order matters: the shift is known to be in range before it is used, and 64-bit products keep
// large origins from overflowing. A grid may end exactly on the far edge. For example, 512 cells
// of 16 m from cell 1792 span 28672 to 36864, well inside 65536.
void GridHeader::Validate(const char* name) const
{
	if (Width < 1 || Height < 1) throw Error::Format("%s: grid of %d x %d cells", name, Width, Height);
	if (Shift < 0 || Shift > MAX_GRID_SHIFT) throw Error::Format("%s: grid shift %d is outside 0 to %d", name, Shift, MAX_GRID_SHIFT);
	if (CellCount() > MAX_GRID_CELLS) {
		throw Error::Format("%s: grid of %d x %d cells exceeds the limit of %lld cells", name, Width, Height,
			(long long)MAX_GRID_CELLS);
	}
	const int64_t cell = int64_t(1) << Shift;
	const int64_t x0 = int64_t(OriginX) * cell, z0 = int64_t(OriginZ) * cell;
	const int64_t x1 = x0 + int64_t(Width) * cell, z1 = z0 + int64_t(Height) * cell;
	if (x0 < 0 || z0 < 0 || x1 > MAP_SIZE || z1 > MAP_SIZE) {
		throw Error::Format("%s: grid at cell (%d, %d) of %d x %d cells of %lld m leaves the terrain square", name,
			OriginX, OriginZ, Width, Height, (long long)cell);
	}
}

GridCells::GridCells(int width, int height, int originX, int originZ, int shift, uint8_t fill)
{
	Header.Width = width;
	Header.Height = height;
	Header.OriginX = originX;
	Header.OriginZ = originZ;
	Header.Shift = shift;
	// Validating first makes a bad size throw before the cells are allocated.
	Header.Validate("grid");
	Cells.assign(size_t(Header.CellCount()), fill);
}

void GridCells::Fill(int x0, int z0, int x1, int z1, uint8_t type)
{
	// Set has no bounds check, so this clipping is what keeps the writes inside Cells. An empty or
	// reversed rectangle changes nothing.
	x0 = std::max(x0, 0);
	z0 = std::max(z0, 0);
	x1 = std::min(x1, Header.Width);
	z1 = std::min(z1, Header.Height);
	for (int z = z0; z < z1; z++)
		for (int x = x0; x < x1; x++) Set(x, z, type);
}

std::vector<GridCells> ReadGridSection(BinaryReader& reader)
{
	const uint32_t count = reader.Count(reader.I32(), MAX_GRIDS, HEADER_BYTES, "grid count");
	std::vector<GridCells> grids(count);
	for (GridCells& grid : grids) {
		grid.Header = ReadHeader(reader);
		grid.Header.Validate(reader.Name().c_str());
		const uint32_t cells = reader.Count(grid.Header.CellCount(), MAX_GRID_CELLS, 1, "grid cells");
		grid.Cells.resize(cells);
		reader.Read(grid.Cells.data(), cells);
	}
	return grids;
}

void WriteGridSection(BinaryWriter& writer, const std::vector<GridCells>& grids)
{
	if (grids.size() > size_t(MAX_GRIDS)) throw Error::Format("Can't write %zu grids: the limit is %d", grids.size(), MAX_GRIDS);
	writer.I32(int32_t(grids.size()));
	for (const GridCells& grid : grids) {
		grid.Header.Validate("grid");
		// Cells is public and can be resized apart from Header; a mismatch would misplace
		// everything read after it. A throw here leaves the count and any earlier grids already in
		// the writer.
		if (int64_t(grid.Cells.size()) != grid.Header.CellCount()) {
			throw Error::Format("Can't write a grid of %d x %d cells with %zu cell bytes", grid.Header.Width,
				grid.Header.Height, grid.Cells.size());
		}
		WriteHeader(writer, grid.Header);
		writer.Write(grid.Cells.data(), grid.Cells.size());
	}
}

std::string DescribeGridSectionFile(const std::string& path)
{
	BinaryReader reader = BinaryReader::FromFile(path, MAX_GRID_FILE_BYTES);
	const std::vector<GridCells> grids = ReadGridSection(reader);
	if (!reader.AtEnd()) reader.Fail("bytes after the grid section");
	std::string text = "terrain grids, " + std::to_string(grids.size()) + (grids.size() == 1 ? " grid" : " grids");
	for (size_t i = 0; i < grids.size(); i++) {
		const GridHeader& h = grids[i].Header;
		unsigned used = 0;
		// One bit per type seen. The mask drops the bits that don't count and keeps the shift
		// within 0 to 15: cells 3, 19 and 5 set only bits 3 and 5, so two types are reported.
		for (uint8_t cell : grids[i].Cells) used |= 1u << (cell & 15);
		char line[160];
		std::snprintf(line, sizeof line, "%s %d x %d cells of %d m at (%d, %d) m, %d types", i ? ";" : ":", h.Width,
			h.Height, 1 << h.Shift, h.OriginX << h.Shift, h.OriginZ << h.Shift, __builtin_popcount(used));
		text += line;
	}
	return text;
}

} // namespace TerrainModel
