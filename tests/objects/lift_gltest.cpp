// A lift's cables and chairs drawn through the object registry on a real GL context
// (Mesa under Xvfb) and read back: the cables where their cable points project, the
// chairs hanging from them, and no chairs for a viewer far away.
#include "objects/lift.h"
#include "objects/liftline.h"
#include "objects/mesh.h"

#include "core/binaryreader.h"
#include "core/config.h"
#include "core/console.h"
#include "core/utility.h"
#include "image/bitmap.h"
#include "math/view.h"
#include "math/view_fixture.h"
#include "math/viewsetup.h"
#include "render/render.h"
#include "render/texture.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <SDL_opengl.h>

#include <cmath>

namespace {

constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;
constexpr uint32_t RED = MakePixel(255, 0, 0, 255);
constexpr uint32_t BACKGROUND = MakePixel(0, 0, 255, 255);

Render::Texture* RedTexture(const char*, bool alpha, bool mipmap, bool wrap)
{
	bitmap32 b(8, 8);
	b.Fill(RED);
	return Render::NewTextureFromBitmap(&b, alpha, mipmap, wrap, false);
}

// A red box of 1 x 2 x 2 m hanging 0.5 m below the grip: a chair, seen from afar.
VMMFile ChairBox()
{
	const vec3 lo(-0.5f, -2.5f, -1), hi(0.5f, -0.5f, 1);
	VMMBlock block;
	for (int i = 0; i < 8; i++) block.Vertices.push_back(vec3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z));
	block.UVs = {{0, 0}, {1, 0}, {1, 1}};
	const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
	for (const auto& q : quads) {
		const int triangles[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
		for (const auto& tri : triangles) {
			VMMFace face;
			for (int c = 0; c < 3; c++) {
				face.Vertex[c] = static_cast<uint16_t>(tri[c]);
				face.UV[c] = static_cast<uint16_t>(c);
			}
			face.Texture = "red.psd";
			block.Faces.push_back(face);
		}
	}
	VMMFile file;
	file.Blocks = {block};
	return file;
}

class LiftGL : public testing::Test {
protected:
	void SetUp() override
	{
		Config::Open();
		Config::SetDefaults();
		Console::Open();
		Render::SetWindowFullscreen(false);
		Render::SetWindowWidth(WIDTH);
		Render::SetWindowHeight(HEIGHT);
		Render::Open3D();
		Model::Open();
		InitMeshModel::Init();
		InitLift::Init();
		Model::SetTextureLoader(&RedTexture);
		Utility::SetDefaultPath("");
		VMM::WriteFile(Dir / Lift::CHAIR_MODEL, ChairBox());

		// Along +x: base, a tower half-way, top; the cables 7 up, at z 7 and 3.
		BinaryWriter w;
		Model::SectionWriter objects(w);
		const struct {
			LiftRecords::Kind kind;
			vec3 at;
		} parts[] = {{LiftRecords::Kind::Base, vec3(0, 0, 0)}, {LiftRecords::Kind::Support, vec3(100, 0, 0)},
			{LiftRecords::Kind::Top, vec3(200, 0, 0)}};
		for (const auto& p : parts) {
			LiftRecords::LiftRecord r;
			r.Type = p.kind;
			r.Name = "GL";
			r.Location = LocationRecord::FromWorld(p.at, 0, 0);
			Model::WriteObjectType(objects.Record(), r.TypeId());
			r.Write(w);
		}
		objects.Finish();
		InitLift::InitLoad();
		BinaryReader reader(w.Data(), "lift.vmt");
		Model::LoadObjects(reader);
		InitLift::PostLoad();
		ASSERT_NE(Lift::GetChairModel(), nullptr) << "the chair model loads from the data directory";
	}
	void TearDown() override
	{
		InitLift::Clear();
		Model::Clear();
		Model::SetTextureLoader(nullptr);
		Render::Close3D();
		Console::Close();
		Config::Close();
	}

	// Looking south (+z) from eye, a 90-degree view out to 1000 m.
	void Draw(const vec3& eye)
	{
		View = MakeViewOfSize(eye, ZAxis, WIDTH, HEIGHT, 1000);
		static int frame = 0;
		View.FrameNumber = ++frame;

		float projection[16];
		ViewSetup::ProjectionMatrix(1.0f, float(HEIGHT) / WIDTH, View.MinZ, View.MaxZ, projection);
		glViewport(0, 0, WIDTH, HEIGHT);
		glMatrixMode(GL_PROJECTION);
		glLoadMatrixf(projection);
		glMatrixMode(GL_MODELVIEW);
		float camera[16];
		View.CameraMatrix.ToGLMatrix(camera);
		glLoadMatrixf(camera);
		glClearColor(0, 0, 1, 1);
		glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
		Render::EnableZBuffer();
		Model::Render(View);
		glFinish();
		Pixels = Render::GetScreenPixels();
		EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
	}

	// x from the left, y from the top.
	uint32_t At(int x, int y) const { return Pixels[(HEIGHT - 1 - y) * WIDTH + x]; }
	uint32_t AtWorld(const vec3& p, int dy = 0) const
	{
		vec3 s;
		View::Project(&s, View, p);
		return At(static_cast<int>(s.x), static_cast<int>(s.y) + dy);
	}
	// A cable passes within a pixel of where p projects: dark grey, not the sky.
	bool CableNear(const vec3& p) const
	{
		for (int dy = -1; dy <= 1; dy++) {
			const uint32_t c = AtWorld(p, dy);
			if ((c & 0xFF) < 80 && ((c >> 8) & 0xFF) < 80 && ((c >> 16) & 0xFF) < 80) return true;
		}
		return false;
	}

	TempDir Dir;
	ScopedChdir InDir{Dir.Path()};
	ViewState View;
	const uint32_t* Pixels = nullptr;
};

TEST_F(LiftGL, BothCablesAndTheChairsOnThemShowWhereTheyHang)
{
	Draw(vec3(100, -3, -20));
	// The cables between the chairs, 27 and 23 m away: 5 pixels apart.
	for (const float x : {84.0f, 108.0f, 110.0f}) {
		EXPECT_TRUE(CableNear(vec3(x, 7, 7))) << "rising at " << x;
		EXPECT_TRUE(CableNear(vec3(x, 7, 3))) << "returning at " << x;
	}
	EXPECT_EQ(AtWorld(vec3(110, 9, 7)), BACKGROUND);

	// Chairs every 24 m from the base going up, from the top half a spacing apart
	// coming down: at x 96 and 120 on the rising cable, 92 and 116 on the returning one.
	for (const vec3& grip : {vec3(96, 7, 7), vec3(120, 7, 7), vec3(92, 7, 3), vec3(116, 7, 3)}) {
		EXPECT_EQ(AtWorld(grip + vec3(0, -1.5f, 0)), RED) << grip.x << ", " << grip.z;
	}
	EXPECT_EQ(AtWorld(vec3(108, 4.8f, 7)), BACKGROUND) << "between two chairs";
	const int triangles = Model::GetRenderedTriangleCount();
	EXPECT_GT(triangles, 0);
	EXPECT_EQ(triangles % 12, 0) << "whole chairs only";
}

TEST_F(LiftGL, AViewerFarAwaySeesTheCablesWithoutChairs)
{
	Draw(vec3(100, -3, -600));
	EXPECT_TRUE(CableNear(vec3(100, 7, 7)));
	EXPECT_EQ(Model::GetRenderedTriangleCount(), 0);
}

} // namespace
