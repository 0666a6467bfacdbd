/*
 * Checks flat, textured stamps that stand upright and turn about the vertical towards the viewer.
 * The geometry tests call the radius, facing and quad code directly, and the render tests catch
 * the batches in a recording sink, so nothing is drawn. The loading tests write small Photoshop
 * files and go through the real loader, with a texture maker that notes its arguments in static
 * fields for the test to read afterwards.
 */
#include "objects/gstamp.h"

#include "math/vec3_expect.h"
#include "objects/gstampsink.h"
#include "objects/objectfixture.h"
#include "objects/quadtreeprobe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// What the loader asked of the texture maker.
struct MadeTexture {
	// Each flag starts as the opposite of what the load test expects, so a maker that was never
	// called fails that test.
	static inline int Width = 0, Height = 0;
	static inline bool Alpha = false, Mipmap = false, Wrap = true, Fade = true;
	static Render::Texture* Make(bitmap32* image, bool alpha, bool mipmap, bool wrap, bool fade)
	{
		Width = image->width;
		Height = image->height;
		Alpha = alpha;
		Mipmap = mipmap;
		Wrap = wrap;
		Fade = fade;
		return new FakeTexture("stamp", image->PixelCount());
	}
};

class GStampFixture : public ModelFixture {
protected:
	void SetUp() override
	{
		ModelFixture::SetUp();
		InitGStamp::Init();
		InitGStamp::SetTextureMaker(&MadeTexture::Make);
	}
	void TearDown() override
	{
		// The maker is set through a static call and outlives the fixture object, so it is taken
		// out again for the tests that follow.
		InitGStamp::SetTextureMaker(nullptr);
		ModelFixture::TearDown();
	}
};

std::unique_ptr<GStampImp> MakeStamp(float width, float height)
{
	return std::make_unique<GStampImp>(new FakeTexture("stamp", 16), width, height);
}

TEST(GStamp, RadiusReachesFromTheBasePointToATopCorner)
{
	struct Case {
		float Width, Height, Radius;
	};
	// The base point is the middle of the bottom edge, so the radius is the root of (width / 2)² +
	// height²: 2 x 4 gives sqrt(1 + 16). With no width it is the height, with no height half the
	// width.
	const Case cases[] = {{2, 4, std::sqrt(17.0f)}, {1, 1, std::sqrt(1.25f)}, {0, 3, 3}, {6, 0, 3}};
	for (const Case& c : cases) {
		EXPECT_FLOAT_EQ(MakeStamp(c.Width, c.Height)->Radius, c.Radius) << c.Width << " x " << c.Height;
	}
}

TEST(GStamp, FacingIsHorizontalAndToTheViewersRight)
{
	struct Case {
		vec3 Direction;
		vec3 Right;
	};
	const float s = std::sqrt(0.5f);
	// For a direction (a, b, c) the right is (-c, 0, a) made unit length, so the pitch drops out:
	// (1, -0.5, 1) gives (-s, 0, s). Looking straight up or down leaves a and c zero, and +x is
	// expected instead.
	const Case cases[] = {
		{ZAxis, {-1, 0, 0}},
		{-ZAxis, {1, 0, 0}},
		{XAxis, {0, 0, 1}},
		{{1, -0.5f, 1}, {-s, 0, s}},
		{-YAxis, {1, 0, 0}}, // straight down: no horizontal direction
		{YAxis, {1, 0, 0}},
	};
	for (const Case& c : cases) {
		const ViewState view = MakeTestView({10, 20, 30}, c.Direction);
		EXPECT_TRUE(Near(Stamp::Facing(view.CameraMatrix), c.Right, 1e-5f)) << "looking along " << c.Direction;
	}
}

TEST(GStamp, QuadStandsOnTheBasePointWithTheBottomRowBelow)
{
	// Half the width of 2 goes to each side along the facing, so the corners lie at z -1 and 1.
	// They run bottom left, bottom right, top right, top left.
	const StampQuad quad = Stamp::MakeQuad({0, 0, 1}, 2, 4);
	EXPECT_TRUE(Near(quad.Corners[0], {0, 0, -1}));
	EXPECT_TRUE(Near(quad.Corners[1], {0, 0, 1}));
	EXPECT_TRUE(Near(quad.Corners[2], {0, 4, 1}));
	EXPECT_TRUE(Near(quad.Corners[3], {0, 4, -1}));
	// V is 1 at the bottom corners and 0 at the top ones, so the picture's first row is at the
	// top.
	const float expectedUV[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(Stamp::TEX_COORDS[i][0], expectedUV[i][0]);
		EXPECT_EQ(Stamp::TEX_COORDS[i][1], expectedUV[i][1]);
	}
}

TEST(GStamp, RenderSendsOneQuadFacingTheViewerAndCountsTwoTriangles)
{
	// Declared before the scope that installs it, so it is still alive when that scope removes it.
	RecordingStampSink sink;
	ScopedStampSink scoped(&sink);
	auto stamp = MakeStamp(2, 4);
	ViewState view = MakeTestView({0, 0, 0}, XAxis, 100, 91001);
	Model::ResetTriangleCount();
	stamp->Render(view, 0);
	ASSERT_EQ(sink.Batches.size(), 1u);
	const RecordingStampSink::Batch& batch = sink.Batches[0];
	EXPECT_EQ(batch.Picture, stamp->GetTexture());
	EXPECT_TRUE(batch.Ended);
	ASSERT_EQ(batch.Offsets.size(), 1u);
	EXPECT_TRUE(Near(batch.Offsets[0], ZeroVector));
	const StampQuad expected = Stamp::MakeQuad({0, 0, 1}, 2, 4);
	for (int i = 0; i < 4; i++) EXPECT_TRUE(Near(batch.Quad.Corners[i], expected.Corners[i])) << "corner " << i;
	EXPECT_EQ(Model::GetRenderedTriangleCount(), 2);
}

// One stamp shown by two objects with different headings in one frame: each copy
// turns to the viewer in its own object's frame.
TEST(GStamp, EachHostsHeadingGetsItsOwnFacingWithinOneFrame)
{
	RecordingStampSink sink;
	ScopedStampSink scoped(&sink);
	auto stamp = MakeStamp(2, 4);
	const ViewState camera = MakeTestView({0, 5, 0}, {1, 0, 0.3f}, 100, 91002);
	const vec3 worldRight = Stamp::Facing(camera.CameraMatrix);
	// 90 comes back after 200, so a facing kept from the previous heading would show up as a wrong
	// corner.
	for (float heading : {0.0f, 90.0f, 200.0f, 90.0f}) {
		matrix orientation;
		OrientationRecord{heading}.Apply(&orientation);
		ViewState view = camera;
		// Only the view matrix takes in the object's heading; the camera matrix stays the same for
		// all four.
		Compose(&view.ViewMatrix, camera.CameraMatrix, orientation);
		stamp->Render(view, 0);
		vec3 right;
		// Corner 1 is the bottom right one, at height 0, so it is the facing times half the width.
		// Rotated into the world and normalized, it must be the viewer's right.
		orientation.ApplyRotation(&right, sink.Batches.back().Quad.Corners[1]);
		right.normalize();
		EXPECT_TRUE(Near(right, worldRight, 1e-5f)) << "heading " << heading;
	}
}

TEST_F(GStampFixture, LoadsThePictureWithItsPrintedSize)
{
	const uint32_t ppi72 = 72u << 16;
	WriteFileAtomically("tree.psd", StampPicture(ppi72));
	WriteFileAtomically("plain.psd", StampPicture(0));
	float width = 1, height = 1;
	delete PSDRead::ReadImageData32("tree.psd", &width, &height);
	// Had the reader left the width at its starting 1, the comparison below could not tell a
	// printed size from the 1 x 1 of a picture without a resolution.
	ASSERT_NE(width, 1.0f);

	std::unique_ptr<GModel> model(Model::LoadGModel("tree.psd"));
	auto* stamp = dynamic_cast<GStamp*>(model.get());
	ASSERT_NE(stamp, nullptr);
	EXPECT_EQ(stamp->GetWidth(), width);
	EXPECT_EQ(stamp->GetHeight(), height);
	EXPECT_FLOAT_EQ(stamp->Radius, std::sqrt(width * width / 4 + height * height));
	ASSERT_NE(stamp->GetTexture(), nullptr);
	EXPECT_EQ(MadeTexture::Width, 4);
	EXPECT_EQ(MadeTexture::Height, 4);
	EXPECT_TRUE(MadeTexture::Alpha);
	EXPECT_TRUE(MadeTexture::Mipmap);
	EXPECT_FALSE(MadeTexture::Wrap);
	EXPECT_FALSE(MadeTexture::Fade);

	std::unique_ptr<GModel> plain(InitGStamp::LoadGStamp("plain.psd"));
	EXPECT_EQ(static_cast<GStamp*>(plain.get())->GetWidth(), 1.0f);
	EXPECT_EQ(static_cast<GStamp*>(plain.get())->GetHeight(), 1.0f);
}

TEST_F(GStampFixture, AnUnreadablePictureFailsTheLoad)
{
	// A Photoshop signature and version, cut off before the rest of the header.
	WriteFileAtomically("broken.psd", std::vector<uint8_t>{'8', 'B', 'P', 'S', 0, 1});
	EXPECT_EQ(ErrorOf([] { delete InitGStamp::LoadGStamp("missing.psd"); }), "Can't load image 'missing.psd'.");
	EXPECT_EQ(ErrorOf([] { delete InitGStamp::LoadGStamp("broken.psd"); }), "Can't load image 'broken.psd'.");
}

TEST_F(GStampFixture, ModelRecordNamesThePicture)
{
	WriteFileAtomically("fir.psd", StampPicture(0));
	BinaryWriter out;
	Model::SectionWriter section(out);
	Stamp::ModelRecord("fir.psd").Write(section.Record());
	section.Finish();
	// A marker behind the section: reading it back shows that the loader consumed the section
	// exactly, no more and no less.
	out.U32(0xC0FFEE);
	BinaryReader in = Reader(out);
	Model::LoadGModels(in);
	EXPECT_EQ(in.U32(), 0xC0FFEEu);
	EXPECT_NE(dynamic_cast<GStamp*>(Model::GetGModel(1)), nullptr);
}

} // namespace
