/*
 * Turns VMM mesh files into drawable batches and writes such files from memory. On loading,
 * VMMLoader reads the file, Decode rebuilds its blocks with every index checked, and MeshModel
 * makes one MeshData per block, merging equal corners into an indexed vertex list. Encode goes the
 * other way and holds the data to the same index limits through CheckBlock. Failures are thrown as
 * Error. Init has to run before Model::LoadGModel can resolve a "vmm" name.
 */
#include "objects/mesh.h"

#include "core/binaryreader.h"
#include "core/console.h"
#include "core/error.h"
#include "core/utility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr uint32_t TEXTURED_FLAG = 1;
constexpr size_t MAX_CORNERS = 65536; // every corner numbered by a 16-bit index
// The smallest block: two 16-bit counts and a 32-bit face count; the smallest face:
// three vertex indices, flags and a colour.
constexpr size_t MIN_BLOCK_BYTES = 8;
constexpr size_t MIN_FACE_BYTES = 14;

// Validates what Encode and MeshData both rely on; Decode checks the same while
// reading, with file offsets.
void CheckBlock(const VMMBlock& block, size_t blockIndex, const char* name)
{
	// Both counts are stored in 16 bits, so 65535 entries is the limit and the highest usable
	// index is 65534.
	if (block.Vertices.size() > UINT16_MAX || block.UVs.size() > UINT16_MAX) {
		throw Error::Format("%s: mesh block %zu holds more than 65535 vertices or UVs", name, blockIndex);
	}
	if (block.Faces.size() > VMM::MAX_FACES) {
		throw Error::Format("%s: mesh block %zu holds %zu faces, more than %u", name, blockIndex, block.Faces.size(),
			VMM::MAX_FACES);
	}
	for (size_t f = 0; f < block.Faces.size(); f++) {
		const VMMFace& face = block.Faces[f];
		for (int c = 0; c < 3; c++) {
			if (face.Vertex[c] >= block.Vertices.size()) {
				throw Error::Format("%s: mesh block %zu face %zu uses vertex %u of %zu", name, blockIndex, f,
					face.Vertex[c], block.Vertices.size());
			}
			// The UV indices of an untextured face are not checked, because Encode does not write
			// them and MeshData puts 0 in their place.
			if (face.Textured && face.UV[c] >= block.UVs.size()) {
				throw Error::Format("%s: mesh block %zu face %zu uses UV %u of %zu", name, blockIndex, f, face.UV[c],
					block.UVs.size());
			}
		}
	}
}

void ReadBlock(BinaryReader& reader, VMMBlock* block)
{
	// 12 is the size of one vertex in bytes, three 4-byte floats; the UV count below passes 8 for
	// two floats.
	const uint32_t vertexCount = reader.Count(reader.U16(), UINT16_MAX, 12, "vertex count");
	block->Vertices.resize(vertexCount);
	for (vec3& v : block->Vertices) {
		v.x = reader.Float();
		v.y = reader.Float();
		v.z = reader.Float();
		// The model radius comes from the vertices; placement needs it finite.
		if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) reader.Fail("vertex is not finite");
	}
	const uint32_t uvCount = reader.Count(reader.U16(), UINT16_MAX, 8, "UV count");
	block->UVs.resize(uvCount);
	for (VMMUV& uv : block->UVs) {
		uv.u = reader.Float();
		uv.v = reader.Float();
	}
	// An untextured face takes 6 + 4 + 4 = 14 bytes, while a textured one needs at least 6 + 4 + 6
	// + 1 = 17 (an empty name still has its line end), so 14 holds as the lower bound for both.
	const uint32_t faceCount = reader.Count(reader.I32(), VMM::MAX_FACES, MIN_FACE_BYTES, "face count");
	block->Faces.resize(faceCount);
	char message[120];
	for (VMMFace& face : block->Faces) {
		for (uint16_t& index : face.Vertex) {
			index = reader.U16();
			if (index >= vertexCount) {
				std::snprintf(message, sizeof message, "face uses vertex %u of %u", index, vertexCount);
				reader.Fail(message);
			}
		}
		// Only the lowest flag bit is kept; the others are dropped, so encoding the block again
		// writes 0 or 1.
		face.Textured = (reader.U32() & TEXTURED_FLAG) != 0;
		if (face.Textured) {
			for (uint16_t& index : face.UV) {
				index = reader.U16();
				if (index >= uvCount) {
					std::snprintf(message, sizeof message, "face uses UV %u of %u", index, uvCount);
					reader.Fail(message);
				}
			}
			// Whether this is a plain relative name is left to Model::GetTexture, which checks it
			// before loading the image.
			face.Texture = Model::ReadTextLine(reader, VMM::TEXTURE_LINE_MAX, "texture name");
		} else {
			face.Colour = reader.I32();
		}
	}
}

} // namespace

namespace VMM {

std::vector<uint8_t> Encode(const VMMFile& file)
{
	if (file.Blocks.size() > MAX_BLOCKS) throw Error::Format("VMM: %zu mesh blocks, more than %u", file.Blocks.size(), MAX_BLOCKS);
	BinaryWriter out;
	// The signature fills the low 24 bits and the version the top byte: 0x4D4D56 with version 1
	// gives 0x014D4D56. Decode splits the word the same way.
	out.U32(SIGNATURE | (VERSION << 24));
	out.I32(static_cast<int32_t>(file.Blocks.size()));
	for (size_t b = 0; b < file.Blocks.size(); b++) {
		const VMMBlock& block = file.Blocks[b];
		// Has to come before the casts below, which would otherwise cut an oversized count down to
		// 16 bits without notice.
		CheckBlock(block, b, "VMM");
		out.U16(static_cast<uint16_t>(block.Vertices.size()));
		for (const vec3& v : block.Vertices) {
			out.Float(v.x);
			out.Float(v.y);
			out.Float(v.z);
		}
		out.U16(static_cast<uint16_t>(block.UVs.size()));
		for (const VMMUV& uv : block.UVs) {
			out.Float(uv.u);
			out.Float(uv.v);
		}
		out.I32(static_cast<int32_t>(block.Faces.size()));
		for (const VMMFace& face : block.Faces) {
			for (uint16_t index : face.Vertex) out.U16(index);
			out.U32(face.Textured ? TEXTURED_FLAG : 0);
			if (face.Textured) {
				for (uint16_t index : face.UV) out.U16(index);
				Model::CheckPlainName(face.Texture.c_str(), "VMM texture name");
				Model::WriteTextLine(out, face.Texture, TEXTURE_LINE_MAX, "VMM texture name");
			} else {
				out.I32(face.Colour);
			}
		}
	}
	return out.Data();
}

void WriteFile(const std::string& path, const VMMFile& file)
{
	// Encode finishes before the write starts, so data it rejects throws without touching a file
	// already at the path.
	WriteFileAtomically(path, Encode(file));
}

VMMFile Decode(BinaryReader& reader)
{
	const char* name = reader.Name().c_str();
	const uint32_t header = reader.U32();
	if ((header & 0xFFFFFF) != SIGNATURE) throw Error::Format("VMM file '%s' can't be loaded; has a bad signature.", name);
	if ((header >> 24) != VERSION) throw Error::Format("VMM file '%s' has an incompatible version.", name);
	VMMFile file;
	file.Blocks.resize(reader.Count(reader.I32(), MAX_BLOCKS, MIN_BLOCK_BYTES, "mesh count"));
	for (VMMBlock& block : file.Blocks) ReadBlock(reader, &block);
	return file;
}

} // namespace VMM

MeshModel::MeshData::MeshData(const VMMBlock& block, const char* modelName)
	: VertexCount(static_cast<int>(block.Vertices.size())),
	  UVCount(static_cast<int>(block.UVs.size())),
	  FaceCount(static_cast<int>(block.Faces.size()))
{
	// A VMMFile can also be built in memory without passing through Decode, and the loops below
	// index the block's lists without further checks.
	CheckBlock(block, 0, modelName);
	for (const vec3& v : block.Vertices) Radius = std::max(Radius, v.magnitude());

	// One output vertex per distinct (vertex, UV) corner, numbered in key order.
	std::vector<uint32_t> cornerKeys;
	cornerKeys.reserve(block.Faces.size() * 3);
	for (const VMMFace& face : block.Faces) {
		if (face.Textured) {
			// The whole batch has a single texture. Later textured faces keep their own UVs, but
			// their texture names are not looked up.
			if (!Texture) Texture = Model::GetTexture(face.Texture.c_str(), false, true, true);
		} else {
			Console::Printf("MeshData(): non-textured face found in model '%s'\n", modelName);
		}
		for (int c = 0; c < 3; c++) {
			// A corner is packed as vertex in the high half and UV in the low half: vertex 3 with
			// UV 5 gives 0x00030005. An untextured corner takes UV 0 and so merges with a textured
			// corner that uses the same vertex and UV 0.
			const uint32_t uv = face.Textured ? face.UV[c] : 0;
			cornerKeys.push_back((uint32_t(face.Vertex[c]) << 16) | uv);
		}
	}
	// The sorted copy numbers the corners, while cornerKeys stays in face order because the index
	// list is built from it.
	std::vector<uint32_t> keys = cornerKeys;
	std::sort(keys.begin(), keys.end());
	keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
	// Exactly 65536 corners still fit, numbered 0 to 65535.
	if (keys.size() > MAX_CORNERS) {
		throw Error::Format("%s: a mesh block has %zu distinct corners; at most %zu fit 16-bit indices", modelName,
			keys.size(), MAX_CORNERS);
	}

	Vertices.reserve(keys.size());
	UVs.reserve(keys.size() * 2);
	for (uint32_t key : keys) {
		Vertices.push_back(block.Vertices[key >> 16]);
		// A block without UVs can only have untextured faces: they get (0, 0).
		const uint32_t uv = key & 0xFFFF;
		const VMMUV texel = uv < block.UVs.size() ? block.UVs[uv] : VMMUV();
		UVs.push_back(texel.u);
		UVs.push_back(texel.v);
	}
	Indices.reserve(cornerKeys.size());
	// Every key is present in keys, so lower_bound finds its exact position. Corners 0x20000, 0x1,
	// 0x10000 sort to 0x1, 0x10000, 0x20000 and get the indices 2, 0, 1.
	for (uint32_t key : cornerKeys) {
		Indices.push_back(static_cast<uint16_t>(std::lower_bound(keys.begin(), keys.end(), key) - keys.begin()));
	}
}

// The model's radius is the largest of its blocks' radii, and stays 0 for a file without blocks.
MeshModel::MeshModel(const VMMFile& file, const char* modelName)
{
	Meshes.reserve(file.Blocks.size());
	for (const VMMBlock& block : file.Blocks) {
		Meshes.emplace_back(block, modelName);
		Radius = std::max(Radius, Meshes.back().Radius);
	}
}

void InitMeshModel::Init()
{
	// Extensions are compared exactly; lower case matches because Model::LoadGModels lower-cases
	// the names it loads.
	Model::AddGModelLoader("vmm", &VMMLoader);
}

// The caller owns the returned model; Model::LoadGModels puts it in the registry's list, which
// deletes it.
GModel* InitMeshModel::VMMLoader(const char* fileName)
{
	FILE* f = Utility::FileOpen(fileName, "rb");
	if (!f) throw Error::Format("Can't open file '%s' for input.", fileName);
	// Closes the file if reading throws; on success the reset below closes it before decoding
	// begins.
	std::unique_ptr<FILE, int (*)(FILE*)> closer(f, &std::fclose);
	BinaryReader reader = BinaryReader::FromStream(f, fileName, VMM::MAX_FILE_BYTES);
	closer.reset();
	const VMMFile file = VMM::Decode(reader);
	return new MeshModel(file, fileName);
}
