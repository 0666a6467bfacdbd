/*
 * Decodes a model section, refuses trailing bytes and names that are not plain, then counts the
 * models by file extension. The counts sit in a sorted map, so their order does not depend on the
 * order of the records.
 */
#include "checkers.h"

#include "objects/model.h"

#include "core/binaryreader.h"
#include "core/error.h"
#include "core/utility.h"

#include <cstdio>
#include <map>

// A model section written on its own: the records, with names that must be plain.
std::string SummarizeGModelSection(const std::string& path)
{
	BinaryReader reader = BinaryReader::FromFile(path, Model::MAX_SECTION_FILE_BYTES);
	const std::vector<Model::GModelRecord> records = Model::ReadGModelSection(reader);
	if (!reader.AtEnd()) reader.Fail("bytes after the last model record");
	std::map<std::string, int> kinds;
	for (const Model::GModelRecord& record : records) {
		Model::CheckPlainName(record.FileName.c_str(), "model file name");
		kinds[Utility::GetExtension(record.FileName.c_str())]++;
	}
	char text[80];
	std::snprintf(text, sizeof text, "model section, %zu models", records.size());
	std::string summary = text;
	for (const auto& [extension, count] : kinds) {
		// The extension is cut at 10 characters so that each piece fits the small buffer, which is
		// reused for every kind.
		std::snprintf(text, sizeof text, ", %d .%.10s", count, extension.c_str());
		summary += text;
	}
	return summary;
}
