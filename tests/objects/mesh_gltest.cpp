// A mesh model drawn through the object registry on a real GL context (Mesa under
// Xvfb) and read back.
#include "objects/mesh.h"
#include "objects/model.h"
#include "objects/orientedstatic.h"

#include "core/config.h"
#include "image/bitmap.h"
#include "math/view_fixture.h"
#include "math/viewsetup.h"
#include "render/render.h"
#include "render/texture.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <SDL_opengl.h>

#include <memory>
#include <string>

namespace {

constexpr int WIDTH = 64;
constexpr int HEIGHT = 48;
constexpr uint32_t BACKGROUND = MakePixel(0, 0, 255, 255);

// Every texture a solid colour chosen by its name.
Render::Texture* ColourTexture(const char* name, bool alpha, bool mipmap, bool wrap)
{
	const std::string n = name;
	const uint32_t colour = n == "red.psd" ? MakePixel(255, 0, 0, 255)
		: n == "green.psd"                 ? MakePixel(0, 255, 0, 255)
		                                   : MakePixel(255, 255, 255, 255);
	bitmap32 b(8, 8);
	b.Fill(colour);
	return Render::NewTextureFromBitmap(&b, alpha, mipmap, wrap, false);
}

void AddQuad(VMMBlock* block, const vec3 (&corners)[4], const char* texture)
{
	const auto base = static_cast<uint16_t>(block->Vertices.size());
	const auto uvBase = static_cast<uint16_t>(block->UVs.size());
	const VMMUV uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
	for (int i = 0; i < 4; i++) {
		block->Vertices.push_back(corners[i]);
		block->UVs.push_back(uvs[i]);
	}
	const int triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
	for (const auto& tri : triangles) {
		VMMFace face;
		for (int c = 0; c < 3; c++) {
			face.Vertex[c] = static_cast<uint16_t>(base + tri[c]);
			face.UV[c] = static_cast<uint16_t>(uvBase + tri[c]);
		}
		face.Texture = texture;
		block->Faces.push_back(face);
	}
}

// A 2 m cube hut standing on its origin with a pyramid roof up to 3 m: the north
// wall (-z) red, the other walls white, the roof green, one block each.
VMMFile Hut()
{
	const vec3 a(-1, 0, -1), b(1, 0, -1), c(1, 0, 1), d(-1, 0, 1);
	const vec3 A(-1, 2, -1), B(1, 2, -1), C(1, 2, 1), D(-1, 2, 1), apex(0, 3, 0);
	VMMBlock north, walls, roof;
	AddQuad(&north, {a, b, B, A}, "red.psd");
	AddQuad(&walls, {b, c, C, B}, "white.psd");
	AddQuad(&walls, {c, d, D, C}, "white.psd");
	AddQuad(&walls, {d, a, A, D}, "white.psd");
	AddQuad(&roof, {A, B, apex, apex}, "green.psd");
	AddQuad(&roof, {B, C, apex, apex}, "green.psd");
	AddQuad(&roof, {C, D, apex, apex}, "green.psd");
	AddQuad(&roof, {D, A, apex, apex}, "green.psd");
	VMMFile file;
	file.Blocks = {north, walls, roof};
	return file;
}

class MeshGL : public testing::Test {
protected:
	void SetUp() override
	{
		Config::Open();
		Config::SetDefaults();
		Render::SetWindowFullscreen(false);
		Render::SetWindowWidth(WIDTH);
		Render::SetWindowHeight(HEIGHT);
		Render::Open3D();
		Model::Open();
		InitMeshModel::Init();
		Model::SetTextureLoader(&ColourTexture);
		VMM::WriteFile(Dir / "hut.vmm", Hut());
	}
	void TearDown() override
	{
		Model::Clear();
		HutModel.reset();
		Model::SetTextureLoader(nullptr);
		Render::Close3D();
		Config::Close();
	}

	// Places the hut and draws it from 4 m north of the world origin at eye height 1,
	// looking south, with a 90-degree field of view.
	void Draw(const vec3& location, float heading)
	{
		HutModel.reset(Model::LoadGModel("hut.vmm"));
		auto* hut = new OrientedStatic;
		hut->Visual = HutModel.get();
		hut->SetLocation(location);
		OrientationRecord{heading}.Apply(&hut->Orientation);
		Model::AddStaticObject(hut);

		ViewState view = MakeView(vec3(0, 1, -4), ZAxis);
		static int frame = 0;
		view.FrameNumber = ++frame; // a new frame restarts the triangle count
		float projection[16];
		ViewSetup::ProjectionMatrix(1.0f, float(HEIGHT) / WIDTH, view.MinZ, view.MaxZ, projection);
		glViewport(0, 0, WIDTH, HEIGHT);
		glMatrixMode(GL_PROJECTION);
		glLoadMatrixf(projection);
		glMatrixMode(GL_MODELVIEW);
		float camera[16];
		view.CameraMatrix.ToGLMatrix(camera);
		glLoadMatrixf(camera);
		glClearColor(0, 0, 1, 1);
		glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
		Render::EnableZBuffer();
		Model::Render(view);
		glFinish();
		Pixels = Render::GetScreenPixels();
		EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
		EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
		EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
	}

	// x from the left, y from the top.
	uint32_t At(int x, int y) const { return Pixels[(HEIGHT - 1 - y) * WIDTH + x]; }

	TempDir Dir;
	ScopedChdir InDir{Dir.Path()};
	std::unique_ptr<GModel> HutModel; // loaded outside the model section: ours to free
	const uint32_t* Pixels = nullptr;
};

constexpr uint32_t RED = MakePixel(255, 0, 0, 255);
constexpr uint32_t GREEN = MakePixel(0, 255, 0, 255);
constexpr uint32_t WHITE = MakePixel(255, 255, 255, 255);

TEST_F(MeshGL, TheHutFacesTheCameraWithItsRedWallUnderAGreenRoof)
{
	Draw(vec3(0, 0, 0), 0);
	// The wall is 3 m away: 1 m spans about 10.7 pixels.
	EXPECT_EQ(At(WIDTH / 2, HEIGHT / 2), RED);
	EXPECT_EQ(At(WIDTH / 2 - 8, HEIGHT / 2 + 8), RED);
	EXPECT_EQ(At(WIDTH / 2, HEIGHT / 2 - 13), GREEN);
	EXPECT_EQ(At(0, 0), BACKGROUND);
	EXPECT_EQ(At(WIDTH - 1, HEIGHT - 1), BACKGROUND);
	EXPECT_EQ(At(WIDTH / 2, 2), BACKGROUND);
	// Three blocks: 2 + 6 + 8 triangles.
	EXPECT_EQ(Model::GetRenderedTriangleCount(), 16);
}

TEST_F(MeshGL, TheHeadingTurnsTheHut)
{
	Draw(vec3(0, 0, 0), 180);
	EXPECT_EQ(At(WIDTH / 2, HEIGHT / 2), WHITE);
	EXPECT_EQ(At(WIDTH / 2, HEIGHT / 2 - 13), GREEN);
}

TEST_F(MeshGL, AHutToTheEastAppearsOnTheLeftOfAViewerFacingSouth)
{
	Draw(vec3(2.5f, 0, 0), 0);
	EXPECT_EQ(At(WIDTH / 2 - 27, HEIGHT / 2), RED);
	EXPECT_EQ(At(WIDTH / 2 + 10, HEIGHT / 2), BACKGROUND);
}

TEST_F(MeshGL, AHutBehindTheViewerIsNotDrawn)
{
	Draw(vec3(0, 0, -10), 0);
	EXPECT_EQ(Model::GetRenderedTriangleCount(), 0);
	EXPECT_EQ(At(WIDTH / 2, HEIGHT / 2), BACKGROUND);
}

} // namespace
