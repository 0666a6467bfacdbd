#pragma once

#include <string>
#include <vector>

// An elevation model read through GDAL (GeoTIFF, SRTM ".hgt", ASCII grids, 16-bit
// PNG and whatever else GDAL reads), north up, on square cells of whole metres'
// worth: geographic (degree) models are reprojected to a transverse Mercator
// projection about their centre, and no-data voids are filled from their edges.
namespace Mountain {

struct ElevationModel {
	int Width = 0;  // samples west to east
	int Height = 0; // samples north to south
	double CellSize = 0; // metres
	std::vector<float> Heights; // row-major, north row first, source units x vertical scale
	int FilledVoids = 0;        // samples that were no-data
	bool Reprojected = false;

	float At(int column, int row) const { return Heights[size_t(row) * Width + column]; }
};

// cellSize overrides a file without georeferencing (and must be given for one).
// Throws Error naming the file for a file that cannot be opened or read, a rotated
// or empty raster, or one that is all no-data.
ElevationModel LoadElevation(const std::string& path, double cellSize, double verticalScale);

} // namespace Mountain
