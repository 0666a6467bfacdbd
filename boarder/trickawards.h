#pragma once

#include "math/geometry.h"

#include <cstdint>
#include <string>

// The bonuses of a flight: air time, spins, flips and grabs. The free-fall pose
// controller keeps a FlightState per rider, calls Step once per dynamics step and
// TryGrab when a hand nears a grab point, and passes the awards it gets to the
// game's bonus messages (boarder/bonusport.h). A flight's bonuses wait until 400 ms
// after the landing, or the next take-off; a crash in between forfeits them.
// Everything here is plain arithmetic on the state: no module state, deterministic.
namespace TrickAwards {

constexpr int LANDING_DELAY_TICKS = 400;
constexpr int AIR_STEP_TICKS = 500; // the air bonus counts half seconds
constexpr int AIR_BASE_POINTS = 50;
// The air bonus doubles with each half second up to 50 x 2^20 points (10.5 s of
// air); beyond that it stays there, so no flight can overflow a score.
constexpr int MAX_AIR_DOUBLINGS = 20;
constexpr int SPIN_POINTS = 50; // per half turn
constexpr int FLIP_POINTS = 200;
constexpr int GRAB_POINTS = 100;
constexpr int GRAB_COOLDOWN_TICKS = 1000;
constexpr float GRAB_REACH = 0.1f; // hand to grab point, metres
// Half turns and flips counted at most: spins of a rider tumbling for ever stay
// within an int's points.
constexpr int MAX_COUNT = 1000;
constexpr int CHECKPOINT_BYTES = 36;

enum Grab : int { HEEL_SIDE_GRAB, TOE_SIDE_GRAB, SPARE_GRAB, TAIL_GRAB, GRAB_KINDS };

// One rider's trick bookkeeping.
struct FlightState {
	int AirTicks = 0;       // milliseconds of the current flight
	int AirHalfSeconds = 0; // AirTicks / 500
	int LandingDelay = 0;   // milliseconds until the last flight's bonuses are given
	int GrabCooldown[GRAB_KINDS] = {};
	vec3 TakeoffDirection;  // horizontal, unit
	float SpinAngle = 0;    // about the body's up axis since take-off, radians
	int HalfTurns = 0;
	int Flips = 0;
	int FlipPhase = 0;      // signed count of half-flip phases

	// The checkpoint record, CHECKPOINT_BYTES at buffer: uint16 AirTicks,
	// AirHalfSeconds, LandingDelay and the four cooldowns (held to 0 .. 65535),
	// float32 TakeoffDirection x, y, z and SpinAngle, uint16 HalfTurns and Flips,
	// int16 FlipPhase.
	void Encode(uint8_t* buffer) const;
	static FlightState Decode(const uint8_t* buffer);
};

// The rider as one dynamics step sees it.
struct FlightStep {
	bool Airborne = false; // both feet off the snow
	bool Crashed = false;
	int DeltaTicks = 0;
	float DeltaT = 0;
	vec3 Velocity;
	vec3 AngularVelocity;
	vec3 AngularMomentum;
	vec3 AxisX; // the body's axes, world
	vec3 AxisY;
	float BoardYaw = 0; // the board's yaw degree of freedom, radians
};

struct Award {
	std::string Text; // "nice air +100", "360 degrees +200", "flip x2 +800", ...
	int Points = 0;
	const char* Sound = ""; // a sound file name
};
// At most one air, one spin and one flip bonus at a time.
struct Awards {
	Award Items[3];
	int Count = 0;
};

// The localised text of a UI string id, or fallback; null: always the fallback.
using LocaliseFunction = std::string (*)(const char* id, const char* fallback);

// Counts one dynamics step of the flight or of the ground after it; out gets the
// bonuses due at this step (Count 0 for none).
void Step(FlightState& state, const FlightStep& step, LocaliseFunction localise, Awards* out);
// Gives the last flight's air, spin and flip bonuses now and clears their counts.
void AwardFlight(FlightState& state, LocaliseFunction localise, Awards* out);

// Counts the grab cooldowns down, not below 0.
void CountDownGrabs(FlightState& state, int deltaTicks);
// A grab with the hand `reach` metres from its grab point scores when the hand is
// within GRAB_REACH and the grab has cooled down; true with the award then, and the
// grab cools down again for GRAB_COOLDOWN_TICKS.
bool TryGrab(FlightState& state, Grab grab, float reach, LocaliseFunction localise, Award* out);

// The rules on their own.
int AirPoints(int halfSeconds);
int SpinPoints(int halfTurns);
int FlipPoints(int flips);
// Completed half turns of a spin: |angle| less an eighth of a turn, rounded to the
// nearest half turn, ties to even.
int HalfTurnsOf(float spinAngle, float boardYaw);

} // namespace TrickAwards
