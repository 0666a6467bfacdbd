/*
 * Decodes a mesh file, builds the drawable model from it and describes the two together. The model
 * code gets its textures through a static loader hook, so one that needs no image files is
 * installed for the build and removed on success and failure alike.
 */
#include "checkers.h"

#include "objects/mesh.h"

#include "core/binaryreader.h"
#include "render/texture.h"

#include <cstdio>
#include <set>

namespace {

// Textures are only named here: nothing is drawn.
class NamedTexture : public Render::Texture {
public:
	void ReplaceImage(bitmap32*) override {}
};

// Ignores the name and flags and returns a new, empty texture for each request.
Render::Texture* NameOnly(const char*, bool, bool, bool)
{
	return new NamedTexture;
}

} // namespace

std::string SummarizeMesh(const std::string& path)
{
	BinaryReader reader = BinaryReader::FromFile(path, VMM::MAX_FILE_BYTES);
	const VMMFile file = VMM::Decode(reader);
	// Building the model checks what drawing relies on: corner pairs, texture names.
	Model::SetTextureLoader(&NameOnly);
	std::string summary;
	try {
		// Declared inside the try block so that the model is destroyed before Model::Clear runs,
		// also when an exception is thrown.
		const MeshModel model(file, path.c_str());
		size_t faces = 0, untextured = 0, vertices = 0;
		// A set lists each texture name once, in sorted order, however many faces use it.
		std::set<std::string> textures;
		for (const VMMBlock& block : file.Blocks) {
			faces += block.Faces.size();
			for (const VMMFace& face : block.Faces) {
				if (face.Textured) textures.insert(face.Texture);
				else untextured++;
			}
		}
		for (int i = 0; i < model.GetMeshCount(); i++) vertices += model.GetMesh(i).Vertices.size();
		char text[200];
		std::snprintf(text, sizeof text, "mesh model, %zu blocks, %zu faces (%zu untextured), %zu drawn vertices, radius %.2f",
			file.Blocks.size(), faces, untextured, vertices, model.Radius);
		summary = text;
		if (!textures.empty()) {
			summary += ", textures";
			for (const std::string& name : textures) summary += " " + name;
		}
	} catch (...) {
		Model::Clear();
		Model::SetTextureLoader(nullptr);
		throw;
	}
	Model::Clear();
	Model::SetTextureLoader(nullptr);
	return summary;
}
