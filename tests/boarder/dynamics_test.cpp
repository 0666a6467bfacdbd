// The rider's body dynamics on synthetic ground: free fall, momentum in the air,
// energy on a slope without friction, terminal speeds on hard and soft snow, drops
// that must not tunnel, sub-stepping and bit-identical riders.
#include "tests/boarder/ridertest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace RiderTest;
using namespace SyntheticTerrain;

namespace {

constexpr float PI = 3.14159265f;

float KineticEnergy(const Snowboarder& r, float mass)
{
	float inverseMass;
	matrix33 bodyInverse;
	vec3 offset;
	r.GetMassProperties(&inverseMass, &bodyInverse, &offset);
	const vec3 omega = Geometry::RotateTensor(r.Orientation.GetRotation(), bodyInverse) * r.AngularMomentum;
	return 0.5f * mass * r.Velocity.sqrmag() + 0.5f * omega.dot(r.AngularMomentum);
}

} // namespace

// From rest the fall gains g in the first 100 ms whatever the rider weighs (the
// figure's 80.5 kg or the 80 kg of a rider without one); later the air drag holds it
// below the terminal speed sqrt(m g / k) and brings it close.
TEST(RiderDynamics, FreeFallFollowsGravityTowardTerminalSpeed)
{
	const Flat ground(0, TableSurface(HARDPACK));
	for (const bool withFigure : {true, false}) {
		SCOPED_TRACE(withFigure ? "figure" : "no figure");
		Rider rider(ground);
		if (!withFigure) rider.Body.Visual = nullptr;
		const float mass = withFigure ? Figure::TotalMass() : 80.0f;
		rider.Body.Reset(vec3(0, 30000, 0), XAxis, ZeroVector);

		int t = RunFor(rider.Body, 0, 100, 10);
		EXPECT_NEAR(-rider.Body.Velocity.y, 0.98f, 0.0005f);

		const float terminal = std::sqrt(mass * Boarder::GRAVITY / Boarder::AIR_DRAG_FACTOR);
		float previous = 0;
		for (int second = 0; second < 40; second++) {
			t = RunFor(rider.Body, t, 1000, 10);
			const float speed = -rider.Body.Velocity.y;
			const float seconds = float(t) * 0.001f;
			// v(t) = vt tanh(g t / vt)
			EXPECT_NEAR(speed, terminal * std::tanh(Boarder::GRAVITY * seconds / terminal), 0.01f * terminal);
			EXPECT_LT(speed, terminal);
			EXPECT_GE(speed, previous);
			previous = speed;
		}
		EXPECT_GT(previous, 0.99f * terminal);
	}
}

// Nothing touches a rider high in the air: its angular momentum stays exactly what it
// was while the body turns, and the orientation stays a rotation.
TEST(RiderDynamics, AngularMomentumIsConstantInTheAir)
{
	const Flat ground(0, TableSurface(HARDPACK));
	Rider rider(ground);
	rider.Body.Reset(vec3(0, 20000, 0), vec3(1, 0, 1), ZeroVector);
	const vec3 momentum(12, -30, 7);
	rider.Body.AngularMomentum = momentum;
	const matrix start = rider.Body.Orientation;
	for (int t = 10; t <= 10000; t += 10) {
		Tick(rider.Body, t, 10);
		ASSERT_EQ(rider.Body.AngularMomentum.x, momentum.x);
		ASSERT_EQ(rider.Body.AngularMomentum.y, momentum.y);
		ASSERT_EQ(rider.Body.AngularMomentum.z, momentum.z);
		const quaternion q = rider.Body.Orientation.GetOrientation();
		ASSERT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, 1e-5f);
		const matrix& m = rider.Body.Orientation;
		ASSERT_NEAR(m.X.dot(m.Y), 0, 1e-5f);
		ASSERT_NEAR(m.X.cross(m.Y).dot(m.Z), 1, 1e-5f);
	}
	EXPECT_FALSE(rider.Body.Crashed);
	EXPECT_LT(start.X.dot(rider.Body.Orientation.X), 0.99f) << "the body should have turned";
}

// On snow without friction or snow drag only the air drag takes energy away: the
// rider's mechanical energy (motion plus height) plus the work the air drag did stays
// what it was once the landing on the slope has settled, within the integrator's
// error, while the rider drops more than 100 m.
TEST(RiderDynamics, EnergyOnAFrictionlessSlopeDoesNotRise)
{
	const Slope slope(20 * PI / 180, Frictionless());
	Rider rider(slope);
	rider.Body.SetController(std::make_unique<UprightController>());
	rider.Body.Reset(vec3(0, 0.9f, 0), slope.Downhill(), slope.Downhill() * 2);
	const float mass = Figure::TotalMass();
	double dragWork = 0;
	const auto energy = [&] {
		return double(KineticEnergy(rider.Body, mass)) + mass * Boarder::GRAVITY * rider.Body.GetLocation().y + dragWork;
	};
	const auto tick = [&](int t) {
		const double before = rider.Body.Velocity.magnitude();
		Tick(rider.Body, t, 10);
		const double after = rider.Body.Velocity.magnitude();
		dragWork += Boarder::AIR_DRAG_FACTOR * 0.5 * (before * before * before + after * after * after) * 0.01;
	};
	int t = 0;
	while (t < 2000) tick(t += 10);
	const double settled = energy();
	const float startHeight = rider.Body.GetLocation().y;
	double highest = settled;
	while (t < 20000) {
		tick(t += 10);
		highest = std::max(highest, energy());
	}
	const double released = mass * Boarder::GRAVITY * (startHeight - rider.Body.GetLocation().y);
	ASSERT_GT(released, 100 * mass * Boarder::GRAVITY);
	EXPECT_FALSE(rider.Body.Crashed);
	EXPECT_LT(highest - settled, 0.001 * released);
}

// Down a 20 degree slope the upright rider settles where gravity along the slope
// balances friction on the normal force, the snow drag of both feet and the air
// drag: m g (sin a - mu cos a) = (2 drag + k) v^2.
TEST(RiderDynamics, TerminalSpeedOnASlopeBalancesGravityAndDrag)
{
	const float angle = 20 * PI / 180;
	float speeds[2];
	const int surfaces[2] = {HARDPACK, POWDER};
	for (int i = 0; i < 2; i++) {
		SCOPED_TRACE(surfaces[i] == HARDPACK ? "hardpack" : "powder");
		const Surface::SurfaceInfo& snow = TableSurface(surfaces[i]);
		const Slope slope(angle, snow);
		Rider rider(slope);
		rider.Body.SetController(std::make_unique<UprightController>());
		rider.Body.Reset(vec3(0, 0.9f, 0), slope.Downhill(), slope.Downhill() * 2);
		int t = RunFor(rider.Body, 0, 50000, 10);
		float sum = 0;
		for (int k = 0; k < 100; k++) {
			t = RunFor(rider.Body, t, 50, 10);
			sum += rider.Body.Velocity.magnitude();
		}
		ASSERT_FALSE(rider.Body.Crashed);
		speeds[i] = sum / 100;
		const float mass = Figure::TotalMass();
		const float pull = mass * Boarder::GRAVITY * (std::sin(angle) - snow.Friction * std::cos(angle));
		const float analytic = std::sqrt(pull / (2 * snow.Drag + Boarder::AIR_DRAG_FACTOR));
		EXPECT_NEAR(speeds[i], analytic, 0.15f * analytic);
	}
	EXPECT_LT(speeds[1], speeds[0]) << "powder is slower than hardpack";
}

// Dropped from 20 m in any orientation the rider hits the snow, crashes and comes to
// rest on its collision spheres above the snow. The legs and the two shoulder spheres
// (the only ones tested before a crash) may let the body sink into the snow for a
// moment, but never through it.
TEST(RiderDynamics, DropsComeToRestAboveTheSurface)
{
	for (const int type : {HARDPACK, POWDER}) {
		const Surface::SurfaceInfo& snow = TableSurface(type);
		const Flat ground(100, snow);
		std::mt19937 random(1234 + type);
		std::uniform_real_distribution<float> unit(-1, 1);
		for (int drop = 0; drop < 50; drop++) {
			SCOPED_TRACE(testing::Message() << "surface " << type << ", drop " << drop);
			Rider rider(ground);
			rider.Body.Reset(vec3(0, 120, 0), XAxis, ZeroVector);
			quaternion q(unit(random), unit(random), unit(random), unit(random));
			rider.Body.Orientation.SetOrientation(q.normalize());
			rider.Body.AngularMomentum = vec3(unit(random), unit(random), unit(random)) * 5;
			float lowest = 1e9f;
			for (int t = 10; t <= 15000; t += 10) {
				Tick(rider.Body, t, 10);
				lowest = std::min(lowest, rider.Body.GetLocation().y);
				ASSERT_FALSE(rider.Body.GetLocation().checknan());
			}
			EXPECT_TRUE(rider.Body.Crashed);
			EXPECT_GT(lowest, 100 - snow.Depth - 0.6f) << "the body went through the snow";
			for (const vec3& offset : Boarder::CollisionSphereOffset) {
				EXPECT_GT((rider.Body.Orientation * offset).y, 100 - snow.Depth) << "resting on a sphere under the snow";
			}
			EXPECT_LT(rider.Body.Velocity.magnitude(), 0.3f);
		}
	}
}

// A tick is cut into sub-steps of at most 5 ms, each stamped with the time it ends.
TEST(RiderDynamics, TicksAreCutIntoSubStepsOfAtMostFiveMilliseconds)
{
	struct Case {
		int DeltaTicks;
		std::vector<int> Steps;
	};
	const Case cases[] = {
		{1, {1}},
		{5, {5}},
		{7, {5, 2}},
		{12, {5, 5, 2}},
		{100, std::vector<int>(20, 5)},
	};
	const Flat ground(0, TableSurface(HARDPACK));
	for (const Case& c : cases) {
		SCOPED_TRACE(c.DeltaTicks);
		std::vector<StepLog::Step> steps;
		auto log = std::make_unique<StepLog>();
		log->Steps = &steps;
		Rider rider(ground);
		rider.Body.SetController(std::move(log));
		rider.Body.Reset(vec3(0, 1, 0), XAxis, ZeroVector);
		Tick(rider.Body, 1000, c.DeltaTicks);
		ASSERT_EQ(steps.size(), c.Steps.size());
		int end = 1000 - c.DeltaTicks;
		for (size_t i = 0; i < steps.size(); i++) {
			end += c.Steps[i];
			EXPECT_EQ(steps[i].DeltaTicks, c.Steps[i]);
			EXPECT_FLOAT_EQ(steps[i].DeltaT, float(c.Steps[i]) * 0.001f);
			EXPECT_EQ(steps[i].Ticks, end);
		}
	}
}

// 100 ms as one tick or in pieces of whole sub-steps is the same 20 sub-steps, bit
// for bit, and the same run twice gives the same bits.
TEST(RiderDynamics, TheSameTimeInWholeSubStepsGivesTheSameBits)
{
	const Slope slope(0.3f, TableSurface(POWDER));
	const auto ride = [&](const std::vector<int>& pieces) {
		Rider rider(slope);
		rider.Body.SetController(std::make_unique<UprightController>());
		rider.Body.Reset(vec3(0, 0.9f, 0), slope.Downhill(), slope.Downhill() * 3);
		int t = 0;
		for (int round = 0; round < 30; round++) {
			for (int piece : pieces) Tick(rider.Body, t += piece, piece);
		}
		return StateBits(rider.Body);
	};
	const std::vector<float> whole = ride({100});
	EXPECT_TRUE(SameBits(whole, ride({100})));
	EXPECT_TRUE(SameBits(whole, ride({50, 50})));
	EXPECT_TRUE(SameBits(whole, ride({20, 20, 20, 20, 20})));
	EXPECT_TRUE(SameBits(whole, ride({5, 35, 60})));
}

// Riders that share the figure model and ride side by side with the same inputs end
// with the bits of a rider alone: nothing of one rider lives where another sees it.
TEST(RiderDynamics, TwoRidersWithEqualInputsMatchALoneRider)
{
	const Slope slope(0.35f, TableSurface(GRANULAR));
	StickMan sharedFigure(false);
	const auto start = [&](Snowboarder& rider) {
		rider.Visual = &sharedFigure;
		rider.SetTerrain(&slope);
		rider.SetController(std::make_unique<UprightController>());
		rider.Reset(vec3(0, 0.9f, 0), slope.Downhill(), slope.Downhill() * 2);
	};
	Snowboarder alone;
	start(alone);
	for (int t = 16; t <= 8000; t += 16) Tick(alone, t, 16);

	Snowboarder first, second;
	start(first);
	start(second);
	for (int t = 16; t <= 8000; t += 16) {
		Tick(first, t, 16);
		// A pose handed to the shared figure for drawing between the two must not
		// reach the other rider's physics.
		for (int i = 0; i < Boarder::DOF_COUNT; i++) sharedFigure.SetParameter(i, 0.3f * float(i));
		Tick(second, t, 16);
	}
	const std::vector<float> expected = StateBits(alone);
	EXPECT_TRUE(SameBits(expected, StateBits(first)));
	EXPECT_TRUE(SameBits(expected, StateBits(second)));
	EXPECT_GT(alone.Velocity.magnitude(), 5) << "the riders should have been sliding";
}

TEST(RiderDynamics, AnInactiveRiderStandsStill)
{
	const Slope slope(0.3f, TableSurface(HARDPACK));
	Rider rider(slope);
	rider.Body.Reset(vec3(0, 0.9f, 0), slope.Downhill(), slope.Downhill() * 4);
	rider.Body.DOF[Boarder::TORSO_TWIST] = 1.7f;
	rider.Body.RedRays.Add(ZeroVector, XAxis);
	rider.Body.SetActive(false);
	const std::vector<float> before = StateBits(rider.Body);
	RunFor(rider.Body, 0, 1000, 10);
	EXPECT_TRUE(SameBits(before, StateBits(rider.Body)));
	EXPECT_EQ(rider.Body.RedRays.Count, 0);
	EXPECT_EQ(rider.Body.GreenRays.Count, 0);
}

// Without a controller every degree of freedom heads for its midpoint at its rate:
// both legs push with 1500 N.
TEST(RiderDynamics, WithoutAControllerTheDegreesOfFreedomGoToTheirMidpoints)
{
	const Flat ground(0, TableSurface(HARDPACK));
	Rider rider(ground);
	rider.Body.Reset(vec3(0, 50, 0), XAxis, ZeroVector);
	rider.Body.DOF[Boarder::TORSO_TWIST] = 2.0f;   // rate 4 per second
	rider.Body.DOF[Boarder::ARM_REACH_0] = 0.63f;  // rate 1 per second
	Tick(rider.Body, 100, 100);
	EXPECT_FLOAT_EQ(rider.Body.Feet[0].LegForce, 1500);
	EXPECT_FLOAT_EQ(rider.Body.Feet[1].LegForce, 1500);
	EXPECT_NEAR(rider.Body.DOF[Boarder::TORSO_TWIST], 2.0f - 0.4f, 1e-5f);
	EXPECT_NEAR(rider.Body.DOF[Boarder::ARM_REACH_0], 0.63f - 0.1f, 1e-5f);
	RunFor(rider.Body, 100, 1000, 100);
	EXPECT_FLOAT_EQ(rider.Body.DOF[Boarder::TORSO_TWIST], Boarder::Midpoint(Boarder::TORSO_TWIST));
}

// A reset frame is a rotation along the heading whatever the heading's length or
// direction.
TEST(RiderDynamics, ResetMakesAnOrthonormalFrameFromAnyDirection)
{
	const vec3 directions[] = {XAxis, vec3(3, 0, -4), vec3(0.001f, 0, 0.002f), YAxis, -YAxis * 7, ZeroVector,
		vec3(1, 5, 0), vec3(std::nanf(""), 0, 1)};
	const Flat ground(0, TableSurface(HARDPACK));
	for (const vec3& d : directions) {
		SCOPED_TRACE(testing::Message() << d.x << " " << d.y << " " << d.z);
		Rider rider(ground);
		rider.Body.Reset(vec3(1, 2, 3), d, ZeroVector);
		const matrix& m = rider.Body.Orientation;
		for (const vec3& axis : {m.X, m.Y, m.Z}) EXPECT_NEAR(axis.magnitude(), 1, 1e-5f);
		EXPECT_NEAR(m.X.dot(m.Y), 0, 1e-5f);
		EXPECT_NEAR(m.X.dot(m.Z), 0, 1e-5f);
		EXPECT_NEAR(m.X.cross(m.Y).dot(m.Z), 1, 1e-5f);
		if (d.sqrmag() > 0 && !d.checknan()) EXPECT_NEAR(m.X.dot(d), d.magnitude(), 1e-4f * d.magnitude());
		const quaternion q = rider.Body.Checkpoints[0].Orientation;
		EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1, 1e-5f);
	}
}

// Over the edge of a 3 m step the board loses the snow, the rider flies, lands on
// the lower level with the feet in contact again, and never goes through it.
TEST(RiderDynamics, OverAStepTheRiderFliesAndLandsOnTheLowerSnow)
{
	const Step step(8, 0, -3, TableSurface(HARDPACK));
	Rider rider(step);
	rider.Body.SetController(std::make_unique<UprightController>());
	rider.Body.Reset(vec3(0, 0.8f, 0), XAxis, XAxis * 8);
	bool flew = false, landed = false;
	float lowest = 1e9f;
	for (int t = 10; t <= 3000; t += 10) {
		Tick(rider.Body, t, 10);
		const vec3 at = rider.Body.GetLocation();
		const bool touching = rider.Body.Feet[0].InContact() || rider.Body.Feet[1].InContact();
		if (at.x > 9 && !touching && !landed) flew = true;
		if (flew && touching && at.x > 10) landed = true;
		if (at.x > 9) lowest = std::min(lowest, at.y);
	}
	EXPECT_TRUE(flew) << "no flight over the edge";
	EXPECT_TRUE(landed) << "no landing below it";
	EXPECT_GT(lowest, -3.0f) << "the body went into the lower snow";
	EXPECT_GT(rider.Body.GetLocation().x, 12);
}
