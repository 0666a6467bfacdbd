/*
 * Names a mountain's data file and its sections, and writes and checks the header at the front of
 * that file.
 */
#include "game/mountainfile.h"

#include "core/binaryreader.h"
#include "core/error.h"

namespace MountainFile {

const char* SectionName(Section section)
{
	switch (section) {
	case Section::Heightfield: return "heightfield";
	case Section::TerrainGrids: return "terrain grids";
	case Section::GModels: return "model table";
	case Section::SModels: return "solid table";
	case Section::Objects: return "object list";
	case Section::PolygonRegions: return "polygon regions";
	}
	// Reached only by a value outside the enumerators, such as a cast from an int.
	return "unknown section";
}

std::string DataFileName(const std::string& mountain)
{
	return mountain + EXTENSION;
}

void WriteHeader(BinaryWriter& writer)
{
	writer.I32(SIGNATURE);
	writer.I32(VERSION);
}

void ReadHeader(BinaryReader& reader, const std::string& fileName)
{
	// Messages carry the name; keep it short enough that the text survives the
	// 300-character message limit.
	const char* name = fileName.c_str();
	// The signature comes first, since the version means nothing in a foreign file.
	if (reader.I32() != SIGNATURE) throw Error::Format("Input file '%.200s' is not a Velmora terrain.", name);
	const int32_t version = reader.I32();
	// Only an exact match passes: with VERSION 12, a file of 11 is refused as old and one of 13 as
	// new.
	if (version < VERSION) {
		throw Error::Format("Input file '%.150s' is an old version.  Resave from latest Drafton.", name);
	}
	if (version > VERSION) {
		throw Error::Format(
			"Input file '%.150s' is in a new format.  You need an updated velmora.exe in order to load it.", name);
	}
}

} // namespace MountainFile
