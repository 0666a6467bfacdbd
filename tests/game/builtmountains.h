#pragma once

// The mountains of the data build ("testing", "tujunga") loaded headless as the
// program loads them, for the tests and the load benchmark. No test framework here:
// the benchmark includes it too.
#include "core/binaryreader.h"
#include "core/config.h"
#include "game/finish.h"
#include "game/game.h"
#include "game/gamestate.h"
#include "game/mountainfile.h"
#include "game/startlocation.h"
#include "image/psdread.h"
#include "objects/gstamp.h"
#include "objects/lift_record.h"
#include "objects/mesh.h"
#include "objects/model.h"
#include "objects/orientedstatic.h"
#include "objects/sbox.h"
#include "objects/scylinder.h"
#include "objects/staticlod.h"
#include "objects/tree.h"
#include "render/texture.h"
#include "terrain/heightfield.h"
#include "terrain/surface.h"
#include "terrain/surfaceshader.h"
#include "terrain/terraingrid.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmodel.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

namespace BuiltMountains {

// The data directory of the build: VELMORA_BINARY_DIR's, else the one beside the
// directory of the running executable (build/<name>/tests or build/<name>/bench).
inline std::filesystem::path BuildDataDir()
{
	if (const char* binary = std::getenv("VELMORA_BINARY_DIR"); binary && *binary) {
		return std::filesystem::path(binary) / "run" / "data";
	}
	std::error_code error;
	const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
	return exe.parent_path().parent_path() / "run" / "data";
}

inline bool Exists(const std::string& mountain)
{
	return std::filesystem::exists(BuildDataDir() / mountain / (mountain + ".vmt"));
}

// A data directory under parent that reads the build's files through symbolic links
// but keeps each mountain's directory its own, so coverage caches are written here.
class DataTree {
public:
	explicit DataTree(const std::filesystem::path& parent) : Data(parent / "data")
	{
		namespace fs = std::filesystem;
		fs::create_directories(Data);
		for (const fs::directory_entry& entry : fs::directory_iterator(BuildDataDir())) {
			const fs::path name = entry.path().filename();
			const bool mountain = entry.is_directory() && fs::exists(entry.path() / (name.string() + ".vmt"));
			if (!mountain) {
				fs::create_symlink(entry.path(), Data / name);
				continue;
			}
			fs::create_directory(Data / name);
			for (const fs::directory_entry& file : fs::directory_iterator(entry.path())) {
				if (file.path().extension() == ".dat") continue; // a cache of the build's own
				fs::create_symlink(file.path(), Data / name / file.path().filename());
			}
			WriteMissingModels(Data / name, entry.path() / (name.string() + ".vmt"));
		}
	}

	std::string DataDir() const { return Data.string(); }

	// A cold load: every mountain's cache gone.
	void RemoveCaches() const
	{
		for (const auto& entry : std::filesystem::recursive_directory_iterator(Data)) {
			if (entry.path().extension() == ".dat" && !entry.is_symlink()) std::filesystem::remove(entry.path());
		}
	}

private:
	static void SkipHeightfieldNode(BinaryReader& reader)
	{
		const Heightfield::NodeRecord node = Heightfield::ReadNodeRecord(reader);
		for (int i = 0; i < 4; i++)
			if (node.ChildMask & (1 << i)) SkipHeightfieldNode(reader);
	}

	// The model art may lag behind the mountains that name it: a model file that is
	// in neither the mountain's directory nor the data directory gets a stand-in (a
	// small mesh, a small stamp picture), so the load exercises every section.
	void WriteMissingModels(const std::filesystem::path& mountainDir, const std::filesystem::path& dataFile) const
	{
		BinaryReader reader = BinaryReader::FromFile(dataFile.string(), MountainFile::MAX_FILE_BYTES);
		MountainFile::ReadHeader(reader, dataFile.filename().string());
		SkipHeightfieldNode(reader);
		TerrainModel::ReadGridSection(reader);
		for (const Model::GModelRecord& model : Model::ReadGModelSection(reader)) {
			const std::filesystem::path file = mountainDir / model.FileName;
			if (std::filesystem::exists(file) || std::filesystem::exists(Data / model.FileName)) continue;
			const std::string extension = file.extension().string();
			if (extension == ".vmm") {
				VMMBlock block;
				block.Vertices = {vec3(-2, 0, 0), vec3(2, 0, 0), vec3(0, 3, 0)};
				block.UVs = {VMMUV{0, 0}, VMMUV{1, 0}, VMMUV{0.5f, 1}};
				VMMFace face;
				face.Vertex[0] = 0, face.Vertex[1] = 1, face.Vertex[2] = 2;
				face.UV[0] = 0, face.UV[1] = 1, face.UV[2] = 2;
				face.Texture = "standin.psd";
				block.Faces = {face};
				VMM::WriteFile(file.string(), VMMFile{{block}});
			} else if (extension == ".psd") {
				std::vector<uint32_t> pixels(32 * 64, 0xFF206020u);
				PSDRead::WriteImageData32(file.string().c_str(), pixels.data(), 32, 64, true);
			}
		}
	}

	std::filesystem::path Data;
};

// A temporary directory removed with what it holds.
class ScratchDir {
public:
	ScratchDir()
	{
		std::string pattern = (std::filesystem::temp_directory_path() / "velmora-mountains-XXXXXX").string();
		if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
		Root = pattern;
	}
	~ScratchDir()
	{
		std::error_code ignored;
		std::filesystem::remove_all(Root, ignored);
	}
	ScratchDir(const ScratchDir&) = delete;
	ScratchDir& operator=(const ScratchDir&) = delete;

	const std::filesystem::path& Path() const { return Root; }

private:
	std::filesystem::path Root;
};

// Model textures without GL: only their names matter to a headless load.
class NoTexture : public Render::Texture {
public:
	void ReplaceImage(bitmap32*) override {}
};

inline Render::Texture* LoadNoTexture(const char*, bool, bool, bool)
{
	return new NoTexture;
}

inline Render::Texture* MakeNoTexture(bitmap32*, bool, bool, bool, bool)
{
	return new NoTexture;
}

// Lifts arrive with their own module; until then their records are read and dropped.
inline void SkipLiftRecord(BinaryReader& reader, LiftRecords::Kind kind)
{
	LiftRecords::LiftRecord record;
	record.Read(reader, kind);
}

// The rider's figure arrives with its own module; until then it is drawn as nothing.
inline GModel* LoadNoFigure(const char*)
{
	return new GModel;
}

// Opens what a load needs, with every object loader the program registers and the
// tree clumps' hooks, in the program's order. store: not owned; null for the quadtree's
// stand-in, the registry's plain list.
inline void OpenModules(Model::StaticObjectStore* store)
{
	Model::Open();
	Model::SetStaticObjectStore(store);
	Model::SetTextureLoader(&LoadNoTexture);
	InitStartLocation::Init();
	InitFinishLine::Init();
	InitGStamp::Init();
	InitGStamp::SetTextureMaker(&MakeNoTexture);
	Model::AddObjectLoader(LiftRecords::BASE_TYPE_ID, [](BinaryReader& r) { SkipLiftRecord(r, LiftRecords::Kind::Base); });
	Model::AddObjectLoader(LiftRecords::SUPPORT_TYPE_ID,
		[](BinaryReader& r) { SkipLiftRecord(r, LiftRecords::Kind::Support); });
	Model::AddObjectLoader(LiftRecords::TOP_TYPE_ID, [](BinaryReader& r) { SkipLiftRecord(r, LiftRecords::Kind::Top); });
	InitMeshModel::Init();
	Model::AddGModelLoader("stk", &LoadNoFigure);
	InitOrientedStatic::Init();
	InitSBox::Init();
	InitSCylinder::Init();
	InitStaticLOD::Init();
	InitTreeClump::Init();
	TerrainModel::Open();
	TerrainMesh::Open();
	Surface::OpenSurfaceShader();
	Game::ResetHookFunctionsForTesting();
	Game::AddInitFunction(&InitTreeClump::DataInit);
	Game::AddPostLoadFunction(&InitTreeClump::PostLoad);
	Game::AddClearFunction(&InitTreeClump::DataClear);
	Game::SetModuleHooks(Game::DefaultModuleHooks());
	Game::Open();
}

inline void CloseModules()
{
	Game::ClearMountain();
	Game::Close();
	Game::ResetHookFunctionsForTesting();
	Surface::CloseSurfaceShader();
	TerrainMesh::Close();
	TerrainModel::Close();
	Model::Close();
	Model::SetTextureLoader(nullptr);
	Model::SetStaticObjectStore(nullptr);
	InitGStamp::SetTextureMaker(nullptr);
}

} // namespace BuiltMountains
