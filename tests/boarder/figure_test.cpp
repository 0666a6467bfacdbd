// The rider's figure as pure functions of its pose: segment lengths and joints that
// meet, mass properties against a sampled body, hands, and the shadow painter, which
// must never write outside its image.
#include "boarder/figure.h"
#include "boarder/stickman.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace FigureFrames;

namespace {

// A pose with every degree of freedom uniformly within its limits.
std::vector<float> RandomPose(std::mt19937& random)
{
	std::vector<float> pose(Boarder::DOF_COUNT);
	for (int i = 0; i < Boarder::DOF_COUNT; i++) {
		std::uniform_real_distribution<float> within(Boarder::DOFLimits[i].Minimum, Boarder::DOFLimits[i].Maximum);
		pose[i] = within(random);
	}
	return pose;
}

float Distance(const vec3& a, const vec3& b)
{
	return (a - b).magnitude();
}

// The inertia of the figure about its centre of mass from its parts as clouds of
// point masses filling each part's box in its frame: an oracle that shares nothing
// with the tensor arithmetic but the part frames.
matrix33 SampledInertia(const float* pose, int samplesPerSide)
{
	const Figure::FigureRenderInfo f = Figure::ComputeRenderInfo(pose);
	const vec3 offset = Figure::OriginOffset(f);
	double sum[3][3] = {};
	for (int part = 0; part < PART_COUNT; part++) {
		const matrix frame = Figure::PartFrame(f, Part(part));
		const vec3 box = Figure::PartBox[part];
		const double m = Figure::PartMass[part] / std::pow(samplesPerSide, 3);
		for (int i = 0; i < samplesPerSide; i++) {
			for (int j = 0; j < samplesPerSide; j++) {
				for (int k = 0; k < samplesPerSide; k++) {
					const vec3 local((float(i) + 0.5f) / float(samplesPerSide) - 0.5f,
						(float(j) + 0.5f) / float(samplesPerSide) - 0.5f, (float(k) + 0.5f) / float(samplesPerSide) - 0.5f);
					const vec3 p = frame * vec3(local.x * box.x, local.y * box.y, local.z * box.z) + offset;
					const double c[3] = {p.x, p.y, p.z};
					const double r2 = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
					for (int a = 0; a < 3; a++) {
						for (int b = 0; b < 3; b++) sum[a][b] += m * ((a == b ? r2 : 0) - c[a] * c[b]);
					}
				}
			}
		}
	}
	matrix33 out;
	out.X = vec3(float(sum[0][0]), float(sum[1][0]), float(sum[2][0]));
	out.Y = vec3(float(sum[0][1]), float(sum[1][1]), float(sum[2][1]));
	out.Z = vec3(float(sum[0][2]), float(sum[1][2]), float(sum[2][2]));
	return out;
}

} // namespace

// Within the limits every segment has its length and the knee and elbow sit where
// their two segments meet.
TEST(Figure, SegmentsKeepTheirLengthsAndMeetAtTheJoints)
{
	std::mt19937 random(16);
	for (int n = 0; n < 500; n++) {
		const std::vector<float> pose = RandomPose(random);
		const Figure::FigureRenderInfo f = Figure::ComputeRenderInfo(pose.data());
		SCOPED_TRACE(n);
		EXPECT_NEAR(Distance(f.Pelvis, f.ShoulderCenter), SPINE_LENGTH, 1e-5f);
		EXPECT_NEAR(Distance(f.ShoulderCenter, f.Head), HEAD_ABOVE_SHOULDERS, 1e-5f);
		for (int i = 0; i < 2; i++) {
			EXPECT_NEAR(Distance(f.Hips[i], f.Pelvis), HIP_HALF_WIDTH, 1e-5f);
			EXPECT_NEAR(Distance(f.Shoulders[i], f.ShoulderCenter), SHOULDER_HALF_WIDTH, 1e-5f);
			EXPECT_NEAR(Distance(f.Ankles[i], f.Toes[i]), ANKLE_TO_TOE, 1e-5f);
			// The toes stand on the board: 0.15 above its base.
			EXPECT_NEAR((f.Toes[i] - f.BoardCenter).dot(f.BoardNormal), ANKLE_HEIGHT, 1e-5f);
			const float hipToAnkle = Distance(f.Hips[i], f.Ankles[i]);
			if (hipToAnkle <= 2 * LEG_SEGMENT) {
				EXPECT_NEAR(Distance(f.Hips[i], f.Knees[i]), LEG_SEGMENT, 2e-3f);
				EXPECT_NEAR(Distance(f.Knees[i], f.Ankles[i]), LEG_SEGMENT, 2e-3f);
			}
			EXPECT_NEAR(Distance(f.Shoulders[i], f.Elbows[i]), ARM_SEGMENT, 1e-5f);
			EXPECT_NEAR(Distance(f.Elbows[i], f.Hands[i]), ARM_SEGMENT, 1e-5f);
		}
		// Each part's frame is a rotation with its origin half-way along its segment.
		for (int part = 0; part < PART_COUNT; part++) {
			const matrix m = Figure::PartFrame(f, Part(part));
			EXPECT_NEAR(m.X.cross(m.Y).dot(m.Z), 1, 1e-4f);
			EXPECT_NEAR(m.X.dot(m.Y), 0, 1e-5f);
		}
		EXPECT_NEAR(Distance(Figure::PartFrame(f, UPPER_LEG_0).Origin, (f.Hips[0] + f.Knees[0]) * 0.5f), 0, 1e-5f);
		EXPECT_NEAR(Distance(Figure::PartFrame(f, LOWER_ARM_1).Origin, (f.Elbows[1] + f.Hands[1]) * 0.5f), 0, 1e-5f);
	}
}

// The arm's reach folds the forearm from 1.8036 rad at the shortest reach to 0.3537
// rad at the longest, so the hand comes nearer the shoulder as the reach shrinks.
TEST(Figure, ArmReachFoldsTheForearm)
{
	const struct {
		float Reach, Fold;
	} cases[] = {{0.25f, 1.8036f}, {0.63f, 0.3537f}};
	float pose[Boarder::DOF_COUNT];
	Boarder::SetMidpoints(pose);
	for (const auto& c : cases) {
		pose[Boarder::ARM_REACH_0] = pose[Boarder::ARM_REACH_1] = c.Reach;
		const Figure::FigureRenderInfo f = Figure::ComputeRenderInfo(pose);
		for (int i = 0; i < 2; i++) {
			vec3 upper = f.Elbows[i] - f.Shoulders[i], lower = f.Hands[i] - f.Elbows[i];
			upper.normalize();
			lower.normalize();
			EXPECT_NEAR(std::acos(std::clamp(upper.dot(lower), -1.0f, 1.0f)), c.Fold, 2e-3f) << c.Reach;
		}
	}
	float previous = 0;
	for (float reach = 0.25f; reach <= 0.63f; reach += 0.02f) {
		pose[Boarder::ARM_REACH_0] = reach;
		const Figure::FigureRenderInfo f = Figure::ComputeRenderInfo(pose);
		EXPECT_GT(Distance(f.Shoulders[0], f.Hands[0]), previous);
		previous = Distance(f.Shoulders[0], f.Hands[0]);
	}
}

// The two leg extremes: a leg stretched beyond its length is straight, with the knee
// half-way; a hip on the ankle folds the knee fully out along the bend.
TEST(Figure, KneesOfStretchedAndFoldedLegs)
{
	float pose[Boarder::DOF_COUNT] = {};
	Boarder::SetMidpoints(pose);
	pose[Boarder::BODY_HEIGHT] = 1.6f; // far below the hips
	Figure::FigureRenderInfo f = Figure::ComputeRenderInfo(pose);
	for (int i = 0; i < 2; i++) EXPECT_NEAR(Distance(f.Knees[i], (f.Hips[i] + f.Ankles[i]) * 0.5f), 0, 1e-5f);

	// Board centre placed so that ankle 0 is exactly at hip 0.
	Boarder::SetMidpoints(pose);
	const Figure::FigureRenderInfo level = Figure::ComputeRenderInfo(pose);
	const vec3 shift = level.Hips[0] - level.Ankles[0];
	pose[Boarder::BOARD_OFFSET_X] += shift.x;
	pose[Boarder::BODY_HEIGHT] -= shift.y;
	pose[Boarder::BOARD_OFFSET_Z] += shift.z;
	f = Figure::ComputeRenderInfo(pose);
	ASSERT_NEAR(Distance(f.Hips[0], f.Ankles[0]), 0, 1e-5f);
	EXPECT_NEAR(Distance(f.Knees[0], f.Hips[0]), LEG_SEGMENT, 1e-5f);
	EXPECT_FALSE(f.Knees[0].checknan());
}

// Centre of mass and inertia of random poses against the figure sampled as point
// masses; the tensor is symmetric and positive definite and its inverse inverts it.
TEST(Figure, MassPropertiesMatchASampledBody)
{
	std::mt19937 random(5);
	for (int n = 0; n < 40; n++) {
		SCOPED_TRACE(n);
		const std::vector<float> pose = RandomPose(random);
		const Figure::MassProperties mass = Figure::GetMassProperties(pose.data());
		// Mass and centre of mass from the part table, summed here independently.
		const Figure::FigureRenderInfo f = Figure::ComputeRenderInfo(pose.data());
		vec3 centres[PART_COUNT];
		Figure::PartCentres(f, centres);
		vec3 weighted;
		float total = 0;
		for (int i = 0; i < PART_COUNT; i++) {
			weighted += centres[i] * Figure::PartMass[i];
			total += Figure::PartMass[i];
		}
		EXPECT_FLOAT_EQ(mass.InverseMass, 1 / total);
		EXPECT_NEAR(Distance(weighted * (1 / total), -mass.OriginOffset), 0, 1e-5f);

		const matrix33 sampled = SampledInertia(pose.data(), 16);
		const matrix33& I = mass.Inertia;
		for (int a = 0; a < 3; a++) {
			for (int b = 0; b < 3; b++) {
				EXPECT_NEAR(I.Get(a, b), sampled.Get(a, b), 0.01f * std::fabs(sampled.Get(a, a)) + 1e-3f);
				EXPECT_FLOAT_EQ(I.Get(a, b), I.Get(b, a));
			}
		}
		// Positive definite: every leading minor positive (Sylvester).
		const float m1 = I.Get(0, 0);
		const float m2 = I.Get(0, 0) * I.Get(1, 1) - I.Get(0, 1) * I.Get(1, 0);
		const float m3 = I.X.dot(I.Y.cross(I.Z));
		EXPECT_GT(m1, 0);
		EXPECT_GT(m2, 0);
		EXPECT_GT(m3, 0);
		const matrix33 product = I * mass.InverseInertia;
		for (int a = 0; a < 3; a++) {
			for (int b = 0; b < 3; b++) EXPECT_NEAR(product.Get(a, b), a == b ? 1 : 0, 1e-4f);
		}
	}
}

TEST(Figure, ModelAnswersFromThePoseItIsGiven)
{
	StickMan figure(false);
	float pose[Boarder::DOF_COUNT];
	Boarder::SetMidpoints(pose);
	pose[Boarder::ARM_SWING_0] = 0.7f;
	const Figure::FigureRenderInfo f = Figure::ComputeRenderInfo(pose);
	const vec3 offset = Figure::OriginOffset(pose);
	EXPECT_NEAR(Distance(figure.GetHandLocation(pose, 0), f.Hands[0] + offset), 0, 1e-6f);
	EXPECT_NEAR(Distance(figure.GetHandLocation(pose, 5), f.Hands[1] + offset), 0, 1e-6f);

	// SetParameter keeps only indices 0 to 24 for drawing.
	const std::vector<float> before(figure.GetParameters(), figure.GetParameters() + Boarder::DOF_COUNT);
	figure.SetParameter(25, 9);
	figure.SetParameter(-1, 9);
	EXPECT_EQ(before, std::vector<float>(figure.GetParameters(), figure.GetParameters() + Boarder::DOF_COUNT));
	figure.SetParameter(24, 9);
	EXPECT_EQ(figure.GetParameters()[24], 9);
}

// The shadow image through guard rows and columns: whatever the pose, light and size,
// nothing beyond the image changes.
class ShadowPainting : public ::testing::Test {
protected:
	static constexpr int SIZE = 128, GUARD = 64, STRIDE = SIZE + 2 * GUARD;
	static constexpr uint32_t GUARD_VALUE = 0x5A5A5A5Au;

	ShadowPainting() : Buffer(size_t(STRIDE) * STRIDE, GUARD_VALUE), Image(SIZE, SIZE)
	{
		Owned = Image.data;
	}
	~ShadowPainting() override { Image.data = Owned; }

	// The image as a window into the guarded buffer: rows SIZE apart, so the guard is
	// before and after the block, which is where an unclipped fill writes.
	void Paint(const float* pose, float size, const vec3& light, const vec3& up, bool above)
	{
		Image.data = Buffer.data() + GUARD * STRIDE;
		Figure::PaintShadow(&Image, size, light, up, above, pose);
		Image.data = Owned;
	}

	bool GuardIntact() const
	{
		for (size_t i = 0; i < Buffer.size(); i++) {
			const bool inImage = i >= size_t(GUARD) * STRIDE && i < size_t(GUARD) * STRIDE + size_t(SIZE) * SIZE;
			if (!inImage && Buffer[i] != GUARD_VALUE) return false;
		}
		return true;
	}

	uint32_t Pixel(int column, int row) const { return Buffer[size_t(GUARD) * STRIDE + size_t(row) * SIZE + column]; }

	int PaintedCount() const
	{
		int count = 0;
		for (int row = 0; row < SIZE; row++) {
			for (int column = 0; column < SIZE; column++) count += Pixel(column, row) == Figure::SHADOW_PIXEL;
		}
		return count;
	}

	std::vector<uint32_t> Buffer;
	bitmap32 Image;
	uint32_t* Owned;
};

TEST_F(ShadowPainting, NeverWritesOutsideTheImage)
{
	std::mt19937 random(32);
	std::uniform_real_distribution<float> wild(-20, 20);
	std::uniform_real_distribution<float> unit(-1, 1);
	const float sizes[] = {3.2f, 0.5f, 0.01f, 100, 1e-30f};
	for (int n = 0; n < 400; n++) {
		float pose[Boarder::DOF_COUNT];
		for (float& p : pose) p = wild(random);
		vec3 light(unit(random), unit(random), unit(random));
		vec3 up(unit(random), unit(random), unit(random));
		if (n % 3) {
			light.normalize();
			up = light.cross(up);
			up.normalize();
		}
		Paint(pose, sizes[n % 5], light, up, n % 2 == 0);
		ASSERT_TRUE(GuardIntact()) << "pose " << n;
	}
	// States gone bad: nothing painted at all.
	float pose[Boarder::DOF_COUNT];
	Boarder::SetMidpoints(pose);
	Paint(pose, 3.2f, vec3(std::nanf(""), -1, 0), ZAxis, true);
	EXPECT_EQ(PaintedCount(), 0);
	pose[Boarder::BODY_HEIGHT] = std::numeric_limits<float>::infinity();
	Paint(pose, 3.2f, -YAxis, XAxis, true);
	EXPECT_EQ(PaintedCount(), 0);
	EXPECT_TRUE(GuardIntact());
}

// Seen from above with the image rows along the board: the tail half of the board
// (and the feet) only while the board is above the snow.
TEST_F(ShadowPainting, BoardInTheSnowShowsOnlyItsFrontHalf)
{
	float pose[Boarder::DOF_COUNT];
	Boarder::SetMidpoints(pose);
	const Figure::FigureRenderInfo f = Figure::ComputeRenderInfo(pose);
	const vec3 offset = Figure::OriginOffset(f);
	const float k = SIZE / 3.2f;
	// light straight down, rows along the board (X): columns run along Z.
	const auto pixelOf = [&](const vec3& p) {
		const vec3 q = p + offset;
		return std::pair<int, int>(int(q.z * k + SIZE / 2), int(q.x * k + SIZE / 2));
	};
	const auto [tailColumn, tailRow] = pixelOf(f.BoardCenter - f.BoardDir * 0.75f);
	const auto [noseColumn, noseRow] = pixelOf(f.BoardCenter + f.BoardDir * 0.75f);

	Paint(pose, 3.2f, -YAxis, XAxis, false);
	const int inSnow = PaintedCount();
	EXPECT_EQ(Pixel(noseColumn, noseRow), Figure::SHADOW_PIXEL);
	EXPECT_EQ(Pixel(tailColumn, tailRow), 0u);

	Paint(pose, 3.2f, -YAxis, XAxis, true);
	EXPECT_EQ(Pixel(noseColumn, noseRow), Figure::SHADOW_PIXEL);
	EXPECT_EQ(Pixel(tailColumn, tailRow), Figure::SHADOW_PIXEL);
	EXPECT_GT(PaintedCount(), inSnow);
	EXPECT_TRUE(GuardIntact());
}

// The foot placement moves only the board: the solver that keeps the rest of the pose
// gives the origin offset of the whole kinematics bit for bit.
TEST(Figure, PlacementSolverAgreesWithTheWholeKinematics)
{
	std::mt19937 random(9);
	for (int n = 0; n < 200; n++) {
		std::vector<float> pose = RandomPose(random);
		Figure::PlacementSolver solver(pose.data());
		for (int round = 0; round < 5; round++) {
			const std::vector<float> moved = RandomPose(random);
			std::copy(moved.begin(), moved.begin() + 6, pose.begin());
			const vec3 expected = Figure::OriginOffset(pose.data());
			const vec3 solved = solver.OriginOffset(pose.data());
			ASSERT_EQ(std::memcmp(&expected, &solved, sizeof expected), 0) << n << " round " << round;
		}
	}
}
