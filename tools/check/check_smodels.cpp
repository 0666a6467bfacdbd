/*
 * Loads a solid section into the model code's static tables, counts the solids by shape and finds
 * the largest radius, then clears the tables whether or not the load succeeded.
 */
#include "checkers.h"

#include "objects/model.h"
#include "objects/sbox.h"
#include "objects/scylinder.h"

#include "core/binaryreader.h"

#include <cstdio>

// A solid section written on its own, read with the game's solid loaders.
std::string SummarizeSModelSection(const std::string& path)
{
	BinaryReader reader = BinaryReader::FromFile(path, Model::MAX_SECTION_FILE_BYTES);
	InitSBox::Init();
	InitSCylinder::Init();
	int boxes = 0, cylinders = 0, solids = 0;
	float radius = 0;
	try {
		Model::LoadSModels(reader);
		if (!reader.AtEnd()) reader.Fail("bytes after the last solid record");
		// Index 0 is not counted as a solid, hence the minus one and the loop from 1: a count of 4
		// means solids 1 to 3.
		solids = Model::GetSModelCount() - 1;
		for (int i = 1; i <= solids; i++) {
			const SModel* solid = Model::GetSModel(i);
			boxes += dynamic_cast<const SBox*>(solid) != nullptr;
			cylinders += dynamic_cast<const SCylinder*>(solid) != nullptr;
			if (solid->Radius > radius) radius = solid->Radius;
		}
	} catch (...) {
		Model::Clear();
		throw;
	}
	Model::Clear();
	char text[120];
	std::snprintf(text, sizeof text, "solid section, %d solids (%d boxes, %d cylinders), largest radius %.2f", solids,
		boxes, cylinders, radius);
	return text;
}
