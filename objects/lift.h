#pragma once

#include "core/multiplayer.h"
#include "objects/lift_record.h"
#include "objects/model.h"

#include <memory>
#include <string>
#include <vector>

class LiftBase;
class LiftSupport;
class LiftTop;
class LiftRider;

// The chair lifts of a mountain: bases, supports and tops joined by lift number into
// the lift table, measured once the mountain has loaded, drawn with their cable and
// moving chairs, boarded by a local player's rider that comes within reach of a base
// while playing, and ridden by that player's lift rider. Main thread only.
namespace Lift {

using LiftRecords::MAX_LIFTS;

// Where the rising cable runs in each station's and tower's own frame, and the
// returning cable beside it.
constexpr vec3 RISING_CABLE(0, LiftRecords::CABLE_HEIGHT, LiftRecords::CABLE_OFFSET);
constexpr vec3 RETURN_CABLE(0, LiftRecords::CABLE_HEIGHT, 3.0f);
// The ride: (5 x pitch + 1) clamped to 0 .. 6, times this in units per second.
constexpr float RIDE_SPEED_FACTOR = 10.0f;
constexpr float PI = 3.1415927f;
constexpr float TWO_PI = 6.2831855f;
// Chairs hang from the cable at this spacing and move at this speed; a chair within
// CHAIR_CLEARANCE of a player riding the same cable is not drawn (the rider's own
// chair takes its place). Chairs farther than CHAIR_DRAW_DISTANCE from the viewer are
// too small to draw.
constexpr float CHAIR_SPACING = 24.0f;
constexpr float CHAIR_SPEED = 2.5f;
constexpr float CHAIR_CLEARANCE = 4.0f;
constexpr float CHAIR_DRAW_DISTANCE = 450.0f;
constexpr float CHAIR_RADIUS = 3.0f; // about its centre, half-way down the hanger
constexpr const char* CHAIR_MODEL = "liftchair.vmm";

struct SupportSpan {
	LiftSupport* Support = nullptr; // the registry's
	// Before measuring the file order; after it the cable length from the base to
	// this support.
	float CableDistance = 0;
};

// One lift of the table: index = lift number - 1.
struct Entry {
	LiftBase* Base = nullptr; // the registry's; null while none is loaded
	LiftTop* Top = nullptr;
	std::vector<SupportSpan> Supports; // base to top once measured
	float CableLength = 0;             // 0 for a lift that cannot be ridden
	float ChairPhase = 0;              // how far the chair loop has moved, 0 .. CHAIR_SPACING

	// A base, a top and a cable to ride on.
	bool Rideable() const { return Base && Top && CableLength > 0; }
};

// Null outside 0 .. MAX_LIFTS - 1.
Entry* Get(int index);

// Orders the supports of every lift with a base and a top along the line from base to
// top and measures the cable through them; a lift without supports runs straight from
// base to top. Lifts without a base or a top keep length 0 and are reported on the
// console.
void Measure();
// Empties the table (the objects themselves are the registry's).
void Reset();

// A point of a cable and the direction it runs there.
struct CablePoint {
	vec3 Location;
	vec3 Direction; // unit; from the span's lower end towards its upper one
};
// The point `distance` along the lift's cable from its base, on the cable that runs
// through `attachment` of every station and tower (RISING_CABLE or RETURN_CABLE); the
// distance is clamped to the cable. Needs a base and a top.
CablePoint CableAt(const Entry& lift, float distance, const vec3& attachment);

// What boarding needs of the floors above: each local player's rider and whether that
// player is playing, and what boarding and arriving do. A null entry means no rider,
// not playing, or nothing to do.
struct Hooks {
	MDynamic* (*GetUser)(int player) = nullptr;
	bool (*IsPlaying)(int player) = nullptr;
	// The player's rider now stands at the top of lift `liftIndex`: its ride begins.
	void (*Board)(int player, int liftIndex, int ticks) = nullptr;
	// The player's lift rider reached the top.
	void (*Arrive)(int player, int ticks) = nullptr;
};
void SetHooks(const Hooks& hooks);
const Hooks& GetHooks();

// The lift rider of a local player (null for none, or outside 0 .. 3).
LiftRider* GetRider(int player);

} // namespace Lift

// The bottom station (object type 7): it carries the lift's name and, on every tick,
// boards each local player's rider that is playing within BOARDING_RADIUS of it. A
// rider that boarded, or arrived within reach, must leave the reach before it boards
// again.
class LiftBase : public virtual MOriented {
public:
	LiftBase() = default;
	~LiftBase() override;

	void Update(const UpdateState& state) override;

	int LiftIndex = 0;
	std::string Name;

private:
	bool InReach[MultiPlayer::MAX_LOCAL_PLAYERS] = {};
};

// A tower (object type 8).
class LiftSupport : public virtual MOriented {
public:
	LiftSupport() = default;
	~LiftSupport() override;
	void Update(const UpdateState&) override {}

	int LiftIndex = 0;
};

// The top station (object type 9): where a boarding rider is put down.
class LiftTop : public virtual MOriented {
public:
	LiftTop() = default;
	~LiftTop() override;
	void Update(const UpdateState&) override {}

	int LiftIndex = 0;
};

// A local player's seat on a lift: while active it moves along the rising cable at a
// speed the player's pitch sets and turns its view with the tilt, until it reaches
// the top. No visual and no solid; its matrix is the view from the chair (X forward,
// Y up).
class LiftRider : public MOriented {
public:
	explicit LiftRider(int player);
	~LiftRider() override;

	void Update(const UpdateState& state) override;
	// Starts a ride of lift liftIndex at its base, looking along the cable.
	void Begin(int liftIndex);
	// Puts the rider at CableDistance on the cable, turned by Spin.
	void Place();

	const int Player;
	bool Active = false;
	float CableDistance = 0;
	int LiftIndex = 0;
	float Spin = 0; // radians, -pi .. pi
};

// The lift objects' loaders and their per-mountain hooks.
struct InitLift {
	// Registers the loaders of object types 7, 8 and 9 (game-loop init).
	static void Init();
	// Empties the table before a mountain's objects load.
	static void InitLoad();
	// Measures the lifts and adds their cables and chairs (after the load).
	static void PostLoad();
	// Forgets the table and the chair model (before the registry is cleared).
	static void Clear();

	// Each reads its record (throwing Error for a LiftID outside 1 .. 20 and for a
	// second base or top of one lift) and places the object.
	static void LiftBaseLoader(BinaryReader& reader);
	static void LiftSupportLoader(BinaryReader& reader);
	static void LiftTopLoader(BinaryReader& reader);

	// Replaces the loading of the chair model (tests); null restores Model::LoadGModel.
	static void SetChairLoader(GModel* (*loader)(const char* fileName));
};
