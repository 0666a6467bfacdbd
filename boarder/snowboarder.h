#pragma once

#include "boarder/boarderterrain.h"
#include "boarder/controller.h"
#include "boarder/dof.h"
#include "boarder/pathrecorder.h"
#include "objects/model.h"
#include "render/particlepool.h"

#include <cstdint>
#include <memory>
#include <vector>

class BoarderModel;

namespace Boarder {

// One snow-spray emitter of a dynamics step.
struct SpraySource : Particle::SourceInfo {
	bool Active = false;
	int Count = 0;
};

// A list of debug rays drawn with "ShowBoarderRays"; rays beyond the tenth of a step
// are dropped.
struct RayList {
	static constexpr int MAX_RAYS = 10;
	int Count = 0;
	vec3 Start[MAX_RAYS];
	vec3 Vector[MAX_RAYS];

	void Add(const vec3& start, const vec3& vector);
};

// What the two feet add to a dynamics step.
struct ContactSums {
	vec3 Force;
	vec3 Torque;
	float Planing = 0;    // planing of the feet in contact, 0.5 each at most
	float Tangential = 0; // edge and drag force along the sliding
	bool Airborne = true; // no foot touched
	SpraySource NewSpray[2];
};

// One saved state of the rider for a rewind.
struct Checkpoint {
	int Ticks = 0;
	vec3 Location;
	quaternion Orientation;
	vec3 Velocity;
	vec3 AngularMomentum;
	float Buoyancy = 0;
	int Score = 0;
	int Timer = 0;
	float DOF[DOF_COUNT] = {};
	std::vector<uint8_t> ControllerState; // the controller's checkpoint record

	// Everything but the controller buffer's size: its bytes are copied when both
	// buffers have them.
	void CopyStateFrom(const Checkpoint& other);
};

// The physics constants.
constexpr int MAX_SUBSTEP_TICKS = 5;
constexpr float GRAVITY = 9.8f;
constexpr float AIR_DRAG_FACTOR = 0.35952f; // 0.5 x air density 1.284 x drag 0.8 x frontal area 0.7
constexpr float COLLISION_SPHERE_RADIUS = 0.2f;
constexpr float BOARD_CONTACT_SAMPLE_SEPARATION = 1.4f;
constexpr int COLLISION_SPHERE_COUNT = 5; // the first two always, all while crashed
extern const vec3 CollisionSphereOffset[COLLISION_SPHERE_COUNT];
// Mass model of a rider without an articulated figure.
constexpr float DEFAULT_INVERSE_MASS = 0.0125f;
constexpr float DEFAULT_INVERSE_INERTIA = 1.0f / 30;

constexpr int CHECKPOINT_COUNT = 12;
constexpr int CHECKPOINT_INTERVAL_TICKS = 500;
constexpr int CRASH_COUNTDOWN_TICKS = 2000;
// An object hit harder than this (the impulse's size, m/s) is a crash.
constexpr float CRASH_IMPULSE = 10;
// The button that switches the player's camera between its two modes.
constexpr int CAMERA_BUTTON = 2;

// A particle count from a float that may be negative, huge or not a number: 0 then.
int ParticleCount(float count);

// The rotation of a frame whose X axis runs along direction; any length of direction
// (zero and vertical ones too) gives an orthonormal frame.
matrix33 FrameAlong(const vec3& direction);

} // namespace Boarder

// The rider: one rigid body with 25 degrees of freedom on top, standing on the snow
// through its two feet. Each rider owns all of its state (pose, feet, controller,
// sounds, checkpoints, timers), so riders never disturb one another: equal inputs
// give every rider the same bits as a rider alone.
class Snowboarder : public MDynamic, public UserType {
public:
	Snowboarder();
	~Snowboarder() override;

	void Render(ViewState& view, int clipFlags) override;
	// Sub-steps the tick into steps of at most MAX_SUBSTEP_TICKS milliseconds.
	void RunDynamics(const UpdateState& state) override;
	// Before the dynamics: a recording's state played into the rider, the camera
	// button; while active the debug path, the restart in the camera mode, the crash
	// countdown and the checkpoints.
	void RunLogic(const UpdateState& state) override;
	// After the dynamics: the region triggers of the step while playing, and the
	// rider's chunks while recording.
	void RunLogicPostDynamics(const UpdateState& state) override;
	// A hit harder than CRASH_IMPULSE while playing is a crash.
	void CollisionNotify(const UpdateState& state, const vec3& location, const vec3& normal,
		const vec3& impulse) override;
	// At the location, X axis along direction (any length; a vertical or zero one
	// still gives an orthonormal frame), moving with velocity; DOF midpoints, no
	// crash, every checkpoint the start.
	void Reset(const vec3& location, const vec3& direction, const vec3& velocity) override;

	void SetActive(bool active) override;
	// Ticks of the oldest checkpoint, the one a rewind goes back to.
	int GetResumeCheckpointTicks() override;
	// Back to the oldest checkpoint, which every checkpoint then equals.
	void ResumeFromCheckpoint() override;
	void TimestampCheckpoints(int ticks) override;

	// One dynamics step of state.DeltaTicks milliseconds (state.DeltaT seconds).
	void RunDynamicsAux(const UpdateState& state);
	// Places the board under the body along the legs and writes the placement back
	// into degrees of freedom 0 to 5.
	void SolveFeet();

	// Takes the controller and sizes the checkpoint buffers for its record.
	void SetController(std::unique_ptr<Boarder::BoarderController> controller);
	Boarder::BoarderController* GetController() const { return Controller.get(); }
	// Not owned; the loaded mountain unless set.
	void SetTerrain(const Boarder::Terrain* terrain) { Ground = terrain; }
	const Boarder::Terrain& GetTerrain() const { return *Ground; }
	// The figure when the visual is one (null otherwise).
	const BoarderModel* GetFigure() const;
	// Inverse mass, body inverse inertia and origin offset of the current pose.
	void GetMassProperties(float* inverseMass, matrix33* bodyInverseInertia, vec3* originOffset) const;
	bool IsActive() const { return Active; }
	bool IsAirborne() const { return WasAirborne; }

	float DOF[Boarder::DOF_COUNT];
	Boarder::FootStatus Feet[2];
	float Buoyancy = 0;
	bool BoardAboveSnow = false;
	bool Crashed = false;
	int CrashCountdown = 0;
	bool Active = true;
	bool InitialPoseCaptured = false;
	vec3 InitialLocation;
	quaternion InitialOrientation;
	int SnowDragChannel = 0, IceDragChannel = 0, AirDragChannel = 0;
	int LastBumpTicks = 0;
	int LastSoundTicks = 0;
	bool WasAirborne = false;
	float DragLevel = 0;
	vec3 LastAcceleration;
	vec3 LastAngularAcceleration;
	Boarder::SpraySource Spray[2];
	int SprayParticleTotal = 0;
	int LastSprayTicks = 0;
	Boarder::Checkpoint Checkpoints[Boarder::CHECKPOINT_COUNT];
	int NextCheckpoint = 0;
	int CheckpointTimer = 0;
	vec3 PreviousLocation;
	Boarder::RayList RedRays, GreenRays;
	// Milliseconds of dynamics since the last restart, for the test steering.
	int DebugInputTestTicks = 0;

private:
	void ClearMotionState();
	void SilenceDragSounds();
	void ResetCheckpoints(const vec3& location, const quaternion& orientation, const vec3& velocity);
	void SaveCheckpoint(const UpdateState& state);
	void RestartFromInitialPose();
	void PlayBack(const UpdateState& state);
	void PlayBackSpray(const UpdateState& state, const vec3& locationA, const vec3& locationB);
	void RecordFrame(const UpdateState& state);
	void ToggleCameraMode(const UpdateState& state);
	void RecordPath(const UpdateState& state);
	void ContactForces(const Boarder::DynamicState& ds, const vec3& omega, const vec3& assistForce,
		const vec3& assistTorque, float dt, Boarder::ContactSums* sums);
	void CollisionSpheres(const UpdateState& state, float inverseMass, const matrix33& inverseInertia, vec3* omega);
	void UpdateSounds(const UpdateState& state, bool airborne, float tangentialForce, float inverseMass,
		const vec3& velocityBefore);

	std::unique_ptr<Boarder::BoarderController> Controller;
	const Boarder::Terrain* Ground;
	int DebugSteer = 0;
	bool EnableJets = false;
	PathRecorder PathFile;
};
