// The terrain drawn by GL (Mesa under Xvfb) and read back: no crack in the white mesh
// seen from above, and a textured mountain under the sky saved as a screenshot.
#include "core/binaryreader.h"
#include "app/terrainflight.h"
#include "core/config.h"
#include "image/bitmap.h"
#include "image/psdread.h"
#include "render/render.h"
#include "render/weather.h"
#include "support/tempdir.h"
#include "terrain/surface.h"
#include "terrain/surfaceshader.h"
#include "terrain/syntheticmountain.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmesh_testtree.h"
#include "terrain/terrainmeshrender.h"
#include "terrain/terrainmodel.h"

#include <gtest/gtest.h>

#include <SDL_opengl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

class TerrainRenderGL : public testing::Test {
protected:
	static constexpr int WIDTH = 256;
	static constexpr int HEIGHT = 192;

	void SetUp() override
	{
		// llvmpipe's shader JIT deadlocks under the sanitizer's slow unwinder; softpipe
		// draws the same pixels. A runner's own choice wins.
		::setenv("GALLIUM_DRIVER", "softpipe", 0);
		::setenv("DRAW_USE_LLVM", "0", 0);
		Config::Open();
		Config::SetDefaults();
		Config::SetBool("Clouds", false);
		Render::SetWindowFullscreen(false);
		Render::SetWindowWidth(WIDTH);
		Render::SetWindowHeight(HEIGHT);
		Render::Open3D();
		TerrainMesh::Clear();
		TerrainModel::Open();
		Surface::Open();
	}
	void TearDown() override
	{
		Weather::Close();
		Surface::Close();
		TerrainMesh::CloseRender();
		TerrainMesh::Clear();
		TerrainModel::Close();
		Render::Close3D();
		Config::Close();
	}

	// Several frames, so the level of detail settles.
	void Draw(const TerrainFlight::Pose& pose, int frames)
	{
		static int frame = 0;
		glClearColor(0, 0, 0, 1);
		for (int i = 0; i < frames; i++) TerrainFlight::RenderFrame(pose, ++frame, WIDTH, HEIGHT);
		glFinish();
		Pixels = Render::GetScreenPixels();
		EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
		EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
		EXPECT_FALSE(glIsEnabled(GL_FOG));
	}

	// x from the left, y from the top.
	uint32_t At(int x, int y) const { return Pixels[(HEIGHT - 1 - y) * WIDTH + x]; }

	TempDir Dir;
	ScopedChdir InDir{Dir.Path()};
	const uint32_t* Pixels = nullptr;
};

TerrainFlight::Pose LookingDown(float x, float y, float z)
{
	TerrainFlight::Pose pose;
	pose.Dir = vec3(0, -1, 0);
	pose.Up = vec3(0, 0, -1);
	pose.Location = vec3(x, y, z);
	return pose;
}

// The noisy mixed tree from above, plain white on black: every pixel of the window
// lies inside the terrain's footprint, so any black pixel is a crack.
TEST_F(TerrainRenderGL, UntexturedTerrainSeenFromAboveHasNoCrack)
{
	TestTree::LoadTree(TestTree::MixedTree());
	Config::SetBool("NoTerrainTexture", true);
	Config::SetBool("DetailMapping", false);
	Config::SetBool("Fog", false);
	Config::SetBool("ZSinglePass", true); // no sky
	const struct {
		float X, Y, Z;
	} eyes[] = {{100, 1150, -300}, {40, 1300, -120}, {250, 1800, 100}, {-300, 1200, -500}};
	for (const auto& eye : eyes) {
		Draw(LookingDown(eye.X, eye.Y, eye.Z), 4);
		EXPECT_GT(TerrainMesh::GetRenderedTriangleCount(), 1000);
		int cracks = 0;
		for (int y = 0; y < HEIGHT; y++) {
			for (int x = 0; x < WIDTH; x++) {
				const uint32_t p = At(x, y);
				if ((PixelChannel(p, 0) & PixelChannel(p, 1) & PixelChannel(p, 2)) != 255 && cracks++ < 5) {
					ADD_FAILURE() << "crack pixel at " << x << "," << y << " seen from " << eye.X << "," << eye.Y << ","
								  << eye.Z;
				}
			}
		}
		EXPECT_EQ(cracks, 0);
	}
}

// Two images of each surface type in a colour of their own with a little grain.
void WriteTypeImages()
{
	const uint32_t colours[] = {
		MakePixel(40, 90, 45, 255), MakePixel(190, 215, 235, 255), MakePixel(215, 215, 220, 255),
		MakePixel(235, 238, 242, 255), MakePixel(250, 250, 252, 255), MakePixel(105, 95, 85, 255),
		MakePixel(200, 180, 130, 255), MakePixel(60, 60, 60, 255), MakePixel(50, 80, 140, 255)};
	int type = 0;
	for (const Surface::SurfaceInitInfo* t = Surface::SurfaceInitTable; t->FirstImage; t++, type++) {
		int which = 0;
		for (const char* name : {t->FirstImage, t->SecondImage}) {
			bitmap32 image(64, 64);
			for (int i = 0; i < image.PixelCount(); i++) {
				const int grain = int((uint32_t(i) * 2654435761u >> 27) & 15) - 8 - 6 * which;
				const uint32_t c = colours[type % 9];
				image.data[i] = MakePixel(std::clamp(int(PixelChannel(c, 0)) + grain, 0, 255),
					std::clamp(int(PixelChannel(c, 1)) + grain, 0, 255), std::clamp(int(PixelChannel(c, 2)) + grain, 0, 255),
					255);
			}
			WriteFileAtomically(name, PSDRead::Encode(image, false));
			which++;
		}
	}
}

// A sky gradient from a pale horizon to a deep blue zenith.
void WriteSkyGradient()
{
	bitmap32 image(16, 2);
	for (int i = 0; i < 16; i++) {
		const int f = i * 255 / 15;
		image.data[i] = image.data[16 + i] =
			MakePixel(200 - f * 160 / 255, 220 - f * 140 / 255, 235 - f * 65 / 255, 255);
	}
	WriteFileAtomically("skydome.psd", PSDRead::Encode(image, false));
}

// The synthetic mountain from its northern slopes under the sky, textured and lit,
// saved with the screenshot command. Set VELMORA_KEEP_SCREENSHOTS to a
// directory to keep the picture.
TEST_F(TerrainRenderGL, TexturedMountainUnderTheSkyIsSavedAsAScreenshot)
{
	WriteTypeImages();
	WriteSkyGradient();
	Surface::ResetSurfaceShader();
	SyntheticMountain::Options options;
	options.HalfSize = 2048;
	options.FinestLevel = 4;
	BinaryReader reader(SyntheticMountain::BuildSections(options), "synthetic mountain");
	TerrainMesh::Load(reader);
	TerrainModel::Load(reader, nullptr);
	Config::SetBool("DetailMapping", false);
	Config::SetInt("SurfaceNodeBuildLimit", 100000);
	Weather::Open();

	const float x = 300, z = -1900;
	const vec3 eye(x, TerrainMesh::GetHeight(x, z) + 60, z);
	Draw(TerrainFlight::Pose::FromAngles(eye, 175, 6), 3);
	EXPECT_GT(Surface::GetActiveNodeCount(), 20);

	ASSERT_TRUE(Render::WriteScreenshotFile());
	const std::unique_ptr<bitmap32> shot = PSDRead::Load(Dir / "screen00.psd");
	ASSERT_TRUE(shot);
	ASSERT_EQ(shot->width, WIDTH);
	ASSERT_EQ(shot->height, HEIGHT);
	for (int y = 0; y < HEIGHT; y += 7) {
		for (int x = 0; x < WIDTH; x += 5) {
			ASSERT_EQ(shot->data[y * WIDTH + x] & 0xFFFFFF, At(x, y) & 0xFFFFFF) << x << "," << y;
		}
	}
	if (const char* keep = std::getenv("VELMORA_KEEP_SCREENSHOTS")) {
		std::filesystem::copy_file(Dir / "screen00.psd", std::string(keep) + "/terrain_mountain.psd",
			std::filesystem::copy_options::overwrite_existing);
	}

	// Sky above: bluish and smooth along the top row. Below, the lit mountain: many
	// colours, and none of them the sky's.
	std::set<uint32_t> skyColours, groundColours;
	for (int x = 0; x < WIDTH; x++) {
		const uint32_t sky = At(x, 2);
		EXPECT_GT(PixelChannel(sky, 2), PixelChannel(sky, 0)) << x;
		skyColours.insert(sky);
		for (int y = HEIGHT - 40; y < HEIGHT; y++) groundColours.insert(At(x, y));
	}
	EXPECT_LE(skyColours.size(), 32u); // a smooth gradient
	EXPECT_GT(groundColours.size(), 100u);
	for (uint32_t c : skyColours) EXPECT_EQ(groundColours.count(c), 0u) << "sky colour on the ground";
}

} // namespace
