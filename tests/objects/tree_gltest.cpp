// A stamp tree and a tree clump drawn through the object registry and the quadtree on
// a real GL context (Mesa under Xvfb) and read back.
#include "objects/gstamp.h"
#include "objects/model.h"
#include "objects/quadtree.h"
#include "objects/tree.h"

#include "core/config.h"
#include "image/bitmap.h"
#include "math/viewsetup.h"
#include "objects/quadtreeprobe.h"
#include "render/render.h"
#include "render/texture.h"

#include <gtest/gtest.h>

#include <SDL_opengl.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int SIZE = 64; // square window
constexpr int PICTURE = 16;
constexpr float TREE_WIDTH = 2, TREE_HEIGHT = 4;

// Colours by rounding each channel of a read-back pixel to 0 or 1.
enum Colour { BACKGROUND = 0b001, RED = 0b100, GREEN = 0b010, YELLOW = 0b110, CYAN = 0b011, OTHER = -1 };

Colour Classify(uint32_t pixel)
{
	int code = 0;
	for (int c = 0; c < 3; c++) {
		const uint32_t v = PixelChannel(pixel, c);
		if (v > 60 && v < 195) return OTHER;
		code = code << 1 | (v >= 195);
	}
	return Colour(code);
}

// Quadrants red (top left), green (top right), yellow (bottom left) and cyan, as the
// picture is meant to be seen; the bottom right corner's 4 x 4 texels are a hole.
std::unique_ptr<bitmap32> Picture()
{
	auto b = std::make_unique<bitmap32>(PICTURE, PICTURE);
	for (int y = 0; y < PICTURE; y++) {
		for (int x = 0; x < PICTURE; x++) {
			const bool right = x >= PICTURE / 2, bottom = y >= PICTURE / 2;
			const bool hole = x >= PICTURE - 4 && y >= PICTURE - 4;
			const uint32_t red = right ? 0 : 255;
			const uint32_t green = bottom || right ? 255 : 0;
			const uint32_t blue = bottom && right ? 255 : 0;
			b->data[y * PICTURE + x] = MakePixel(red, green, blue, hole ? 0 : 255);
		}
	}
	return b;
}

// A point of the picture (u to the right, v down, both 0 to 1) on a billboard whose
// base point is at base and whose right is right, in world coordinates.
vec3 PicturePoint(const vec3& base, const vec3& right, float u, float v)
{
	return base + right * ((u - 0.5f) * TREE_WIDTH) + vec3(0, (1 - v) * TREE_HEIGHT, 0);
}

struct Sample {
	float U, V;
	Colour Expected;
};
// Inside each quadrant, inside the hole, and just beyond the picture's sides.
const Sample SAMPLES[] = {
	{0.25f, 0.25f, RED}, {0.75f, 0.25f, GREEN}, {0.25f, 0.75f, YELLOW}, {0.6f, 0.6f, CYAN},
	{0.1f, 0.9f, YELLOW}, {0.9f, 0.1f, GREEN}, {0.875f, 0.875f, BACKGROUND},
	{-0.15f, 0.5f, BACKGROUND}, {1.15f, 0.5f, BACKGROUND}, {0.5f, -0.1f, BACKGROUND},
};

class TreeGL : public testing::Test {
protected:
	void SetUp() override
	{
		Config::Open();
		Config::SetDefaults();
		Render::SetWindowFullscreen(false);
		Render::SetWindowWidth(SIZE);
		Render::SetWindowHeight(SIZE);
		Render::Open3D();
		Model::Open();
		Model::SetStaticObjectStore(&Tree);
		std::unique_ptr<bitmap32> picture = Picture();
		Stamp = std::make_unique<GStampImp>(
			Render::NewTextureFromBitmap(picture.get(), true, true, false, false), TREE_WIDTH, TREE_HEIGHT);
	}
	void TearDown() override
	{
		Model::Clear();
		Model::SetStaticObjectStore(nullptr);
		Stamp.reset();
		Render::Close3D();
		Config::Close();
	}

	// Draws the static objects from eye looking along dir (horizontal) and reads the
	// window back.
	void Draw(const vec3& eye, const vec3& dir)
	{
		View = MakeTestView(eye, dir, 1000, ++Frame, SIZE, SIZE);
		float projection[16];
		ViewSetup::ProjectionMatrix(1.0f, 1.0f, View.MinZ, View.MaxZ, projection);
		glViewport(0, 0, SIZE, SIZE);
		glMatrixMode(GL_PROJECTION);
		glLoadMatrixf(projection);
		glMatrixMode(GL_MODELVIEW);
		float camera[16];
		View.CameraMatrix.ToGLMatrix(camera);
		glLoadMatrixf(camera);
		glClearColor(0, 0, 1, 1);
		glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
		Render::EnableZBuffer();
		GLint depthBefore = 0, depthAfter = 0;
		glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
		Model::Render(View);
		glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
		glFinish();
		Pixels = Render::GetScreenPixels();
		EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
		EXPECT_EQ(depthAfter, depthBefore);
		EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
		EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
	}

	// The colour at a world point: projected as the GL projection does (view x to the
	// left, 90 degrees across the square window).
	Colour ColourAt(const vec3& world) const
	{
		vec3 v;
		View.CameraMatrix.Apply(&v, world);
		const float x = SIZE * 0.5f * (1 - v.x / v.z);
		const float yDown = SIZE * 0.5f * (1 - v.y / v.z);
		const int px = int(std::floor(x)), py = int(std::floor(yDown));
		if (px < 0 || px >= SIZE || py < 0 || py >= SIZE) {
			ADD_FAILURE() << "sample " << world.x << ", " << world.y << ", " << world.z << " is off screen";
			return OTHER;
		}
		return Classify(Pixels[(SIZE - 1 - py) * SIZE + px]);
	}

	// Every sample of a billboard standing at base, seen from eye, facing the eye.
	void ExpectBillboard(const vec3& base, const vec3& dir)
	{
		vec3 right = dir.cross(YAxis); // the viewer's right, worked out apart from the code
		right.normalize();
		for (const Sample& s : SAMPLES) {
			EXPECT_EQ(ColourAt(PicturePoint(base, right, s.U, s.V)), s.Expected)
				<< "picture point (" << s.U << ", " << s.V << ") of the tree at " << base.x << ", " << base.z;
		}
	}

	Model::StaticQuadTree Tree;
	std::unique_ptr<GStampImp> Stamp;
	ViewState View;
	const uint32_t* Pixels = nullptr;
	int Frame = 500;
};

vec3 Heading(float degrees)
{
	const float a = degrees * 0.017453293f;
	return vec3(std::sin(a), 0, std::cos(a));
}

TEST_F(TreeGL, AStampTreeFacesEveryCameraUprightWithItsHoleClear)
{
	const vec3 base(100, 50, -200);
	auto* tree = new ::Tree;
	tree->Location = base;
	tree->Visual = Stamp.get();
	Model::AddStaticObject(tree);
	for (float heading : {0.0f, 90.0f, 200.0f, 315.0f}) {
		SCOPED_TRACE(testing::Message() << "camera heading " << heading);
		const vec3 dir = Heading(heading);
		Draw(base + vec3(0, TREE_HEIGHT / 2, 0) - dir * 3, dir);
		ExpectBillboard(base, dir);
		EXPECT_EQ(Model::GetRenderedTriangleCount(), 2);
	}
}

TEST_F(TreeGL, EveryTreeOfAClumpFacesTheCamera)
{
	for (float heading : {30.0f, 135.0f}) {
		SCOPED_TRACE(testing::Message() << "camera heading " << heading);
		Model::Clear();
		const vec3 dir = Heading(heading);
		vec3 right = dir.cross(YAxis);
		right.normalize();
		const vec3 eye(-1000, 12, 700);
		std::vector<vec3> bases;
		for (int k = -1; k <= 1; k++) bases.push_back(eye + dir * 4 + right * (2.5f * k) - vec3(0, 2, 0));
		auto* clump = new TreeClump(eye, Stamp.get(), nullptr);
		for (const vec3& b : bases) clump->AddTree(b);
		clump->ComputeBounds();
		Model::AddStaticObject(clump);

		Draw(eye, dir);
		for (const vec3& b : bases) ExpectBillboard(b, dir);
		EXPECT_EQ(Model::GetRenderedTriangleCount(), 6);
	}
}

} // namespace
