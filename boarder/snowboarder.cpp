/*
 * Carries the rider from step to step outside the physics: starts, timed checkpoints, rewinds, the
 * end of a crash and drawing. While the game is played, RunLogic saves the state into a ring of
 * checkpoints; NextCheckpoint names the slot written next, and a rewind reads that same slot.
 * Reset, rewind and restart all go through ClearMotionState and then write the state they keep.
 * Mode, score and timer belong to the game and are reached through one hook table shared by all
 * riders, whose hooks may be null.
 */
#include "boarder/snowboarder.h"

#include "core/config.h"
#include "core/updatestate.h"
#include "boarder/boarderhooks.h"
#include "boarder/stickman.h"
#include "render/render.h"
#include "audio/sound.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Boarder {

const vec3 CollisionSphereOffset[COLLISION_SPHERE_COUNT] = {
	{0.25f, 0.5f, 0}, {-0.25f, 0.5f, 0}, {0, 0.3f, 0}, {0.7f, -0.6f, 0}, {-0.7f, -0.6f, 0},
};

void RayList::Add(const vec3& start, const vec3& vector)
{
	if (Count >= MAX_RAYS) return;
	Start[Count] = start;
	Vector[Count] = vector;
	Count++;
}

void Checkpoint::CopyStateFrom(const Checkpoint& other)
{
	Ticks = other.Ticks;
	Location = other.Location;
	Orientation = other.Orientation;
	Velocity = other.Velocity;
	AngularMomentum = other.AngularMomentum;
	Buoyancy = other.Buoyancy;
	Score = other.Score;
	Timer = other.Timer;
	std::copy(other.DOF, other.DOF + DOF_COUNT, DOF);
	if (!ControllerState.empty() && other.ControllerState.size() >= ControllerState.size()) {
		std::copy(other.ControllerState.begin(), other.ControllerState.begin() + ControllerState.size(),
			ControllerState.begin());
	}
}

namespace {

GameHooks Hooks;
ControllerMaker Maker = nullptr;

} // namespace

void SetGameHooks(const GameHooks& hooks)
{
	Hooks = hooks;
}

const GameHooks& GetGameHooks()
{
	return Hooks;
}

int GetUIMode()
{
	return Hooks.GetUIMode ? Hooks.GetUIMode() : -1;
}

void SetUIMode(int mode, int ticks)
{
	if (Hooks.SetUIMode) Hooks.SetUIMode(mode, ticks);
}

void SetControllerMaker(ControllerMaker maker)
{
	Maker = maker;
}

std::unique_ptr<BoarderController> NewController()
{
	return Maker ? Maker() : nullptr;
}

// The rotation of a frame whose X axis runs along direction. The direction may have
// any length; a zero or vertical one still gives an orthonormal frame.
matrix33 FrameAlong(const vec3& direction)
{
	vec3 x = direction;
	// The negated test also catches a NaN length. Falling back to the X axis keeps normalize away
	// from a vector of almost no length.
	if (!(x.sqrmag() > 1e-12f) || x.checknan()) x = XAxis;
	x.normalize();
	vec3 reference = x.cross(YAxis);
	// x has length one here, so this is the squared sine of its angle to the vertical. For (0, 1,
	// 0) the reference becomes Y cross Z = X, and y then X cross Y = Z.
	if (reference.sqrmag() < 1e-8f) reference = x.cross(ZAxis); // straight up or down
	vec3 y = reference.cross(x);
	y.normalize();
	matrix33 frame;
	frame.Orient(x, y);
	return frame;
}

} // namespace Boarder

using namespace Boarder;

Snowboarder::Snowboarder() : Ground(&LoadedTerrain())
{
	SetMidpoints(DOF);
	for (Checkpoint& c : Checkpoints) SetMidpoints(c.DOF);
}

Snowboarder::~Snowboarder()
{
	for (int channel : {SnowDragChannel, IceDragChannel, AirDragChannel}) {
		if (channel) Sound::Release(channel);
	}
}

void Snowboarder::SetController(std::unique_ptr<BoarderController> controller)
{
	Controller = std::move(controller);
	// Fixes the record size that saving and rewinding rely on, and clears what an earlier
	// controller wrote. Without a controller, or with a negative size, the buffers are empty,
	// which makes saving and rewinding skip the record.
	const int bytes = Controller ? std::max(Controller->GetCheckpointBytes(), 0) : 0;
	for (Checkpoint& c : Checkpoints) c.ControllerState.assign(size_t(bytes), 0);
}

const BoarderModel* Snowboarder::GetFigure() const
{
	return dynamic_cast<const BoarderModel*>(Visual);
}

void Snowboarder::GetMassProperties(float* inverseMass, matrix33* bodyInverseInertia, vec3* originOffset) const
{
	if (const auto* figure = dynamic_cast<const GArticulated*>(Visual)) {
		figure->GetDynamicsParameters(DOF, originOffset, inverseMass, bodyInverseInertia);
		return;
	}
	*inverseMass = DEFAULT_INVERSE_MASS;
	bodyInverseInertia->X = XAxis * DEFAULT_INVERSE_INERTIA;
	bodyInverseInertia->Y = YAxis * DEFAULT_INVERSE_INERTIA;
	bodyInverseInertia->Z = ZAxis * DEFAULT_INVERSE_INERTIA;
	*originOffset = ZeroVector;
}

// The steps every way back to a start shares: pose at midpoints, no contact, no
// spray, no crash. The feet lose all they knew, not only their contact, and the last
// accelerations go too: the controller sees both, so what follows a rewind must not
// depend on where the rider was before it.
void Snowboarder::ClearMotionState()
{
	SetMidpoints(DOF);
	for (FootStatus& foot : Feet) foot = FootStatus();
	LastAcceleration = LastAngularAcceleration = ZeroVector;
	for (SpraySource& spray : Spray) spray.Active = false;
	SprayParticleTotal = 0;
	LastSprayTicks = 0;
	Crashed = false;
	CrashCountdown = 0;
	WasAirborne = false;
}

void Snowboarder::SilenceDragSounds()
{
	for (int channel : {SnowDragChannel, IceDragChannel, AirDragChannel}) {
		if (channel) Sound::Adjust(channel, Sound::Controls{0, false});
	}
	DragLevel = 0;
}

void Snowboarder::ResetCheckpoints(const vec3& location, const quaternion& orientation, const vec3& velocity)
{
	for (Checkpoint& c : Checkpoints) {
		c.Ticks = 0;
		c.Location = location;
		c.Orientation = orientation;
		c.Velocity = velocity;
		c.AngularMomentum = ZeroVector;
		c.Buoyancy = 0;
		c.Score = 0;
		c.Timer = 0;
		SetMidpoints(c.DOF);
		std::fill(c.ControllerState.begin(), c.ControllerState.end(), 0);
	}
	NextCheckpoint = 0;
	CheckpointTimer = 0;
}

void Snowboarder::Reset(const vec3& location, const vec3& direction, const vec3& velocity)
{
	ClearMotionState();
	if (Controller) Controller->Reset();

	const matrix33 frame = FrameAlong(direction);
	Orientation.SetRotation(frame);
	SetLocation(location);
	Velocity = velocity;
	AngularMomentum = ZeroVector;
	SilenceDragSounds();

	// The checkpoints face the heading about the vertical only.
	const float heading = std::atan2(-frame.X.z, frame.X.x);
	// Turning by h about Y carries the X axis to (cos h, 0, -sin h), hence the minus above:
	// direction (0, 0, -1) gives atan2(1, 0), a quarter turn. A rewind to the start thus stands
	// upright even if the start direction slopes.
	ResetCheckpoints(location, quaternion(YAxis, heading), velocity);
}

void Snowboarder::SetActive(bool active)
{
	Active = active;
	SilenceDragSounds();
}

int Snowboarder::GetResumeCheckpointTicks()
{
	// The slot to be overwritten next is the oldest. After 14 saves the index is 2, and slot 2
	// holds the third save, 11 intervals or about 5.5 seconds of play before the newest.
	return Checkpoints[NextCheckpoint].Ticks;
}

void Snowboarder::ResumeFromCheckpoint()
{
	const Checkpoint& c = Checkpoints[NextCheckpoint];
	SetLocation(c.Location);
	Orientation.SetOrientation(c.Orientation);
	Velocity = c.Velocity;
	AngularMomentum = c.AngularMomentum;

	// Has to come before the pose is copied, since it puts the DOF at their midpoints. It also
	// ends a crash that was being shown.
	ClearMotionState();
	std::copy(c.DOF, c.DOF + DOF_COUNT, DOF);
	if (Controller) {
		Controller->Reset();
		if (!c.ControllerState.empty()) Controller->DecodeCheckpoint(c.ControllerState.data(), 0);
	}
	Buoyancy = c.Buoyancy;
	if (GetGameHooks().SetScore) GetGameHooks().SetScore(c.Score);
	if (GetGameHooks().SetTimer) GetGameHooks().SetTimer(c.Timer);
	SilenceDragSounds();

	// A second rewind comes back here until new checkpoints are written.
	for (int i = 0; i < CHECKPOINT_COUNT; i++) {
		// NextCheckpoint stays, so the next save overwrites this slot while the following ones
		// still hold copies: the rewind point moves on only with the twelfth new save. The slot
		// itself is skipped because std::copy must not copy a range onto itself.
		if (i != NextCheckpoint) Checkpoints[i].CopyStateFrom(c);
	}
}

void Snowboarder::TimestampCheckpoints(int ticks)
{
	for (Checkpoint& c : Checkpoints) c.Ticks = ticks;
}

void Snowboarder::SaveCheckpoint(const UpdateState& state)
{
	const int k = NextCheckpoint;
	NextCheckpoint = k + 1 == CHECKPOINT_COUNT ? 0 : k + 1;
	Checkpoint& c = Checkpoints[k];
	c.Ticks = state.Ticks;
	c.Location = GetLocation();
	c.Orientation = Orientation.GetOrientation();
	c.Velocity = Velocity;
	c.AngularMomentum = AngularMomentum;
	c.Buoyancy = Buoyancy;
	c.Score = GetGameHooks().GetTotalScore ? GetGameHooks().GetTotalScore() : 0;
	c.Timer = GetGameHooks().GetTimer ? GetGameHooks().GetTimer() : 0;
	std::copy(DOF, DOF + DOF_COUNT, c.DOF);
	if (Controller && !c.ControllerState.empty()) Controller->EncodeCheckpoint(c.ControllerState.data(), 0);
}

// Unlike a rewind, this leaves the game's score and timer alone.
void Snowboarder::RestartFromInitialPose()
{
	ClearMotionState();
	Velocity = AngularMomentum = ZeroVector;
	SetLocation(InitialLocation);
	Orientation.SetOrientation(InitialOrientation);
	Buoyancy = 0;
	BoardAboveSnow = false;
	if (Controller) Controller->Reset();
	ResetCheckpoints(InitialLocation, InitialOrientation, ZeroVector);
	DebugInputTestTicks = 0;
}

void Snowboarder::RunLogic(const UpdateState& state)
{
	// Taken before the playback can move the rider, so that the trigger check after the dynamics
	// covers the whole movement of the step.
	PreviousLocation = GetLocation();
	PlayBack(state);
	ToggleCameraMode(state);
	if (!Active) return;
	RecordPath(state);

	// The first active step defines the pose to restart from. Capturing it ahead of the restart
	// below means a restart never uses an unset pose.
	if (!InitialPoseCaptured) {
		InitialPoseCaptured = true;
		InitialLocation = GetLocation();
		InitialOrientation = Orientation.GetOrientation();
	}
	const int mode = GetUIMode();
	if (mode == MODE_CAMERA && state.Inputs.Buttons[2]) RestartFromInitialPose();

	// Zero means that no countdown is running, so an expired one is set to exactly 0 and asks only
	// once.
	if (CrashCountdown != 0) {
		CrashCountdown -= state.DeltaTicks;
		if (CrashCountdown <= 0) {
			CrashCountdown = 0;
			SetUIMode(MODE_CRASH_QUERY, state.Ticks);
		}
	}

	if (mode == MODE_PLAYING) {
		CheckpointTimer += state.DeltaTicks;
		if (CheckpointTimer > CHECKPOINT_INTERVAL_TICKS - 1) {
			// Subtracting keeps the remainder, so the saves do not drift: 490 + 30 = 520 saves and
			// leaves 20. A step saves at most once; a longer backlog is worked off over the next
			// steps.
			CheckpointTimer -= CHECKPOINT_INTERVAL_TICKS;
			SaveCheckpoint(state);
		}
	}
}

void Snowboarder::Render(ViewState& view, int clipFlags)
{
	if (auto* figure = dynamic_cast<GArticulated*>(Visual)) {
		for (int i = 0; i < DOF_COUNT; i++) figure->SetParameter(i, DOF[i]);
	}
	MOriented::Render(view, clipFlags);
	if (!Config::GetBool("ShowBoarderRays")) return;

	Render::SetTexture(nullptr);
	Render::CommitRenderState();
	glColor3f(1, 0, 0);
	for (int i = 0; i < RedRays.Count; i++) {
		const vec3 a = RedRays.Start[i], b = RedRays.Start[i] + RedRays.Vector[i];
		glBegin(GL_LINES);
		glVertex3f(a.x, a.y, a.z);
		glVertex3f(b.x, b.y, b.z);
		glEnd();
	}
	glColor3f(0, 1, 0);
	glBegin(GL_LINES);
	for (int i = 0; i < GreenRays.Count; i++) {
		const vec3 a = GreenRays.Start[i], b = GreenRays.Start[i] + GreenRays.Vector[i];
		glVertex3f(a.x, a.y, a.z);
		glVertex3f(b.x, b.y, b.z);
	}
	glEnd();
	glColor3f(1, 1, 1);
}
