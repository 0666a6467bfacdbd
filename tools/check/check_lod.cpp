/*
 * Decodes a level-of-detail file, requires plain model names and lists each level's distance and
 * model in stored order.
 */
#include "checkers.h"

#include "objects/staticlod.h"

#include "core/binaryreader.h"

#include <cstdio>

std::string SummarizeLOD(const std::string& path)
{
	BinaryReader reader = BinaryReader::FromFile(path, LOD::MAX_FILE_BYTES);
	const LODFile file = LOD::Decode(reader);
	for (const LODFile::Level& level : file.Levels) Model::CheckPlainName(level.ModelName.c_str(), "level model name");
	char text[80];
	std::snprintf(text, sizeof text, "level-of-detail model, %zu levels", file.Levels.size());
	std::string summary = text;
	for (const LODFile::Level& level : file.Levels) {
		// Comparing addresses finds the first level, which gets the colon; names are cut at 40
		// characters to fit the buffer.
		std::snprintf(text, sizeof text, "%s %g m %.40s", &level == &file.Levels[0] ? ":" : ",", level.Distance,
			level.ModelName.c_str());
		summary += text;
	}
	return summary;
}
