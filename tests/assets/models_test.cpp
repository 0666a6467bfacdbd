// The meshes, level-of-detail files, textures and stamps velmora-modelgen writes,
// loaded back through the game's own readers and model loaders and held to what the
// game and the mountain builder rely on.

#include "core/binaryreader.h"
#include "core/error.h"
#include "image/mipplan.h"
#include "image/psdread.h"
#include "objects/gstamp.h"
#include "objects/mesh.h"
#include "objects/staticlod.h"
#include "render/texture.h"
#include "support/tempdir.h"
#include "tests/assets/generatortool.h"
#include "tools/modelgen/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

enum class Kind { MESH, LOD, TEXTURE, STAMP };

struct Expected {
	const char* name;
	Kind kind;
};

// Every file of the data directory's models, as the figure and the mountains name them.
const Expected FILES[] = {
	{"figure/board-and-feet.vmm", Kind::MESH},
	{"figure/legll.vmm", Kind::MESH},
	{"figure/leglr.vmm", Kind::MESH},
	{"figure/legul.vmm", Kind::MESH},
	{"figure/legur.vmm", Kind::MESH},
	{"figure/torsol.vmm", Kind::MESH},
	{"figure/torsou.vmm", Kind::MESH},
	{"figure/armll.vmm", Kind::MESH},
	{"figure/armlr.vmm", Kind::MESH},
	{"figure/armul.vmm", Kind::MESH},
	{"figure/armur.vmm", Kind::MESH},
	{"figure/board.psd", Kind::TEXTURE},
	{"figure/rider.psd", Kind::TEXTURE},
	{"lodge.lod", Kind::LOD},
	{"lodge.vmm", Kind::MESH},
	{"lodge-far.vmm", Kind::MESH},
	{"lodge-skin.psd", Kind::TEXTURE},
	{"hut.lod", Kind::LOD},
	{"hut.vmm", Kind::MESH},
	{"hut-far.vmm", Kind::MESH},
	{"hut-skin.psd", Kind::TEXTURE},
	{"liftbase.vmm", Kind::MESH},
	{"lifttop.vmm", Kind::MESH},
	{"lifttower.vmm", Kind::MESH},
	{"liftchair.vmm", Kind::MESH},
	{"lift-skin.psd", Kind::TEXTURE},
	{"startgate.vmm", Kind::MESH},
	{"finishbanner.vmm", Kind::MESH},
	{"markers-skin.psd", Kind::TEXTURE},
	{"pine-small.psd", Kind::STAMP},
	{"pine.psd", Kind::STAMP},
	{"fir.psd", Kind::STAMP},
	{"pine-snowy-small.psd", Kind::STAMP},
	{"fir-snowy.psd", Kind::STAMP},
};

// A texture that only remembers how it was asked for.
class NamedTexture : public Render::Texture {
public:
	void ReplaceImage(bitmap32*) override {}
};

struct TextureRequests {
	static inline std::map<std::string, bool> AlphaOf;
	static Render::Texture* Load(const char* name, bool alpha, bool, bool)
	{
		AlphaOf[name] = alpha;
		return new NamedTexture;
	}
	static Render::Texture* Make(bitmap32*, bool, bool, bool, bool) { return new NamedTexture; }
};

struct Bounds {
	vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
	void Grow(const vec3& p)
	{
		for (int a = 0; a < 3; a++) {
			lo[a] = std::min(lo[a], p[a]);
			hi[a] = std::max(hi[a], p[a]);
		}
	}
};

// Every vertex a face uses (the game drops the others).
std::vector<vec3> UsedVertices(const VMMFile& file)
{
	std::vector<vec3> out;
	for (const VMMBlock& block : file.Blocks) {
		for (const VMMFace& face : block.Faces) {
			for (uint16_t v : face.Vertex) out.push_back(block.Vertices[v]);
		}
	}
	return out;
}

Bounds BoundsOf(const std::vector<vec3>& points)
{
	Bounds b;
	for (const vec3& p : points) b.Grow(p);
	return b;
}

size_t FaceCount(const VMMFile& file)
{
	size_t n = 0;
	for (const VMMBlock& block : file.Blocks) n += block.Faces.size();
	return n;
}

class ModelFiles : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		Output = new TempDir;
		Status = GeneratorTool::Run("modelgen", "--out '" + Output->Path() + "'");
	}

	static void TearDownTestSuite()
	{
		delete Output;
		Output = nullptr;
	}

	void SetUp() override
	{
		ASSERT_EQ(Status, 0) << "velmora-modelgen failed or is not built: " << GeneratorTool::Path("modelgen");
		Model::Open();
		InitMeshModel::Init();
		InitStaticLOD::Init();
		InitGStamp::Init();
		TextureRequests::AlphaOf.clear();
		Model::SetTextureLoader(&TextureRequests::Load);
		InitGStamp::SetTextureMaker(&TextureRequests::Make);
	}

	void TearDown() override
	{
		Model::Clear();
		Model::SetTextureLoader(nullptr);
		InitGStamp::SetTextureMaker(nullptr);
		Model::Close();
	}

	static std::string PathOf(const std::string& name) { return *Output / name; }

	static VMMFile Mesh(const std::string& name)
	{
		BinaryReader reader = BinaryReader::FromFile(PathOf(name), VMM::MAX_FILE_BYTES);
		return VMM::Decode(reader);
	}

	static LODFile Levels(const std::string& name)
	{
		BinaryReader reader = BinaryReader::FromFile(PathOf(name), LOD::MAX_FILE_BYTES);
		return LOD::Decode(reader);
	}

	static std::vector<std::string> Named(Kind kind)
	{
		std::vector<std::string> out;
		for (const Expected& e : FILES) {
			if (e.kind == kind) out.push_back(e.name);
		}
		return out;
	}

	static TempDir* Output;
	static int Status;
};

TempDir* ModelFiles::Output = nullptr;
int ModelFiles::Status = -1;

TEST_F(ModelFiles, WritesExactlyTheNamedFiles)
{
	std::set<std::string> written;
	for (const auto& entry : std::filesystem::recursive_directory_iterator(Output->Path())) {
		if (entry.is_regular_file()) written.insert(std::filesystem::relative(entry.path(), Output->Path()).string());
	}
	for (const Expected& e : FILES) {
		EXPECT_EQ(written.erase(e.name), 1u) << e.name << " not written";
		// The registry lower-cases every name it is given.
		std::string lower = e.name;
		std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
		EXPECT_EQ(lower, e.name);
	}
	EXPECT_TRUE(written.empty()) << "unexpected file " << *written.begin();
}

TEST_F(ModelFiles, MeshesStayWithinTheFormatAndDrawWithOneOpaqueTextureABlock)
{
	for (const std::string& name : Named(Kind::MESH)) {
		SCOPED_TRACE(name);
		VMMFile file;
		ASSERT_NO_THROW(file = Mesh(name));
		ASSERT_FALSE(file.Blocks.empty());
		for (const VMMBlock& block : file.Blocks) {
			ASSERT_FALSE(block.Faces.empty());
			EXPECT_LE(block.Vertices.size(), size_t(UINT16_MAX));
			EXPECT_LE(block.UVs.size(), size_t(UINT16_MAX));
			// The game draws a block with its first face's texture alone.
			const std::string texture = block.Faces.front().Texture;
			std::set<uint32_t> corners;
			for (const VMMFace& face : block.Faces) {
				EXPECT_TRUE(face.Textured);
				EXPECT_EQ(face.Texture, texture);
				for (int c = 0; c < 3; c++) corners.insert(uint32_t(face.Vertex[c]) << 16 | face.UV[c]);
			}
			EXPECT_LE(corners.size(), 65536u) << "more corners than 16-bit indices reach";
			for (const VMMUV& uv : block.UVs) {
				EXPECT_TRUE(uv.u >= 0 && uv.u <= 1 && uv.v >= 0 && uv.v <= 1) << uv.u << ", " << uv.v;
			}
			for (const vec3& v : block.Vertices) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));

			// Its texture is one of ours and loads as a mesh texture does: opaque.
			const Expected* made = nullptr;
			for (const Expected& e : FILES) {
				if (texture == e.name) made = &e;
			}
			ASSERT_NE(made, nullptr) << texture << " is not made";
			EXPECT_EQ(made->kind, Kind::TEXTURE) << texture;
		}
	}
}

TEST_F(ModelFiles, TexturesKeepTheirSizeInTheRendererAndHaveTheChannelsTheirUseNeeds)
{
	for (const Kind kind : {Kind::TEXTURE, Kind::STAMP}) {
		for (const std::string& name : Named(kind)) {
			SCOPED_TRACE(name);
			PSDRead::ImageInfo info;
			ASSERT_NO_THROW(PSDRead::Load(PathOf(name), &info));
			EXPECT_TRUE(std::has_single_bit(unsigned(info.width)) && std::has_single_bit(unsigned(info.height)))
				<< info.width << " x " << info.height;
			EXPECT_LE(info.width, Render::TEXTURE_MAX_WIDTH);
			EXPECT_LT(info.height, Render::TEXTURE_SHRINK_HEIGHT);
			// Mesh textures are loaded without alpha; stamps are alpha-tested.
			EXPECT_EQ(info.channels, kind == Kind::STAMP ? 4 : 3);
			EXPECT_EQ(info.hasResolution, kind == Kind::STAMP);
		}
	}
}

TEST_F(ModelFiles, TheGameLoadsEveryModelWithItsTextures)
{
	ScopedChdir into(Output->Path());
	std::set<std::string> textures;
	for (const Kind kind : {Kind::MESH, Kind::LOD, Kind::STAMP}) {
		for (const std::string& name : Named(kind)) {
			SCOPED_TRACE(name);
			std::unique_ptr<GModel> model;
			ASSERT_NO_THROW(model.reset(Model::LoadGModel(name.c_str())));
			ASSERT_NE(model, nullptr);
			EXPECT_GT(model->Radius, 0.1f);
			EXPECT_LT(model->Radius, 40.0f);
		}
	}
	for (const auto& [texture, alpha] : TextureRequests::AlphaOf) {
		EXPECT_FALSE(alpha) << texture;
		EXPECT_TRUE(std::filesystem::exists(texture)) << texture;
	}
	EXPECT_FALSE(TextureRequests::AlphaOf.empty());
}

TEST_F(ModelFiles, LevelsGoFromTheNearMeshToASimplerOneOfTheSameSize)
{
	for (const std::string& name : Named(Kind::LOD)) {
		SCOPED_TRACE(name);
		const LODFile lod = Levels(name);
		ASSERT_EQ(lod.Levels.size(), 2u);
		EXPECT_EQ(lod.Levels[0].Distance, 0.0f);
		EXPECT_GT(lod.Levels[1].Distance, 30.0f);
		EXPECT_LT(lod.Levels[1].Distance, Model::STATIC_MAX_RENDER_DISTANCE);
		const VMMFile nearMesh = Mesh(lod.Levels[0].ModelName), farMesh = Mesh(lod.Levels[1].ModelName);
		EXPECT_LT(FaceCount(farMesh) * 2, FaceCount(nearMesh));
		// Switching levels must not make the house jump in size.
		const Bounds n = BoundsOf(UsedVertices(nearMesh)), f = BoundsOf(UsedVertices(farMesh));
		for (int a = 0; a < 3; a++) {
			EXPECT_LE(f.hi[a], n.hi[a] + 0.01f) << "axis " << a;
			EXPECT_GE(f.hi[a], n.hi[a] - 1.5f) << "axis " << a;
		}
	}
}

// A box of model coordinates that must stay clear of geometry.
struct ClearSpace {
	const char* mesh;
	const char* why;
	vec3 lo, hi;
};

const ClearSpace CLEAR[] = {
	// The cable runs along x at (y 7, z 7): nothing of a tower above its sheaves,
	// nothing of a station where the cable leaves or arrives.
	{"lifttower.vmm", "above the sheaves", {-3, 7.01f, 6.8f}, {3, 7.4f, 7.2f}},
	{"lifttower.vmm", "above the return sheaves", {-3, 7.01f, 2.8f}, {3, 7.4f, 3.2f}},
	{"liftbase.vmm", "along the rising cable", {0.5f, 6.85f, 6.95f}, {12, 7.3f, 7.05f}},
	{"lifttop.vmm", "along the arriving cable", {-12, 6.85f, 6.95f}, {-0.5f, 7.3f, 7.05f}},
	// Riders board near the base's origin and leave the top's origin along +x.
	{"liftbase.vmm", "round the boarding point", {-2, 0.2f, -2}, {2, 2.5f, 2}},
	{"lifttop.vmm", "along the way out", {-2, 0.2f, -2}, {12, 2.5f, 2}},
	// The arches' openings, under the banner.
	{"startgate.vmm", "under the banner", {-1, 0, -3.0f}, {1, 2.5f, 3.0f}},
	{"finishbanner.vmm", "under the banner", {-1, 0, -7.5f}, {1, 3.5f, 7.5f}},
};

TEST_F(ModelFiles, RidersAndTheCablePassFreely)
{
	for (const ClearSpace& c : CLEAR) {
		SCOPED_TRACE(std::string(c.mesh) + ": " + c.why);
		for (const vec3& v : UsedVertices(Mesh(c.mesh))) {
			const bool inside = v.x > c.lo.x && v.x < c.hi.x && v.y > c.lo.y && v.y < c.hi.y && v.z > c.lo.z && v.z < c.hi.z;
			ASSERT_FALSE(inside) << "vertex at " << v.x << ", " << v.y << ", " << v.z;
		}
	}
}

TEST_F(ModelFiles, TheCableRestsOnEveryLiftObjectAtItsRidePoint)
{
	const vec3 cable(0, 7, 7);
	// A tower's sheaves carry the rising and the returning cable on their tops: what
	// lies under either within a metre of the tower is at most 7 high, and reaches it.
	const std::vector<vec3> tower = UsedVertices(Mesh("lifttower.vmm"));
	for (const float z : {7.0f, 3.0f}) {
		float highest = -1e9f;
		for (const vec3& v : tower) {
			if (std::fabs(v.x) < 1.0f && std::fabs(v.z - z) < 0.15f) highest = std::max(highest, v.y);
		}
		EXPECT_NEAR(highest, cable.y, 0.01f) << "cable at z " << z;
	}
	// A station's bullwheel rim passes through the point itself, where the cable
	// leaves it along x.
	for (const char* name : {"liftbase.vmm", "lifttop.vmm"}) {
		float nearest = 1e9f;
		for (const vec3& v : UsedVertices(Mesh(name))) nearest = std::min(nearest, (v - cable).magnitude());
		EXPECT_LT(nearest, 0.01f) << name;
	}
}

TEST_F(ModelFiles, TheChairHangsBelowItsGrip)
{
	const Bounds b = BoundsOf(UsedVertices(Mesh("liftchair.vmm")));
	EXPECT_LE(b.hi.y, 0.1f);
	EXPECT_GE(b.hi.y, 0.0f) << "the grip holds the cable at the origin";
	EXPECT_LT(b.lo.y, -2.0f) << "a seat well below the cable";
	EXPECT_LT(std::max(-b.lo.x, b.hi.x), 1.0f) << "narrow along the cable";
	EXPECT_GT(b.hi.z - b.lo.z, 1.5f) << "wide across it";
}

TEST_F(ModelFiles, CataloguedSolidsFitTheirModels)
{
	for (const Catalogue::Entry& e : Catalogue::ENTRIES) {
		SCOPED_TRACE(e.file);
		const Expected* made = nullptr;
		for (const Expected& f : FILES) {
			if (std::string(f.name) == e.file) made = &f;
		}
		ASSERT_NE(made, nullptr) << "catalogued but not made";
		if (made->kind == Kind::STAMP) {
			// The trunk's cylinder: as tall as the tree above the ground, thinner than it.
			ScopedChdir into(Output->Path());
			std::unique_ptr<GModel> model(Model::LoadGModel(e.file));
			const auto* stamp = dynamic_cast<const GStamp*>(model.get());
			ASSERT_NE(stamp, nullptr);
			ASSERT_EQ(e.solid, Catalogue::Solid::CYLINDER);
			EXPECT_NEAR(e.size[1] * 0.5f, stamp->GetHeight(), 0.05f);
			EXPECT_LT(e.size[0], stamp->GetWidth() * 0.2f);
			continue;
		}
		const VMMFile mesh = Mesh(made->kind == Kind::LOD ? Levels(e.file).Levels[0].ModelName : e.file);
		const std::vector<vec3> vertices = UsedVertices(mesh);
		const Bounds all = BoundsOf(vertices);
		switch (e.solid) {
		case Catalogue::Solid::BOX: {
			// Centred on the origin: as high as the model above the ground, no wider than
			// the model, and covering most of its footprint.
			EXPECT_GE(e.size[1] * 0.5f, all.hi.y - 0.01f);
			for (const int a : {0, 2}) {
				const float extent = std::min(-all.lo[a], all.hi[a]);
				EXPECT_LE(e.size[a] * 0.5f, extent) << "axis " << a;
				EXPECT_GE(e.size[a] * 0.5f, extent * 0.75f) << "axis " << a;
			}
			break;
		}
		case Catalogue::Solid::CYLINDER: {
			// The tower's pole: every vertex near the ground within the cylinder.
			float widest = 0;
			for (const vec3& v : vertices) {
				if (v.y > 0.5f && v.y < 2.0f) widest = std::max(widest, std::hypot(v.x, v.z));
			}
			EXPECT_GE(e.size[0], widest - 0.01f);
			EXPECT_LE(e.size[0], widest + 0.2f);
			EXPECT_GE(e.size[1] * 0.5f, 6.0f);
			break;
		}
		case Catalogue::Solid::NONE:
			EXPECT_EQ(e.size[0], 0.0f);
			break;
		}
		EXPECT_EQ(mesh.Blocks.front().Faces.front().Texture, e.texture);
	}
}

TEST_F(ModelFiles, StampsStandOnTheirBaseWithBinaryAlphaAndTheirSizeInMetres)
{
	std::map<std::string, float> width;
	std::map<std::string, double> snowShare;
	ScopedChdir into(Output->Path());
	for (const std::string& name : Named(Kind::STAMP)) {
		SCOPED_TRACE(name);
		const auto image = PSDRead::Load(name);
		const int w = image->width, h = image->height;
		auto alpha = [&](int x, int y) { return PixelChannel(image->data[size_t(y) * w + x], 3); };
		int opaque = 0, white = 0;
		for (int i = 0; i < image->PixelCount(); i++) {
			const uint32_t p = image->data[i];
			const uint32_t a = PixelChannel(p, 3);
			ASSERT_TRUE(a == 0 || a == 255) << "alpha " << a << " at texel " << i;
			if (a == 0) continue;
			opaque++;
			if (PixelChannel(p, 0) > 200 && PixelChannel(p, 1) > 200 && PixelChannel(p, 2) > 200) white++;
		}
		snowShare[name] = double(white) / opaque;
		// The trunk stands on the middle of the bottom row; nothing touches the sides
		// or the top, so no tree is cut off.
		EXPECT_EQ(alpha(w / 2, h - 1), 255u);
		EXPECT_EQ(alpha(0, h - 1), 0u);
		EXPECT_EQ(alpha(w - 1, h - 1), 0u);
		for (int y = 0; y < h; y++) EXPECT_EQ(alpha(0, y) + alpha(w - 1, y), 0u) << "row " << y;
		for (int x = 0; x < w; x++) EXPECT_EQ(alpha(x, 0), 0u) << "column " << x;
		EXPECT_GT(opaque, image->PixelCount() / 5);

		std::unique_ptr<GModel> model(Model::LoadGModel(name.c_str()));
		const auto* stamp = dynamic_cast<const GStamp*>(model.get());
		ASSERT_NE(stamp, nullptr);
		EXPECT_NEAR(stamp->GetHeight(), 2 * stamp->GetWidth(), 0.01f);
		EXPECT_GT(stamp->GetWidth(), 2.0f);
		EXPECT_LT(stamp->GetWidth(), 7.0f);
		width[name] = stamp->GetWidth();
	}
	EXPECT_LT(width["pine-small.psd"], width["pine.psd"]);
	EXPECT_LT(width["pine.psd"], width["fir.psd"]);
	for (const char* plain : {"pine-small.psd", "pine.psd", "fir.psd"}) {
		EXPECT_LT(snowShare[plain], 0.01) << plain;
	}
	for (const char* snowy : {"pine-snowy-small.psd", "fir-snowy.psd"}) EXPECT_GT(snowShare[snowy], 0.15) << snowy;
}

TEST_F(ModelFiles, EveryRunWritesTheSameBytes)
{
	TempDir again;
	ASSERT_EQ(GeneratorTool::Run("modelgen", "--out '" + again.Path() + "'"), 0);
	for (const Expected& e : FILES) {
		const std::vector<uint8_t> first = GeneratorTool::ReadBytes(PathOf(e.name));
		EXPECT_FALSE(first.empty()) << e.name;
		EXPECT_EQ(first, GeneratorTool::ReadBytes(again / e.name)) << e.name;
	}
}

TEST(ModelGenerator, RefusesUnknownNamesAndAnIncompleteList)
{
	TempDir out;
	EXPECT_NE(GeneratorTool::Run("modelgen", "--out '" + out.Path() + "' no-such-model.vmm"), 0);
	EXPECT_TRUE(std::filesystem::is_empty(out.Path()));
	EXPECT_NE(GeneratorTool::Run("modelgen", "--check-list lodge.lod"), 0);
	EXPECT_NE(GeneratorTool::Run("modelgen", "--turntable no-such-model.vmm '" + (out / "x.png") + "'"), 0);
}

TEST(ModelGenerator, DrawsATurntablePictureOfTheRider)
{
	TempDir out;
	ASSERT_EQ(GeneratorTool::Run("modelgen", "--turntable figure '" + (out / "rider.png") + "'"), 0);
	const std::vector<uint8_t> png = GeneratorTool::ReadBytes(out / "rider.png");
	ASSERT_GT(png.size(), 33u);
	EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
}

} // namespace
