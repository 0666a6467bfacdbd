#pragma once

#include "objects/mesh.h"
#include "objects/model.h"
#include "objects/orientedstatic.h"
#include "objects/sbox.h"
#include "objects/scylinder.h"
#include "objects/staticlod.h"

#include "core/binaryreader.h"
#include "core/error.h"
#include "core/utility.h"
#include "render/texture.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A texture with no GL behind it: the registry only counts and keeps it.
class FakeTexture : public Render::Texture {
public:
	FakeTexture(std::string name, long long texels) : Name(std::move(name)) { TexelCount = texels; }
	void ReplaceImage(bitmap32*) override {}
	std::string Name;
};

// Records every texture load; 100 texels each.
struct TextureLog {
	static inline std::vector<std::string> Loaded;
	static Render::Texture* Load(const char* name, bool, bool, bool)
	{
		Loaded.push_back(name);
		return new FakeTexture(name, 100);
	}
};

// Keeps static objects in placement order so tests can look at them.
class RecordingStore : public Model::StaticObjectStore {
public:
	void Add(MObject* object) override { Objects.emplace_back(object); }
	void Render(ViewState& state, const Plane*) override
	{
		for (auto& object : Objects) object->Render(state, 0);
	}
	bool CheckForContact(Collide::ContactInfo* result, const Collide::SegmentInfo& segment,
		const Collide::CylinderInfo& mover) override
	{
		Collide::SegmentInfo remaining = segment;
		bool hit = false;
		for (auto& object : Objects) {
			if (object->CheckForContact(result, remaining, mover)) {
				hit = true;
				remaining.Length = result->Distance;
			}
		}
		return hit;
	}
	void Clear() override { Objects.clear(); }

	std::vector<std::unique_ptr<MObject>> Objects;
};

// The registry opened with this module's loaders, fake textures, a recording store
// and a temporary working directory that the model files are read from.
class ModelFixture : public ::testing::Test {
protected:
	void SetUp() override
	{
		Model::Open();
		InitMeshModel::Init();
		InitStaticLOD::Init();
		InitSBox::Init();
		InitSCylinder::Init();
		InitOrientedStatic::Init();
		TextureLog::Loaded.clear();
		Model::SetTextureLoader(&TextureLog::Load);
		Model::SetStaticObjectStore(&Store);
		Utility::SetDefaultPath("");
	}

	void TearDown() override
	{
		Model::Clear();
		Model::SetStaticObjectStore(nullptr);
		Model::SetTextureLoader(nullptr);
	}

	BinaryReader Reader(const BinaryWriter& writer, const char* name = "test.vmt") const
	{
		return BinaryReader(writer.Data(), name);
	}

	TempDir Dir;
	ScopedChdir InDir{Dir.Path()};
	RecordingStore Store;
};

// The message of the Error that running f throws; "" when it throws none.
template <class F>
std::string ErrorOf(F&& f)
{
	try {
		f();
	} catch (const Error& e) {
		return e.GetMessage();
	}
	return "";
}
