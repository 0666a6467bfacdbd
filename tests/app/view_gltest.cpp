// Views built from a heading and a pitch, drawn by GL (Mesa under Xvfb) over a flat
// white plane under the sky: the plane fills the picture below the horizon and the
// sky above it, with the horizon where the pitch puts it. Both the flight tool's
// frame and the game loop's view (from its viewer, or its default view) are drawn.
#include "app/gameloop.h"
#include "app/modules.h"
#include "app/terrainflight.h"
#include "core/config.h"
#include "image/bitmap.h"
#include "math/viewsetup.h"
#include "objects/model.h"
#include "render/particle.h"
#include "render/render.h"
#include "render/weather.h"
#include "support/tempdir.h"
#include "terrain/surface.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmesh_testtree.h"
#include "terrain/terrainmeshrender.h"
#include "terrain/terrainmodel.h"

#include <gtest/gtest.h>

#include <SDL_opengl.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr float GROUND = 1000;
constexpr float RADIANS = 0.017453292f;

struct TestViewer : MOriented {
	void Update(const UpdateState&) override {}
};

class ViewGL : public testing::Test {
protected:
	static constexpr int WIDTH = 256;
	static constexpr int HEIGHT = 192;

	static std::string DataDirectory()
	{
		const char* binary = std::getenv("VELMORA_BINARY_DIR");
		return std::string(binary ? binary : ".") + "/run/data";
	}

	void SetUp() override
	{
		::setenv("GALLIUM_DRIVER", "softpipe", 0);
		::setenv("DRAW_USE_LLVM", "0", 0);
		Config::Open();
		Config::SetDefaults();
		Config::SetBool("Clouds", false);
		Config::SetBool("Fog", false);
		Config::SetBool("NoTerrainTexture", true);
		Config::SetBool("DetailMapping", false);
		Render::SetWindowFullscreen(false);
		Render::SetWindowWidth(WIDTH);
		Render::SetWindowHeight(HEIGHT);
		Render::Open3D();
		TerrainMesh::Clear();
		TerrainModel::Open();
		Surface::Open();
		Weather::Open();
		Particle::Open();
		TestTree::LoadTree(Heightfield::BuildTree([](int, int) { return uint16_t(GROUND * 16); },
			[](const Heightfield::NodeBox& box) { return box.Level >= 12; }));
	}
	void TearDown() override
	{
		GameLoop::SetViewer(nullptr);
		Particle::Close();
		Weather::Close();
		Surface::Close();
		TerrainMesh::CloseRender();
		TerrainMesh::Clear();
		TerrainModel::Close();
		Render::Close3D();
		Config::Close();
	}

	void ReadBack()
	{
		glFinish();
		Pixels = Render::GetScreenPixels();
		EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
	}
	// x from the left, y from the top.
	uint32_t At(int x, int y) const { return Pixels[(HEIGHT - 1 - y) * WIDTH + x]; }
	bool IsPlane(int x, int y) const
	{
		const uint32_t p = At(x, y);
		return PixelChannel(p, 0) == 255 && PixelChannel(p, 1) == 255 && PixelChannel(p, 2) == 255;
	}

	// The plane (untextured white) below the horizon and the sky above it in every
	// column, the horizon at the row the pitch puts it on: tan(pitch) times the
	// projection factor below the middle of the window.
	void ExpectHorizonAt(float pitchDegrees, const std::string& what)
	{
		ViewState view;
		ViewSetup::BuildView(&view, XAxis, YAxis, ZeroVector, Config::GetFloat("ViewAngle"), WIDTH, HEIGHT, WIDTH, HEIGHT);
		const float horizon = view.YOrigin + std::tan(pitchDegrees * RADIANS) * view.YProjectionFactor;
		ASSERT_GT(horizon, 4);
		ASSERT_LT(horizon, HEIGHT - 4);
		for (int x = 0; x < WIDTH; x += 15) {
			EXPECT_FALSE(IsPlane(x, 0)) << what << ": the top row is sky at x " << x;
			EXPECT_TRUE(IsPlane(x, HEIGHT - 1)) << what << ": the bottom row is the plane at x " << x;
			int firstPlaneRow = 0;
			while (firstPlaneRow < HEIGHT && !IsPlane(x, firstPlaneRow)) firstPlaneRow++;
			EXPECT_NEAR(firstPlaneRow, horizon, 2.5) << what << " at x " << x;
			for (int y = firstPlaneRow; y < HEIGHT; y++) {
				if (!IsPlane(x, y)) {
					ADD_FAILURE() << what << ": sky below the horizon at " << x << "," << y;
					break;
				}
			}
		}
	}

	const uint32_t* Pixels = nullptr;
	ScopedChdir InData{DataDirectory()};
};

TEST_F(ViewGL, TheFlightToolDrawsThePlaneBelowAndTheSkyAbove)
{
	int frame = 0;
	for (const float heading : {0.0f, 90.0f, 200.0f, 333.0f}) {
		for (const float pitch : {-25.0f, -10.0f, 0.0f, 12.0f, 25.0f}) {
			const TerrainFlight::Pose pose = TerrainFlight::Pose::FromAngles(vec3(-200, GROUND + 30, 300), heading, pitch);
			for (int i = 0; i < 2; i++) TerrainFlight::RenderFrame(pose, ++frame, WIDTH, HEIGHT);
			ReadBack();
			ExpectHorizonAt(pitch, "heading " + std::to_string(int(heading)) + " pitch " + std::to_string(int(pitch)));
		}
	}
}

TEST_F(ViewGL, TheGameDrawsFromItsViewerOrItsDefaultView)
{
	const GameLoop::Viewport whole = {0, 0, WIDTH, HEIGHT};
	const auto renderView = GameLoop::DefaultHooks().RenderView;

	// No camera yet: the default view above the mountain, looking a little down.
	float heading = 0, pitch = 0;
	ViewPose::AnglesOf(Modules::GetDefaultViewPose().Dir, &heading, &pitch);
	renderView(0, whole, 0);
	ReadBack();
	ExpectHorizonAt(pitch, "default view");

	TestViewer viewer;
	for (const float viewerPitch : {18.0f, -20.0f}) {
		viewer.Orientation = ViewPose::FromAngles(vec3(700, GROUND + 25, -900), 250, viewerPitch).ToMatrix();
		GameLoop::SetViewer(&viewer);
		renderView(0, whole, 0);
		ReadBack();
		ExpectHorizonAt(viewerPitch, "viewer pitched " + std::to_string(int(viewerPitch)));
	}

	// A viewer whose location goes bad for a frame is drawn from the default
	// location, still looking its own way.
	viewer.Orientation.Origin = vec3(std::nanf(""), 0, 0);
	renderView(0, whole, 0);
	ReadBack();
	ExpectHorizonAt(-20, "viewer with a broken location, at the default location");
}

} // namespace
