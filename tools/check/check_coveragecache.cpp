/*
 * Hands the path to the terrain model's describer for coverage cache files and returns its text.
 */
#include "checkers.h"

#include "terrain/coveragecache.h"

std::string SummarizeCoverageCache(const std::string& path)
{
	return TerrainModel::DescribeCoverageCacheFile(path);
}
