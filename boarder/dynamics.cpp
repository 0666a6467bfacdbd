// The rider's body dynamics: sub-steps of at most 5 ms, each gathering the forces
// (board contact, gravity, air drag, jets), integrating the rigid body, moving the
// degrees of freedom at their rates, placing the feet, and catching the body on its
// collision spheres when it hits the snow.
#include "boarder/snowboarder.h"

#include "core/config.h"
#include "core/updatestate.h"
#include "boarder/boarderhooks.h"
#include "render/particle.h"
#include "audio/sound.h"

#include <algorithm>
#include <cmath>

using namespace Boarder;

// The range is tested before the cast because converting a float that int can't hold is undefined.
// NaN fails the comparison and gives 0, and a count of 100000 or more also gives 0 instead of
// being capped.
int Boarder::ParticleCount(float count)
{
	return count > 0 && count < 100000.0f ? int(count) : 0;
}

namespace {

constexpr float SOUND_UPDATE_TICKS = 25;
constexpr float JET_FORCE = 600.0f;
constexpr int BUMP_INTERVAL_TICKS = 250;
constexpr int ICE_SURFACE_TYPE = 1;

float Clamp01(float x)
{
	return std::clamp(x, 0.0f, 1.0f);
}

// The test steering of "DebugSteer": a fixed tilt sequence from the start of the run.
float DebugTilt(int mode, int ticks, float tilt)
{
	// Ticks are milliseconds. After a sequence's last threshold, and in other modes, the player's
	// own tilt passes through.
	if (mode == 1) {
		if (ticks < 4000) return 0;
		if (ticks < 7000) return -0.75f;
		if (ticks < 10000) return 0.75f;
	} else if (mode == 2) {
		if (ticks < 3000) return -0.25f;
		if (ticks < 5000) return 0.25f;
		if (ticks < 7000) return -0.25f;
		if (ticks < 9000) return 0.25f;
	}
	return tilt;
}


vec3 Unit(vec3 v)
{
	v.normalize();
	return v;
}

} // namespace

void Snowboarder::RunDynamics(const UpdateState& state)
{
	if (Config::IsOpen()) {
		DebugSteer = Config::GetInt("DebugSteer");
		EnableJets = Config::GetBool("EnableJets");
	}
	UpdateState step = state;
	// With 12 ticks to run up to time 1000, the sub-steps take 5, 5 and 2 ticks and are stamped
	// 993, 998 and 1000. Zero ticks run no sub-step.
	int remaining = state.DeltaTicks;
	while (remaining > 0) {
		const int ticks = std::min(remaining, MAX_SUBSTEP_TICKS);
		remaining -= ticks;
		step.DeltaTicks = ticks;
		step.DeltaT = float(ticks) * 0.001f;
		// Each sub-step is stamped with the time at its end.
		step.Ticks = state.Ticks - remaining;
		RunDynamicsAux(step);
	}
	if (Active && Config::IsOpen()) Config::SetFloat("Bouyancy", Buoyancy);
}

void Snowboarder::RunDynamicsAux(const UpdateState& state)
{
	// Cleared before the Active test, so an inactive rider leaves no stale rays; after several
	// sub-steps only the last one's rays remain.
	RedRays.Count = GreenRays.Count = 0;
	if (!Active) return;
	const float dt = state.DeltaT;

	float inverseMass;
	matrix33 bodyInverseInertia;
	vec3 originOffset;
	GetMassProperties(&inverseMass, &bodyInverseInertia, &originOffset);
	// Angular momentum is the stored state and omega is derived from it, so omega must be
	// recomputed after each change of momentum. The world-frame inertia is held fixed for the
	// whole sub-step, even after the orientation has moved.
	const matrix33 inverseInertia = Geometry::RotateTensor(Orientation.GetRotation(), bodyInverseInertia);
	vec3 omega = inverseInertia * AngularMomentum;

	if (!SnowDragChannel) SnowDragChannel = Sound::Play("snowdrag.wav", Sound::Controls{0, true});
	if (!IceDragChannel) IceDragChannel = Sound::Play("icedrag.wav", Sound::Controls{0, true});
	if (!AirDragChannel) AirDragChannel = Sound::Play("airdrag.wav", Sound::Controls{1, true});

	ContactSums sums;

	UpdateState input = state;
	DebugInputTestTicks += state.DeltaTicks;
	input.Inputs.Tilt = DebugTilt(DebugSteer, DebugInputTestTicks, input.Inputs.Tilt);

	DOFCommand commands[DOF_COUNT];
	// The presets stand wherever the controller writes nothing. Without a controller each leg
	// force is therefore (0 + 3000) / 2 = 1500, and the assists are 0.
	for (int i = 0; i < DOF_COUNT; i++) commands[i] = {Midpoint(i), 1};
	DynamicState ds;
	ds.InverseMass = inverseMass;
	ds.InverseInertia = inverseInertia;
	ds.Velocity = Velocity;
	ds.AngularVelocity = omega;
	ds.LastAcceleration = LastAcceleration;
	ds.LastAngularAcceleration = LastAngularAcceleration;
	ds.BoardAxis = Unit(Feet[1].Location - Feet[0].Location);
	ds.BoardUp = Unit(Feet[0].BoardUp + Feet[1].BoardUp);
	ds.BoardSide = Unit(ds.BoardAxis.cross(ds.BoardUp));
	ds.Crashed = Crashed;
	if (Controller) Controller->Update(*this, input, ds, DOF, Feet, commands);
	// Leg forces come straight from the commands, not from the rate-limited DOF values, so they
	// apply within this same sub-step.
	Feet[0].LegForce = commands[LEG_FORCE_0].Target;
	Feet[1].LegForce = commands[LEG_FORCE_1].Target;
	const vec3 assistForce(commands[ASSIST_FORCE_X].Target, commands[ASSIST_FORCE_Y].Target,
		commands[ASSIST_FORCE_Z].Target);
	const vec3 assistTorque(commands[ASSIST_TORQUE_X].Target, commands[ASSIST_TORQUE_Y].Target,
		commands[ASSIST_TORQUE_Z].Target);

	// The assist force and torque enter only through this call, so a crashed rider loses them
	// along with the board contact.
	if (!Crashed) ContactForces(ds, omega, assistForce, assistTorque, dt, &sums);

	// Gravity on the rider's own mass, so a fall gains g whatever the figure weighs.
	sums.Force += vec3(0, -GRAVITY, 0) * (1.0f / inverseMass);
	sums.Force += Velocity * -(Velocity.magnitude() * AIR_DRAG_FACTOR);
	RedRays.Add(GetLocation(), sums.Force * 0.005f);

	if (EnableJets && !sums.Airborne && GetUIMode() == MODE_PLAYING && input.Inputs.Buttons[1]) {
		sums.Force += ds.BoardAxis * JET_FORCE;
	}

	// Planing builds up slowly and dies down quickly.
	const float timeConstant = sums.Planing > Buoyancy ? 0.7f : 0.15f;
	// The share of the gap closed depends on elapsed time: in 5 ms about 0.7% when rising and 3.3%
	// when falling.
	const float decay = std::exp(-dt / timeConstant);
	Buoyancy = Clamp01(Buoyancy * decay + (1 - decay) * sums.Planing);

	// Integration: velocity and angular momentum by the forces, location and
	// orientation by the mean of the old and new rates.
	const vec3 velocityBefore = Velocity;
	const vec3 acceleration = sums.Force * inverseMass;
	LastAcceleration = acceleration;
	const vec3 newVelocity = Velocity + acceleration * dt;
	LastAngularAcceleration = inverseInertia * sums.Torque;
	const vec3 newMomentum = AngularMomentum + sums.Torque * dt;
	SetLocation(GetLocation() + (Velocity + newVelocity) * (0.5f * dt));
	const vec3 meanOmega = inverseInertia * ((AngularMomentum + newMomentum) * 0.5f);
	if (meanOmega.magnitude() > 0.000001f) {
		// dq/dt = (0, w / 2) q
		const quaternion q = Orientation.GetOrientation();
		const quaternion spin = quaternion(0, meanOmega.x * 0.5f, meanOmega.y * 0.5f, meanOmega.z * 0.5f) * q;
		quaternion next(q.w + spin.w * dt, q.x + spin.x * dt, q.y + spin.y * dt, q.z + spin.z * dt);
		// Adding spin * dt lengthens the quaternion slightly, so without this the orientation
		// would drift away from a pure rotation.
		next.normalize();
		Orientation.SetOrientation(next);
	}
	Velocity = newVelocity;
	AngularMomentum = newMomentum;
	omega = inverseInertia * AngularMomentum;

	// Must run before WasAirborne is overwritten: the landing sound compares the previous
	// sub-step's flag with this one's contact.
	UpdateSounds(state, sums.Airborne, sums.Tangential, inverseMass, velocityBefore);
	WasAirborne = sums.Airborne;

	// The source spans the previous and the new spray of both feet, so all four must be active.
	// The first sub-step of a spray only records its ends for the next one.
	if (Spray[0].Active && Spray[1].Active && sums.NewSpray[0].Active && sums.NewSpray[1].Active) {
		const int count = (Spray[0].Count + Spray[1].Count + sums.NewSpray[0].Count + sums.NewSpray[1].Count) / 4;
		Particle::LineSource(Particle::SNOW, Spray[0], sums.NewSpray[0], Spray[1], sums.NewSpray[1], count,
			state.DeltaTicks);
		SprayParticleTotal += count;
	}
	Spray[0] = sums.NewSpray[0];
	Spray[1] = sums.NewSpray[1];

	for (int i = 0; i < DOF_COUNT; i++) {
		const DOFLimit& limit = DOFLimits[i];
		const float reach = limit.Rate * dt;
		// Board roll at 4 per second moves at most 0.02 in a 5 ms sub-step. The assist entries
		// have zero rate and limits, which keeps their stored values at 0.
		const float step = std::clamp(commands[i].Target - DOF[i], -reach, reach);
		DOF[i] = std::clamp(DOF[i] + step, limit.Minimum, limit.Maximum);
	}

	SolveFeet();
	BoardAboveSnow = !(Feet[0].InContact() && Feet[1].InContact() && Buoyancy < 0.95f);

	CollisionSpheres(state, inverseMass, inverseInertia, &omega);
	if (Crashed && GetUIMode() == MODE_PLAYING) {
		CrashCountdown = CRASH_COUNTDOWN_TICKS;
		SetUIMode(MODE_SHOW_CRASH, state.Ticks);
	}
}

void Snowboarder::UpdateSounds(const UpdateState& state, bool airborne, float tangentialForce, float inverseMass,
	const vec3& velocityBefore)
{
	// Volumes are sent only after more than 25 ticks, so with 5-tick sub-steps every sixth one
	// sends them.
	const bool update = float(state.Ticks - LastSoundTicks) > SOUND_UPDATE_TICKS;
	if (update) LastSoundTicks = state.Ticks;

	const float level = airborne ? 0 : Clamp01(tangentialForce * inverseMass * 0.18f);
	const int surface = Feet[0].SurfaceType >= 0 ? Feet[0].SurfaceType : Feet[1].SurfaceType;
	const bool ice = !airborne && surface == ICE_SURFACE_TYPE;
	if (SnowDragChannel && IceDragChannel) {
		// Smoothing runs on every sub-step, even when no volume is sent, so that DragLevel follows
		// the force with a time constant of 0.15 s.
		const float k = std::exp(-6.6666665f * state.DeltaT);
		DragLevel = DragLevel * k + level * (1 - k);
		if (update) {
			const float volume = std::clamp(DragLevel * 0.7f, 0.0f, 0.7f);
			// Both channels are set each time, so a change of surface silences the one left
			// behind.
			Sound::Adjust(SnowDragChannel, Sound::Controls{ice ? 0 : volume, false});
			Sound::Adjust(IceDragChannel, Sound::Controls{ice ? volume : 0, false});
		}
	}
	if (AirDragChannel && update) {
		// The square root lifts low speeds: 3.75 m/s gives half volume and 15 m/s full volume.
		Sound::Adjust(AirDragChannel, Sound::Controls{Clamp01(std::sqrt(velocityBefore.magnitude() * 0.06666667f)), false});
	}

	if (airborne) return;
	vec3 normal;
	for (const FootStatus& foot : Feet) {
		if (foot.InContact()) normal += foot.TerrainNormal;
	}
	normal.normalize();
	const float approach = Velocity.dot(normal);
	// A negative approach means moving into the snow. Landing at 3 m/s plays at 0.65 + 0.2 = 0.85,
	// and full volume is reached at 5.25 m/s.
	if (approach < 0 && WasAirborne && state.Ticks > LastBumpTicks + BUMP_INTERVAL_TICKS) {
		Sound::Play("snowbump.wav", Sound::Controls{Clamp01(0.65f - approach * 0.06666667f), false});
		LastBumpTicks = state.Ticks;
	}
}

void Snowboarder::CollisionSpheres(const UpdateState& state, float inverseMass, const matrix33& inverseInertia,
	vec3* omega)
{
	// An upright rider is tested on the first two spheres only. The count is fixed before the
	// loop, so a crash found here brings in the other spheres from the next sub-step.
	const int spheres = Crashed ? COLLISION_SPHERE_COUNT : 2;
	for (int i = 0; i < spheres; i++) {
		vec3 p = Orientation * CollisionSphereOffset[i];
		const float height = Ground->GetHeight(p);
		const float depth = Ground->GetSurfaceInfo(Ground->GetType(p)).Depth;
		// The sphere may sink by the surface's Depth before it counts as a hit, so deeper snow
		// lets the body in further. A penetration of exactly 0 is already a hit.
		const float penetration = (height + COLLISION_SPHERE_RADIUS - p.y) - depth;
		if (penetration < 0) continue;

		Crashed = true;
		p.y = height;
		const vec3 r = p - GetLocation();
		const vec3 n = Ground->GetNormal(p);
		const vec3 vp = Velocity + omega->cross(r);
		const float vn = vp.dot(n);
		const vec3 vt = vp - n * vn;

		// Push out at up to 0.3 m/s, or stop the approach with a little bounce,
		// whichever is more, as an impulse through the body's effective mass at r.
		float j = std::max(penetration >= 0.2f ? 0.3f : penetration * 1.5f, vn < 0 ? -1.2f * vn : 0.0f);
		// Until here j is a change of speed: a penetration of 0.1 asks for 0.15 m/s, while an
		// approach at 2 m/s asks for 2.4, leaving 0.4 m/s of bounce before friction. The divisor
		// is the normal speed gained at r per unit of impulse, from both turning and moving, so
		// the division yields the impulse.
		j /= n.dot((inverseInertia * r.cross(n)).cross(r)) + inverseMass;
		vec3 impulse = n * j;
		vec3 friction;
		const float slide = vt.magnitude();
		if (slide > 0.0001f) {
			// Friction is 0.4 of the normal impulse, directed against the slide. The threshold
			// above keeps the division by slide away from zero.
			friction = vt * (j * -0.4f / slide);
			impulse += friction;
		}
		// Momentum, velocity and omega are updated inside the loop, so the next sphere responds to
		// the motion this hit has already changed.
		AngularMomentum += r.cross(impulse);
		Velocity += impulse * inverseMass;
		*omega = inverseInertia * AngularMomentum;

		// A burst of snow where the body struck.
		const vec3 burst = (impulse - friction * 8) * 0.009090909f;
		const float strength = burst.magnitude();
		Particle::SourceInfo source;
		source.Position = p;
		source.Velocity = burst;
		source.PositionSpread = 0.2f;
		source.VelocitySpread = strength * 0.5f;
		// A strength of 1.3 gives 35 particles; below 0.3 the product is negative and
		// ParticleCount turns it into 0.
		const int count = ParticleCount((strength - 0.3f) * 35);
		Particle::PointSource(Particle::SNOW, source, source, count, state.DeltaTicks);
		GreenRays.Add(p, impulse * (inverseMass * 5));
	}
}
