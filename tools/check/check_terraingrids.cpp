/*
 * Hands the path to the terrain model's describer for grid section files and returns its text.
 */
#include "checkers.h"

#include "terrain/terraingrid.h"

std::string SummarizeTerrainGrids(const std::string& path)
{
	return TerrainModel::DescribeGridSectionFile(path);
}
