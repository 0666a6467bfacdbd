// The rider figure's part meshes against the part frames of boarder/figureframes.h:
// each mesh spans its segment in its own frame, and posed by the figure's kinematics
// the eleven meet at the joints. The frames themselves stay orthonormal in any pose.

#include "core/binaryreader.h"
#include "boarder/figureframes.h"
#include "objects/mesh.h"
#include "support/tempdir.h"
#include "tests/assets/generatortool.h"
#include "tools/modelgen/figurepose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace FigureFrames;

std::vector<vec3> Vertices(const VMMBlock& block)
{
	std::vector<vec3> out;
	for (const VMMFace& face : block.Faces) {
		for (uint16_t v : face.Vertex) out.push_back(block.Vertices[v]);
	}
	return out;
}

std::vector<vec3> Vertices(const VMMFile& file)
{
	std::vector<vec3> out;
	for (const VMMBlock& block : file.Blocks) {
		const std::vector<vec3> v = Vertices(block);
		out.insert(out.end(), v.begin(), v.end());
	}
	return out;
}

float NearestTo(const std::vector<vec3>& points, const vec3& p)
{
	float nearest = 1e9f;
	for (const vec3& q : points) nearest = std::min(nearest, (q - p).magnitude());
	return nearest;
}

class FigureMeshes : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		Output = new TempDir;
		std::string names;
		for (const char* file : PART_FILES) names += std::string(" ") + file;
		Status = GeneratorTool::Run("modelgen", "--out '" + Output->Path() + "'" + names);
	}

	static void TearDownTestSuite()
	{
		delete Output;
		Output = nullptr;
	}

	void SetUp() override
	{
		ASSERT_EQ(Status, 0) << "velmora-modelgen failed or is not built: " << GeneratorTool::Path("modelgen");
	}

	static VMMFile Load(Part part)
	{
		BinaryReader reader = BinaryReader::FromFile(*Output / PART_FILES[part], VMM::MAX_FILE_BYTES);
		return VMM::Decode(reader);
	}

	static TempDir* Output;
	static int Status;
};

TempDir* FigureMeshes::Output = nullptr;
int FigureMeshes::Status = -1;

struct SegmentPart {
	Part part;
	float maxRadius;  // how far from its axis any of the mesh may reach
	float distalGap;  // how short of the distal joint it may stop
};

// The trouser legs stop above the ankle, where the boots (on the board) take over.
const SegmentPart SEGMENTS[] = {
	{LOWER_LEG_0, 0.12f, 0.06f}, {LOWER_LEG_1, 0.12f, 0.06f}, {UPPER_LEG_0, 0.13f, 0}, {UPPER_LEG_1, 0.13f, 0},
	{LOWER_ARM_0, 0.09f, 0}, {LOWER_ARM_1, 0.09f, 0}, {UPPER_ARM_0, 0.09f, 0}, {UPPER_ARM_1, 0.09f, 0},
	{UPPER_TORSO, 0.24f, 0},
};

TEST_F(FigureMeshes, EachSegmentMeshSpansItsJointsAlongItsYAxis)
{
	for (const SegmentPart& s : SEGMENTS) {
		SCOPED_TRACE(PART_FILES[s.part]);
		const std::vector<vec3> v = Vertices(Load(s.part));
		ASSERT_FALSE(v.empty());
		const float half = 0.5f * SegmentLength(s.part);
		float lo = 1e9f, hi = -1e9f, reach = 0;
		for (const vec3& p : v) {
			lo = std::min(lo, p.y);
			hi = std::max(hi, p.y);
			reach = std::max(reach, std::hypot(p.x, p.z));
		}
		// Past both joints, so the neighbours overlap there, but not into the next
		// segment; the upper torso carries the head above its top joint.
		EXPECT_LE(lo, -half + s.distalGap + 0.01f);
		EXPECT_GE(lo, -half - 0.12f);
		EXPECT_GE(hi, half + 0.02f);
		EXPECT_LE(hi, half + (s.part == UPPER_TORSO ? HEAD_ABOVE_SHOULDERS + 0.2f : 0.12f));
		EXPECT_LE(reach, s.maxRadius);
		EXPECT_GT(reach, 0.3f * s.maxRadius);
	}
	// Left and right parts are the same shape, mirrored only in their paint.
	for (const auto& [left, right] : {std::pair{LOWER_LEG_0, LOWER_LEG_1}, std::pair{UPPER_ARM_0, UPPER_ARM_1}}) {
		const std::vector<vec3> l = Vertices(Load(left)), r = Vertices(Load(right));
		ASSERT_EQ(l.size(), r.size());
		for (size_t i = 0; i < l.size(); i++) ASSERT_LT((l[i] - r[i]).magnitude(), 1e-6f) << PART_FILES[left] << " corner " << i;
	}
}

TEST_F(FigureMeshes, TheBoardLiesInItsFrameWithTheBootsOnItsTopSheet)
{
	const VMMFile file = Load(BOARD);
	ASSERT_EQ(file.Blocks.size(), 2u) << "the board and its boots and bindings";
	const std::vector<vec3> board = Vertices(file.Blocks[0]), boots = Vertices(file.Blocks[1]);
	float minX = 1e9f, maxX = -1e9f, maxZ = 0, baseAtWaist = 1e9f, topAtWaist = -1e9f;
	for (const vec3& p : board) {
		minX = std::min(minX, p.x);
		maxX = std::max(maxX, p.x);
		maxZ = std::max(maxZ, std::fabs(p.z));
		if (std::fabs(p.x) < 0.5f) {
			baseAtWaist = std::min(baseAtWaist, p.y);
			topAtWaist = std::max(topAtWaist, p.y);
		}
	}
	EXPECT_NEAR(minX, -0.5f * BOARD_LENGTH, 0.005f);
	EXPECT_NEAR(maxX, 0.5f * BOARD_LENGTH, 0.005f);
	EXPECT_NEAR(maxZ, 0.5f * BOARD_WIDTH, 0.005f);
	EXPECT_NEAR(baseAtWaist, 0.0f, 0.001f) << "the base lies on the frame's origin plane";
	EXPECT_LT(topAtWaist, 0.03f);

	float overhang = 0;
	for (const vec3& p : boots) overhang = std::max(overhang, std::fabs(p.z) - 0.5f * BOARD_WIDTH);
	EXPECT_LT(overhang, 0.08f) << "boots reaching far over the edges would drag in a carve";
	for (int foot = 0; foot < 2; foot++) {
		SCOPED_TRACE(foot);
		// This foot's boot and binding: everything within 0.3 m of its centre.
		const vec3 centre = FootCentre(foot), f = FootDirection(foot);
		float back = 0, front = 0, bottom = 1e9f;
		for (const vec3& p : boots) {
			const vec3 d(p.x - centre.x, 0, p.z - centre.z);
			if (d.magnitude() > 0.3f) continue;
			back = std::min(back, d.dot(f));
			front = std::max(front, d.dot(f));
			bottom = std::min(bottom, p.y);
		}
		// The foot reaches from behind the ankle past the toe point.
		EXPECT_LT(back, (Ankle(foot) - centre).dot(f) - 0.03f);
		EXPECT_GT(front, (Toe(foot) - centre).dot(f) + 0.02f);
		EXPECT_GE(bottom, topAtWaist - 0.02f) << "bindings sit on the board, not through it";
		EXPECT_LT(NearestTo(boots, Ankle(foot)), 0.09f) << "the boot closes round the ankle";
	}
}

struct Joint {
	const char* name;
	Part a, b;   // the parts that meet there
	float reach; // how near both surfaces come
	vec3 (*at)(const FigurePose::Joints&);
};

const Joint JOINTS[] = {
	{"ankle 0", BOARD, LOWER_LEG_0, 0.1f, [](const FigurePose::Joints& j) { return j.Ankles[0]; }},
	{"ankle 1", BOARD, LOWER_LEG_1, 0.1f, [](const FigurePose::Joints& j) { return j.Ankles[1]; }},
	{"knee 0", LOWER_LEG_0, UPPER_LEG_0, 0.11f, [](const FigurePose::Joints& j) { return j.Knees[0]; }},
	{"knee 1", LOWER_LEG_1, UPPER_LEG_1, 0.11f, [](const FigurePose::Joints& j) { return j.Knees[1]; }},
	{"hip 0", UPPER_LEG_0, LOWER_TORSO, 0.14f, [](const FigurePose::Joints& j) { return j.Hips[0]; }},
	{"hip 1", UPPER_LEG_1, LOWER_TORSO, 0.14f, [](const FigurePose::Joints& j) { return j.Hips[1]; }},
	{"pelvis", LOWER_TORSO, UPPER_TORSO, 0.14f, [](const FigurePose::Joints& j) { return j.Pelvis; }},
	{"shoulder 0", UPPER_ARM_0, UPPER_TORSO, 0.09f, [](const FigurePose::Joints& j) { return j.Shoulders[0]; }},
	{"shoulder 1", UPPER_ARM_1, UPPER_TORSO, 0.09f, [](const FigurePose::Joints& j) { return j.Shoulders[1]; }},
	{"elbow 0", UPPER_ARM_0, LOWER_ARM_0, 0.07f, [](const FigurePose::Joints& j) { return j.Elbows[0]; }},
	{"elbow 1", UPPER_ARM_1, LOWER_ARM_1, 0.07f, [](const FigurePose::Joints& j) { return j.Elbows[1]; }},
	{"hand 0", LOWER_ARM_0, LOWER_ARM_0, 0.06f, [](const FigurePose::Joints& j) { return j.Hands[0]; }},
	{"hand 1", LOWER_ARM_1, LOWER_ARM_1, 0.06f, [](const FigurePose::Joints& j) { return j.Hands[1]; }},
	{"head", UPPER_TORSO, UPPER_TORSO, 0.14f, [](const FigurePose::Joints& j) { return j.Head; }},
};

TEST_F(FigureMeshes, PosedPartsMeetAtEveryJoint)
{
	VMMFile parts[PART_COUNT];
	for (int p = 0; p < PART_COUNT; p++) parts[p] = Load(FigureFrames::Part(p));
	const std::pair<const char*, FigurePose::Parameters> poses[] = {
		{"start pose", FigurePose::ConstructionPose()},
		{"reset pose", FigurePose::ResetPose()},
	};
	for (const auto& [poseName, params] : poses) {
		const FigurePose::Joints joints = FigurePose::Solve(params);
		std::vector<vec3> posed[PART_COUNT];
		for (int p = 0; p < PART_COUNT; p++) {
			const matrix frame = FigurePose::PartFrame(joints, FigureFrames::Part(p));
			for (const vec3& v : Vertices(parts[p])) posed[p].push_back(frame * v);
		}
		for (const Joint& j : JOINTS) {
			SCOPED_TRACE(std::string(poseName) + ", " + j.name);
			const vec3 at = j.at(joints);
			EXPECT_LT(NearestTo(posed[j.a], at), j.reach) << PART_FILES[j.a];
			EXPECT_LT(NearestTo(posed[j.b], at), j.reach) << PART_FILES[j.b];
		}
	}
}

bool Orthonormal(const matrix& m)
{
	const float tolerance = 1e-4f;
	return std::fabs(m.X.magnitude() - 1) < tolerance && std::fabs(m.Y.magnitude() - 1) < tolerance &&
		std::fabs(m.X.dot(m.Y)) < tolerance && (m.X.cross(m.Y) - m.Z).magnitude() < tolerance;
}

TEST(FigureFrames, SegmentFramesAreOrthonormalAlongTheSegmentAndCentredOnIt)
{
	struct Case {
		const char* name;
		vec3 distal, proximal, bend;
	};
	const Case cases[] = {
		{"straight leg", {0, -1, 0}, {0, 0, 0}, {-1, 0, 0}},
		{"bend axis askew", {0.1f, -0.5f, 0.2f}, {0, 0, 0}, {-0.8f, 0.5f, 0.1f}},
		{"bend axis along the segment", {0, 0, 0}, {0.325f, 0, 0}, {1, 0, 0}},
		{"arm reaching forward", {0.2f, 1.3f, 0.5f}, {0.15f, 1.3f, 0.2f}, {0, -1, 0}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		const matrix m = SegmentFrame(c.distal, c.proximal, c.bend);
		EXPECT_TRUE(Orthonormal(m));
		vec3 along = c.proximal - c.distal;
		along.normalize();
		EXPECT_LT((m.Y - along).magnitude(), 1e-5f);
		EXPECT_LT((m.Origin - (c.distal + c.proximal) * 0.5f).magnitude(), 1e-6f);
		// X is the negated bending axis wherever that lies across the segment.
		vec3 across = c.bend - along * c.bend.dot(along);
		if (across.magnitude() > 1e-3f) {
			EXPECT_LT(m.X.dot(across), 0.0f);
		}
	}
}

TEST(FigureFrames, PartFramesStayOrthonormalThroughoutTheRidersRange)
{
	// Corners of the pose limits: lean and bend with twist, arms thrown about, board
	// rolled and yawed.
	const float lows[15] = {-1.5f, -1.0f, -0.7f, -0.25f, 0.4f, -0.25f, -1.0f, 0.25f, 0.25f, -1.5f, -1.5f, -1.5f, -1.5f, -0.4f, -0.45f};
	const float highs[15] = {1.5f, 1.0f, 0.7f, 0.25f, 0.95f, 0.25f, 2.0f, 0.63f, 0.63f, 1.5f, 1.5f, 3.0f, 3.0f, 0.4f, 1.2f};
	for (uint32_t corner = 0; corner < 64; corner++) {
		FigurePose::Parameters p{};
		// Each of six groups of parameters at its low or high end.
		const int groups[15] = {0, 0, 0, 1, 1, 1, 2, 3, 3, 4, 4, 5, 5, 2, 1};
		for (int i = 0; i < 15; i++) p[i] = (corner >> groups[i]) & 1 ? highs[i] : lows[i];
		const FigurePose::Joints joints = FigurePose::Solve(p);
		for (int part = 0; part < PART_COUNT; part++) {
			EXPECT_TRUE(Orthonormal(FigurePose::PartFrame(joints, Part(part)))) << "corner " << corner << ", part " << part;
		}
	}
}

} // namespace
