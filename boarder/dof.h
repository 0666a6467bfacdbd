#pragma once

#include "math/geometry.h"

// The rider's degrees of freedom: the values a controller commands and the dynamics
// move at limited rates, the foot records the board contact keeps between steps, and
// the state a controller is shown each step.
namespace Boarder {

constexpr int DOF_COUNT = 25;

// What each degree of freedom moves (indices into the rider's DOF array).
enum DOFIndex : int {
	BOARD_ROLL = 0,       // board roll about its long axis, relative to the body
	BOARD_YAW = 1,        // board yaw about the body's up axis
	BOARD_PITCH = 2,
	BOARD_OFFSET_X = 3,   // board centre offset along the body's X axis
	BODY_HEIGHT = 4,      // height of the body origin above the board centre
	BOARD_OFFSET_Z = 5,   // board centre offset along the body's Z axis
	TORSO_TWIST = 6,      // about the spine
	ARM_REACH_0 = 7,      // shoulder to hand, metres
	ARM_REACH_1 = 8,
	ARM_SWING_0 = 9,
	ARM_SWING_1 = 10,
	ARM_RAISE_0 = 11,
	ARM_RAISE_1 = 12,
	TORSO_LEAN = 13,      // towards the board's nose or tail
	TORSO_BEND = 14,      // towards the toe or heel edge
	LEG_LENGTH_0 = 15,
	LEG_LENGTH_1 = 16,
	LEG_FORCE_0 = 17,     // newtons
	LEG_FORCE_1 = 18,
	ASSIST_FORCE_X = 19,  // 19..21 and 22..24 are command-only: their values stay 0
	ASSIST_FORCE_Y = 20,
	ASSIST_FORCE_Z = 21,
	ASSIST_TORQUE_X = 22,
	ASSIST_TORQUE_Y = 23,
	ASSIST_TORQUE_Z = 24,
};

// The degrees of freedom that pose the figure (the rest are forces and leg lengths).
constexpr int POSE_DOF_COUNT = 15;

struct DOFLimit {
	float Minimum;
	float Maximum;
	float Rate; // largest change per second
};
extern const DOFLimit DOFLimits[DOF_COUNT];

inline float Midpoint(int index)
{
	return (DOFLimits[index].Minimum + DOFLimits[index].Maximum) * 0.5f;
}
// Every value at the midpoint of its limits.
void SetMidpoints(float dof[DOF_COUNT]);

// One command per degree of freedom per step. Before the controller runs, each is
// {midpoint, 1}.
struct DOFCommand {
	float Target = 0;
	float Weight = 0;
};

// The contact state of one foot, carried from one step to the next.
struct FootStatus {
	int SurfaceType = -1;           // under the foot; -1 without contact
	vec3 Location;                  // board sample point of this foot, world
	vec3 ContactPoint;              // where the contact forces act (Location when resolved)
	vec3 BoardUp = YAxis;           // board normal, world
	vec3 TerrainNormal = YAxis;     // terrain normal under the foot
	float Alignment = 0;            // 0.5 + 0.5 (BoardUp . TerrainNormal)
	float LegForce = 0;             // this step's leg force command
	bool WithinReach = false;       // the snow was found within the leg's reach

	// Clearing drops the contact only; the other fields keep their values.
	void Clear() { SurfaceType = -1; }
	bool InContact() const { return SurfaceType >= 0; }
};

// What a controller sees of the rider each step.
struct DynamicState {
	float InverseMass = 0;
	matrix33 InverseInertia;        // world frame
	vec3 Velocity;
	vec3 AngularVelocity;
	vec3 LastAcceleration;          // of the previous step
	vec3 LastAngularAcceleration;
	vec3 BoardAxis;                 // from foot 0 towards foot 1
	vec3 BoardSide;                 // BoardAxis x BoardUp
	vec3 BoardUp;
	bool Crashed = false;
};

} // namespace Boarder
