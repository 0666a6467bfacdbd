#pragma once

#include "objects/model.h"

#include <cstdint>
#include <string>
#include <vector>

// The ".vmm" mesh file in memory, as written: per block the vertices, the UVs and
// the faces that index both. Build one and hand it to VMM::WriteFile to make a model
// file; VMM::Decode gives it back.
struct VMMFace {
	uint16_t Vertex[3] = {};
	bool Textured = true;
	uint16_t UV[3] = {};    // textured faces only
	std::string Texture;    // textured faces only: the image's file name
	int32_t Colour = 0;     // untextured faces only; the game does not use it
};

struct VMMUV {
	float u = 0, v = 0;
};

struct VMMBlock {
	std::vector<vec3> Vertices;
	std::vector<VMMUV> UVs;
	std::vector<VMMFace> Faces;
};

struct VMMFile {
	std::vector<VMMBlock> Blocks;
};

namespace VMM {

constexpr uint32_t SIGNATURE = 'V' | ('M' << 8) | ('M' << 16);
constexpr uint32_t VERSION = 1;
constexpr size_t TEXTURE_LINE_MAX = 78;
constexpr uint32_t MAX_BLOCKS = 65536;
constexpr uint32_t MAX_FACES = 1 << 22;
// A mesh file is read whole; a larger one is refused before it is.
constexpr uint64_t MAX_FILE_BYTES = uint64_t(256) << 20;

// Throws Error when the file cannot hold the data (counts beyond 16 bits, an index
// beyond its list, a texture name that is not a plain name of at most 78 characters).
std::vector<uint8_t> Encode(const VMMFile& file);
void WriteFile(const std::string& path, const VMMFile& file);
// Checks every count and index; throws Error naming the file.
VMMFile Decode(BinaryReader& reader);

} // namespace VMM

// A textured triangle mesh: one drawable batch per file block.
class MeshModel : public GModel {
public:
	// One block: a vertex and a UV per distinct (vertex, UV) pair of its faces,
	// numbered in ascending (vertex, UV) order, and three indices per face.
	struct MeshData {
		// Throws Error when the block needs more than 65536 distinct corners.
		MeshData(const VMMBlock& block, const char* modelName);

		int VertexCount = 0; // counts of the file block
		int UVCount = 0;
		int FaceCount = 0;
		std::vector<vec3> Vertices;
		std::vector<float> UVs; // two per vertex
		std::vector<uint16_t> Indices;
		Render::Texture* Texture = nullptr; // the first textured face's; registry-owned
		float Radius = 0;                    // of every file vertex, used or not
	};

	MeshModel(const VMMFile& file, const char* modelName);

	int GetMeshCount() const { return static_cast<int>(Meshes.size()); }
	const MeshData& GetMesh(int i) const { return Meshes[i]; }

	void Render(ViewState& state, int clipFlags) override;

private:
	std::vector<MeshData> Meshes;
};

struct InitMeshModel {
	static void Init();
	// Opens the file through Utility::FileOpen.
	static GModel* VMMLoader(const char* fileName);
};
