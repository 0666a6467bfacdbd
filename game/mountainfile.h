#pragma once

#include <cstdint>
#include <string>

class BinaryReader;
class BinaryWriter;

// The mountain data file "<mountain>.vmt": a header, then six sections back to back
// with no lengths or markers between them; each reader consumes exactly its own.
// Anything after the last section is ignored.
namespace MountainFile {

constexpr int32_t SIGNATURE = -1; // bytes FF FF FF FF
constexpr int32_t VERSION = 12;
constexpr size_t HEADER_BYTES = 8;
constexpr const char* EXTENSION = ".vmt";
// More than a hundred times the largest mountain the builder makes: a larger file is
// not read into memory.
constexpr uint64_t MAX_FILE_BYTES = uint64_t(1) << 30;

// The sections in file order, with the reader of each.
enum class Section : int {
	Heightfield,    // TerrainMesh::Load (terrain/heightfield.h writes it)
	TerrainGrids,   // TerrainModel::Load (terrain/terraingrid.h)
	GModels,        // Model::LoadGModels (objects/model.h)
	SModels,        // Model::LoadSModels
	Objects,        // Model::LoadObjects
	PolygonRegions, // PolygonRegion section (terrain/polygonregion_section.h)
};
constexpr int SECTION_COUNT = 6;
const char* SectionName(Section section);

// "<mountain>.vmt".
std::string DataFileName(const std::string& mountain);

void WriteHeader(BinaryWriter& writer);
// Reads and checks the signature and version; fileName (the data file's name, as
// the loader reports it) goes into the messages:
//   "Input file '<file>' is not a Velmora terrain."
//   "Input file '<file>' is an old version.  Resave from latest Drafton."
//   "Input file '<file>' is in a new format.  You need an updated velmora.exe in order to load it."
// A file too short for the header throws the reader's truncation error.
void ReadHeader(BinaryReader& reader, const std::string& fileName);

} // namespace MountainFile
