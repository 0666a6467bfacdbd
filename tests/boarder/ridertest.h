#pragma once

// Riders on synthetic ground for the physics tests: a rider with a figure that has no
// meshes, ticks of fixed length, and small controllers that hold the rider up, record
// the steps they see or carry a checkpoint record.
#include "core/updatestate.h"
#include "boarder/figure.h"
#include "boarder/snowboarder.h"
#include "boarder/stickman.h"
#include "tests/boarder/syntheticterrain.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace RiderTest {

// Stands the rider on the snow the way the real controllers do, only simpler: each
// leg a spring and damper holding the body at a height above its foot, and the assist
// torque keeping the body's up axis on the snow's normal. Every other command stays
// at its midpoint.
class UprightController : public Boarder::BoarderController {
public:
	static constexpr float STIFFNESS = 2000.0f;    // N m per radian
	static constexpr float DAMPING = 300.0f;       // N m per rad/s
	static constexpr float HEIGHT = 0.55f;         // body above each foot, metres
	static constexpr float LEG_STIFFNESS = 6000.0f; // N per metre
	static constexpr float LEG_DAMPING = 800.0f;   // N per m/s

	void Update(Snowboarder& rider, const UpdateState&, const Boarder::DynamicState& ds, const float*,
		const Boarder::FootStatus* feet, Boarder::DOFCommand* commands) override
	{
		vec3 normal;
		for (int k = 0; k < 2; k++) {
			if (feet[k].InContact()) normal += feet[k].TerrainNormal;
		}
		if (normal.sqrmag() == 0) return;
		normal.normalize();
		const float approach = ds.Velocity.dot(normal);
		const float weight = Boarder::GRAVITY / ds.InverseMass * 0.5f;
		for (int k = 0; k < 2; k++) {
			vec3 foot;
			rider.Orientation.ApplyInverse(&foot, feet[k].Location);
			const float force = weight + LEG_STIFFNESS * (HEIGHT + foot.y) - LEG_DAMPING * approach;
			commands[Boarder::LEG_FORCE_0 + k].Target = std::clamp(force, 0.0f, 3000.0f);
		}
		const vec3 torque = rider.Orientation.Y.cross(normal) * STIFFNESS - ds.AngularVelocity * DAMPING;
		commands[Boarder::ASSIST_TORQUE_X].Target = torque.x;
		commands[Boarder::ASSIST_TORQUE_Y].Target = torque.y;
		commands[Boarder::ASSIST_TORQUE_Z].Target = torque.z;
	}
};

// Records the sub-steps it is called for.
class StepLog : public Boarder::BoarderController {
public:
	struct Step {
		int Ticks, DeltaTicks;
		float DeltaT;
	};
	void Update(Snowboarder&, const UpdateState& state, const Boarder::DynamicState&, const float*,
		const Boarder::FootStatus*, Boarder::DOFCommand*) override
	{
		Steps->push_back({state.Ticks, state.DeltaTicks, state.DeltaT});
	}
	std::vector<Step>* Steps = nullptr;
};

// Holds the rider up, counts its steps and keeps the count in its checkpoint record,
// so a rewind shows whether the controller's state came back with the rider's.
class CountingController : public UprightController {
public:
	void Reset() override { Count = 0; }
	void Update(Snowboarder& rider, const UpdateState& state, const Boarder::DynamicState& ds, const float* dof,
		const Boarder::FootStatus* feet, Boarder::DOFCommand* commands) override
	{
		UprightController::Update(rider, state, ds, dof, feet, commands);
		Count++;
	}
	int GetCheckpointBytes() const override { return 4; }
	int EncodeCheckpoint(uint8_t* buffer, int offset) const override
	{
		std::memcpy(buffer + offset, &Count, 4);
		return 4;
	}
	int DecodeCheckpoint(const uint8_t* buffer, int offset) override
	{
		std::memcpy(&Count, buffer + offset, 4);
		return 4;
	}
	int32_t Count = 0;
};

// A rider with the articulated figure (no meshes) on the given ground.
struct Rider {
	explicit Rider(const Boarder::Terrain& ground) : Model(false)
	{
		Body.Visual = &Model;
		Body.SetTerrain(&ground);
	}
	StickMan Model;
	Snowboarder Body;
};

// One update of the object: logic, then dynamics (no object contacts here).
inline void Tick(Snowboarder& rider, int ticks, int deltaTicks, const Input::InputState& inputs = {})
{
	UpdateState state;
	state.Ticks = ticks;
	state.DeltaTicks = deltaTicks;
	state.DeltaT = float(deltaTicks) * 0.001f;
	state.Inputs = inputs;
	rider.RunLogic(state);
	rider.RunDynamics(state);
}

// Runs from ticks `from` for `duration` ms in ticks of `step` ms; returns the end.
inline int RunFor(Snowboarder& rider, int from, int duration, int step)
{
	int t = from;
	for (; t < from + duration; ) {
		t += step;
		Tick(rider, t, step);
	}
	return t;
}

// Every float of the rider's physical state, for bit comparisons.
inline std::vector<float> StateBits(const Snowboarder& r)
{
	std::vector<float> out;
	const auto add = [&out](const vec3& v) { out.insert(out.end(), {v.x, v.y, v.z}); };
	add(r.Orientation.X), add(r.Orientation.Y), add(r.Orientation.Z), add(r.Orientation.Origin);
	add(r.Velocity), add(r.AngularMomentum);
	out.insert(out.end(), r.DOF, r.DOF + Boarder::DOF_COUNT);
	for (const Boarder::FootStatus& f : r.Feet) {
		add(f.Location), add(f.ContactPoint), add(f.BoardUp), add(f.TerrainNormal);
		out.insert(out.end(), {f.Alignment, f.LegForce, float(f.SurfaceType), float(f.WithinReach)});
	}
	out.insert(out.end(), {r.Buoyancy, float(r.Crashed), float(r.BoardAboveSnow)});
	return out;
}

inline bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
	return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

} // namespace RiderTest
