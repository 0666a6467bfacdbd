// Where the views of the game and of the flight tool stand: the viewer's own pose,
// the default view above the mountain, and the flight tool's still camera, which
// never looks at the terrain from below.
#include "app/modules.h"
#include "app/terrainflight.h"
#include "core/config.h"
#include "math/vec3_expect.h"
#include "objects/model.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmesh_testtree.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

constexpr float GROUND = 1000;

// Update does nothing, so the orientation stays exactly as the test sets it.
struct TestViewer : MOriented {
	void Update(const UpdateState&) override {}
};

class ViewPoseOverTerrain : public testing::Test {
protected:
	void SetUp() override
	{
		Config::Open();
		Config::SetDefaults();
		// Flat ground everywhere; the tree takes heights in sixteenths, so 1000 is stored as
		// 16000, which fits 16 bits.
		TestTree::LoadTree(Heightfield::BuildTree([](int, int) { return uint16_t(GROUND * 16); },
			[](const Heightfield::NodeBox& box) { return box.Level >= 12; }));
	}
	void TearDown() override
	{
		TerrainMesh::Clear();
		Config::Close();
	}
};

TEST_F(ViewPoseOverTerrain, TheViewFollowsTheViewerOrFallsBackToTheDefaultView)
{
	const ViewPose fallback = Modules::GetDefaultViewPose();
	EXPECT_GT(fallback.Location.y, GROUND + 10) << "above the mountain, not inside it";
	EXPECT_GT(fallback.Dir.x, 0.9f) << "looking east";
	EXPECT_LT(fallback.Dir.y, 0) << "and a little down";
	EXPECT_GT(fallback.Up.y, 0);

	const ViewPose none = Modules::GetViewPose(nullptr);
	EXPECT_TRUE(Near(none.Location, fallback.Location));
	EXPECT_TRUE(Near(none.Dir, fallback.Dir));

	TestViewer viewer;
	const ViewPose placed = ViewPose::FromAngles(vec3(300, GROUND + 40, -250), 200, 15);
	viewer.Orientation = placed.ToMatrix();
	const ViewPose seen = Modules::GetViewPose(&viewer);
	EXPECT_TRUE(Near(seen.Dir, placed.Dir));
	EXPECT_TRUE(Near(seen.Up, placed.Up));
	EXPECT_TRUE(Near(seen.Location, placed.Location));

	const float nan = std::numeric_limits<float>::quiet_NaN();
	// Only the X axis goes bad; Origin still holds the placed location. Direction and up must then
	// both come from the default view, while the location is kept, so the two halves of the pose
	// are judged separately.
	viewer.Orientation.X = vec3(nan, 0, 0);
	const ViewPose broken = Modules::GetViewPose(&viewer);
	EXPECT_TRUE(Near(broken.Dir, fallback.Dir));
	EXPECT_TRUE(Near(broken.Up, fallback.Up));
	EXPECT_TRUE(Near(broken.Location, placed.Location)) << "the location was sound";
}

TEST_F(ViewPoseOverTerrain, AStillCameraGivenBelowTheGroundStandsAboveIt)
{
	// The limit for a given height lies between 0.5 and 2 above the ground: 1002 stays, 1000.5 is
	// raised to 1000 + 120 = 1120 with a warning. A height that was not given also ends at 1120,
	// but silently, and its 0 is ignored.
	const struct Case {
		const char* name;
		bool heightGiven;
		float height;
		float expected;
		bool warned;
	} cases[] = {
		{"well above: kept", true, 1500, 1500, false},
		{"two metres above: kept", true, GROUND + 2, GROUND + 2, false},
		{"half a metre above: raised", true, GROUND + 0.5f, GROUND + 120, true},
		{"inside the mountain: raised", true, 900, GROUND + 120, true},
		{"not given: the altitude above the ground", false, 0, GROUND + 120, false},
	};
	for (const Case& c : cases) {
		TerrainFlight::Settings settings;
		settings.Camera = vec3(-200, c.height, 300);
		settings.CameraHeightGiven = c.heightGiven;
		// With no radius the path is a single point, which makes the camera a still one.
		settings.Radius = 0;
		settings.Heading = 20;
		settings.Pitch = -12;
		// Filled beforehand so that the cases without a warning also prove that MakePath empties
		// the string; text left in it would count as a warning below.
		std::string warning = "stale";
		const Path path = TerrainFlight::MakePath(settings, &warning);
		ASSERT_EQ(path.GetPointCount(), 1) << c.name;
		EXPECT_EQ(!warning.empty(), c.warned) << c.name << ": " << warning;
		if (c.warned) {
			EXPECT_NE(warning.find("FlightCameraY"), std::string::npos) << warning;
			EXPECT_NE(warning.find("not above the terrain"), std::string::npos) << warning;
		}

		// The path's one point holds the pose the angles describe.
		const TerrainFlight::Pose pose = TerrainFlight::PoseOnPath(path, 0.3f);
		// Heading and pitch are the ones asked for in every case: raising the camera changes its
		// height alone.
		const ViewPose expected = ViewPose::FromAngles(vec3(-200, c.expected, 300), 20, -12);
		// Floats near 1120 lie about 0.0001 apart, so the location gets a tolerance of a few such
		// steps.
		EXPECT_TRUE(Near(pose.Location, expected.Location, 1e-3f)) << c.name;
		EXPECT_TRUE(Near(pose.Dir, expected.Dir)) << c.name;
		EXPECT_TRUE(Near(pose.Up, expected.Up)) << c.name;
	}
}

} // namespace
