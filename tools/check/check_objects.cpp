#include "checkers.h"
#include "countingstore.h"

#include "objects/model.h"
#include "objects/orientedstatic.h"
#include "objects/tree.h"

#include "core/binaryreader.h"

#include <cstdio>

// An object section written on its own, read with the object loaders of the world
// objects. Model indices resolve to no model: the model sections are not loaded.
std::string SummarizeObjectSection(const std::string& path)
{
	BinaryReader reader = BinaryReader::FromFile(path, Model::MAX_SECTION_FILE_BYTES);
	CountingStore store;
	Model::Open();
	InitOrientedStatic::Init();
	InitTreeClump::Init();
	InitTreeClump::DataInit();
	Model::SetStaticObjectStore(&store);
	const auto cleanUp = [] {
		InitTreeClump::DataClear();
		Model::Clear();
		Model::SetStaticObjectStore(nullptr);
	};
	try {
		Model::LoadObjects(reader);
		if (!reader.AtEnd()) reader.Fail("bytes after the last object record");
		InitTreeClump::PostLoad();
	} catch (...) {
		cleanUp();
		throw;
	}
	cleanUp();
	char text[80];
	std::snprintf(text, sizeof text, "object section, %d static objects placed", store.Count);
	return text;
}
