#include "objectfixture.h"

#include "objects/mdynamic.h"

#include "core/updatestate.h"

namespace {

// Moves by its velocity, or by a fixed push when Driven; records every step asked of it.
struct Slider : MDynamic {
	struct Step {
		float DeltaT;
		int DeltaTicks;
	};
	struct Contact {
		vec3 Location, Normal, Impulse;
	};
	void RunDynamics(const UpdateState& s) override
	{
		Steps.push_back({s.DeltaT, s.DeltaTicks});
		SetLocation(GetLocation() + (Driven ? Push : Velocity * s.DeltaT));
	}
	void RunLogic(const UpdateState&) override { Calls += "L"; }
	void RunLogicPostDynamics(const UpdateState&) override { Calls += "P"; }
	void CollisionNotify(const UpdateState&, const vec3& location, const vec3& normal, const vec3& impulse) override
	{
		Contacts.push_back({location, normal, impulse});
	}
	std::vector<Step> Steps;
	std::vector<Contact> Contacts;
	std::string Calls;
	bool Driven = false;
	vec3 Push;
};

UpdateState Step16()
{
	UpdateState s;
	s.DeltaTicks = 16;
	s.DeltaT = 0.016f;
	return s;
}

class DynamicTest : public ModelFixture {
protected:
	void SetUp() override
	{
		ModelFixture::SetUp();
		// A 2 m cube at the origin; with the mover's cylinder (radius 1, height 2) its
		// contact shape reaches 2 from the centre along x, y and z.
		auto* wall = new OrientedStatic;
		wall->Solid = &Cube;
		Model::AddStaticObject(wall);
	}
	SBox Cube{vec3(2, 2, 2)};
	Slider Mover;
};

TEST_F(DynamicTest, AContactStopsTheMoverAndTheRestOfTheStepRunsFromThere)
{
	Mover.SetLocation(vec3(-5, 0, 0));
	Mover.Velocity = vec3(250, 0, 0); // 4 m in the step; the surface is 3 m away
	Mover.Update(Step16());

	EXPECT_EQ(Mover.Calls, "LP");
	ASSERT_EQ(Mover.Steps.size(), 2u);
	EXPECT_FLOAT_EQ(Mover.Steps[0].DeltaT, 0.016f);
	EXPECT_EQ(Mover.Steps[0].DeltaTicks, 16);
	// Three quarters of the step went into reaching the surface.
	EXPECT_FLOAT_EQ(Mover.Steps[1].DeltaT, 0.004f);
	EXPECT_EQ(Mover.Steps[1].DeltaTicks, 4);

	ASSERT_EQ(Mover.Contacts.size(), 1u);
	EXPECT_NEAR(Mover.Contacts[0].Location.x, -2, 1e-5);
	EXPECT_EQ(Mover.Contacts[0].Normal.x, -1);
	// Closing speed 250, impulse 1.3 times that, back along the normal.
	EXPECT_NEAR(Mover.Contacts[0].Impulse.x, -325, 1e-3);
	EXPECT_NEAR(Mover.Velocity.x, -75, 1e-3);
	EXPECT_NEAR(Mover.GetLocation().x, -2 - 75 * 0.004f, 1e-4);
}

TEST_F(DynamicTest, AMoverThatDoesNotMoveAsksAlongXWithLengthZero)
{
	static Collide::SegmentInfo asked;
	Mover.SetLocation(vec3(-10, 0, 0));
	DynamicContact::ResolveStep(Mover, Step16(),
		[](Collide::ContactInfo*, const Collide::SegmentInfo& s, const Collide::CylinderInfo& c) {
			asked = s;
			EXPECT_EQ(c.Height, 2);
			EXPECT_EQ(c.Radius, 1);
			return false;
		});
	EXPECT_EQ(asked.Direction.x, 1);
	EXPECT_EQ(asked.Length, 0);
	EXPECT_EQ(Mover.Steps.size(), 1u);
}

TEST_F(DynamicTest, AMoverStartingInsideASolidIsPushedOutByTheShortestWay)
{
	Mover.SetLocation(vec3(0.5f, 0, 0)); // 1.5 from the +x side, 2 or more from the others
	Mover.Update(Step16());
	EXPECT_GT(Mover.GetLocation().x, 2);
	EXPECT_NEAR(Mover.GetLocation().x, 2, 0.01);
	EXPECT_EQ(Mover.GetLocation().y, 0);
	EXPECT_EQ(Mover.GetLocation().z, 0);
	ASSERT_FALSE(Mover.Contacts.empty());
	EXPECT_EQ(Mover.Contacts[0].Normal.x, 1);
	// It stays out: a fresh step from there finds nothing.
	Collide::ContactInfo c;
	EXPECT_FALSE(Model::CheckForContact(&c, {Mover.GetLocation(), XAxis, 0}, MDynamic::MOVER_CYLINDER));
}

TEST_F(DynamicTest, AMoverTouchingFromOutsideIsHeldNotMoved)
{
	Mover.SetLocation(vec3(-2, 0, 0));
	Mover.Driven = true;
	Mover.Push = vec3(1, 0, 0); // straight into the face
	Mover.Update(Step16());
	EXPECT_NEAR(Mover.GetLocation().x, -2, 1e-5);
	EXPECT_EQ(Mover.GetLocation().y, 0);
	// Not closing: a nudge of 0.001 along the normal each round, five rounds at most.
	EXPECT_EQ(Mover.Steps.size(), static_cast<size_t>(MDynamic::CONTACT_ROUNDS));
	EXPECT_NEAR(Mover.Velocity.x, -0.001f * MDynamic::CONTACT_ROUNDS, 1e-6);
}

TEST_F(DynamicTest, AMoverDrivenIntoOverlappingSolidsEndsOutsideAll)
{
	// A second cube overlapping the first on the +x side.
	SBox second(vec3(2, 2, 2));
	auto* neighbour = new OrientedStatic;
	neighbour->Solid = &second;
	neighbour->SetLocation(vec3(1.5f, 0, 0));
	Model::AddStaticObject(neighbour);
	Mover.SetLocation(vec3(0.9f, 0, 0));
	Mover.Update(Step16());
	Collide::ContactInfo c;
	EXPECT_FALSE(Model::CheckForContact(&c, {Mover.GetLocation(), XAxis, 0}, MDynamic::MOVER_CYLINDER))
		<< Mover.GetLocation().x << " " << Mover.GetLocation().y << " " << Mover.GetLocation().z;
	Model::Clear(); // before `second` goes
}

} // namespace
