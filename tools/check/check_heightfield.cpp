/*
 * Hands the path to the heightfield reader's describer for section files and returns its text.
 */
#include "checkers.h"

#include "terrain/heightfieldfile.h"

std::string SummarizeHeightfield(const std::string& path)
{
	return Heightfield::DescribeSectionFile(path);
}
