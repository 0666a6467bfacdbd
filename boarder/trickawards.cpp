/*
 * Counts air time, spins and flips during a flight and turns them into awards after the landing.
 * Step does the counting while airborne; on the ground it starts a delay, and AwardFlight pays
 * when that runs out, or earlier if a new flight begins. A crash on the ground drops whatever is
 * still unpaid. Grabs are scored apart from this, each kind with its own cooldown, and Encode and
 * Decode carry the whole state through a byte buffer.
 */
#include "boarder/trickawards.h"

#include "core/bytes.h"

#include <algorithm>
#include <cstdarg>
#include <climits>
#include <cmath>
#include <cstdio>

namespace TrickAwards {
namespace {

constexpr float PI = 3.14159265358979f;

struct AirLabel {
	const char* Id;
	const char* Fallback;
	const char* Sound;
};
const AirLabel AIR_LABELS[4] = {
	{"air_bonus", "air", "ding1.wav"},
	{"nice_air_bonus", "nice air", "ding2.wav"},
	{"big_air_bonus", "big air", "ding3.wav"},
	{"tremendous_air_bonus", "tremendous air", "ding4.wav"},
};

struct GrabLabel {
	const char* Id;
	const char* Fallback;
};
const GrabLabel GRAB_LABELS[GRAB_KINDS] = {
	{"heel_side_grab_bonus", "heel side grab +100"},
	{"toe_side_grab_bonus", "toe side grab +100"},
	{"spare_grab_bonus", "grab +100"}, // nothing scores it
	{"tail_grab_bonus", "tail grab +100"},
};

constexpr const char* SPIN_SOUND = "deedoodeedoo.wav";
constexpr const char* FLIP_SOUND = "doodooding.wav";
constexpr const char* GRAB_SOUND = "ching0.wav";

std::string Text(LocaliseFunction localise, const char* id, const char* fallback)
{
	return localise ? localise(id, fallback) : std::string(fallback);
}

void Add(Awards* out, std::string text, int points, const char* sound)
{
	// AwardFlight adds at most one award each for air, spin and flip, and Step empties the list
	// first.
	if (out->Count >= 3) return;
	Award& a = out->Items[out->Count++];
	a.Text = std::move(text);
	a.Points = points;
	a.Sound = sound;
}

std::string Format(const char* format, ...)
{
	char text[160];
	va_list args;
	va_start(args, format);
	std::vsnprintf(text, sizeof text, format, args);
	va_end(args);
	return text;
}

// The multiplier of the spin and flip bonuses: 1 for one, 2 for two or three, 4 for
// four and more.
int Multiplier(int n)
{
	return n < 2 ? 1 : n < 4 ? 2 : 4;
}

int SaturatingAdd(int a, int b)
{
	const int64_t sum = int64_t(a) + b;
	return int(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
}

uint16_t HeldTo16(int value)
{
	return uint16_t(std::clamp(value, 0, 65535));
}

bool IsOdd(int n)
{
	// Also right for negative phases, where n % 2 would give -1.
	return (n & 1) != 0;
}

// The spin angle at take-off: how far the body's X axis is turned from the direction
// of travel, about the vertical.
float TakeoffSpin(const vec3& axisX, const vec3& takeoff)
{
	return std::atan2(-axisX.dot(takeoff.cross(YAxis)), axisX.dot(takeoff));
}

void CountFlips(FlightState& s, const FlightStep& step)
{
	const vec3 q = s.TakeoffDirection.cross(YAxis); // the flip axis
	if (std::fabs(step.AxisY.dot(q)) >= 0.85f) return; // rolled sideways: no flip phase
	const float phi = std::atan2(-step.AxisY.dot(s.TakeoffDirection), step.AxisY.y);
	// phi is the lean of the body's up axis in the plane of travel. Turning forward through the
	// count from phase 0, phi wraps below -PI/2 once the body is past upside down, giving phase 1;
	// back past upright it lies between 0 and PI/2, giving phase 2. Turning the other way mirrors
	// this with negative phases.
	if (step.AngularMomentum.dot(q) > 0) {
		if ((IsOdd(s.FlipPhase) && phi > 0 && phi < PI / 2) || (!IsOdd(s.FlipPhase) && phi < -PI / 2)) s.FlipPhase++;
	} else {
		if ((!IsOdd(s.FlipPhase) && phi > PI / 2) || (IsOdd(s.FlipPhase) && phi > -PI / 2 && phi < 0)) s.FlipPhase--;
	}
	s.FlipPhase = std::clamp(s.FlipPhase, -2 * MAX_COUNT, 2 * MAX_COUNT);
	// A flip counts from its upside-down point on: phases 1 and 2 give one flip, 3 and 4 give two.
	s.Flips = (std::abs(s.FlipPhase) + 1) / 2;
}

// Clears only the running counters. AirHalfSeconds, HalfTurns and Flips stay, because the award
// still needs them when the landing delay ends.
void ResetFlightCounts(FlightState& s)
{
	s.AirTicks = 0;
	s.SpinAngle = 0;
	s.FlipPhase = 0;
}

} // namespace

int AirPoints(int halfSeconds)
{
	if (halfSeconds < 1) return 0;
	// Doubles with each further half second: 1 gives the base, 2 twice and 3 four times the base,
	// up to the cap on the shift.
	return AIR_BASE_POINTS << std::min(halfSeconds - 1, MAX_AIR_DOUBLINGS);
}

int SpinPoints(int halfTurns)
{
	const int n = std::clamp(halfTurns, 0, MAX_COUNT);
	// The multiplier applies to the whole count, so three half turns pay 3 x 2 = 6 times the base
	// and four pay 4 x 4 = 16 times.
	return n * SPIN_POINTS * Multiplier(n);
}

int FlipPoints(int flips)
{
	const int n = std::clamp(flips, 0, MAX_COUNT);
	return n * FLIP_POINTS * Multiplier(n);
}

int HalfTurnsOf(float spinAngle, float boardYaw)
{
	// This is the angle in half turns less a quarter, rounded below, so a half turn counts when it
	// is within 45 degrees of complete. 150 degrees gives 0.83 - 0.25 = 0.58 and counts as one;
	// 120 degrees gives 0.42 and counts as none.
	const double x = (std::fabs(double(spinAngle) + boardYaw) + PI / 4) / PI - 0.5;
	if (!(x > 0)) return 0; // negative or not a number
	// Returning here also keeps a huge value out of the conversion to int below.
	if (x >= MAX_COUNT) return MAX_COUNT;
	// Round half to even without the floating-point environment's say.
	const double whole = std::floor(x);
	const double rest = x - whole;
	int n = int(whole);
	if (rest > 0.5 || (rest == 0.5 && IsOdd(n))) n++;
	return n;
}

// Each count is zeroed as it is paid, so a second call adds nothing.
void AwardFlight(FlightState& s, LocaliseFunction localise, Awards* out)
{
	if (s.AirHalfSeconds >= 1) {
		const AirLabel& label = AIR_LABELS[std::min(s.AirHalfSeconds - 1, 3)];
		const int points = AirPoints(s.AirHalfSeconds);
		Add(out, Format("%s +%d", Text(localise, label.Id, label.Fallback).c_str(), points), points, label.Sound);
		s.AirHalfSeconds = 0;
	}
	if (s.HalfTurns >= 1) {
		const int n = std::min(s.HalfTurns, MAX_COUNT);
		const int points = SpinPoints(n);
		Add(out, Format("%d %s +%d", n * 180, Text(localise, "degrees_bonus", "degrees").c_str(), points), points,
			SPIN_SOUND);
		s.HalfTurns = 0;
	}
	if (s.Flips >= 1) {
		const int n = std::min(s.Flips, MAX_COUNT);
		const int points = FlipPoints(n);
		Add(out, Format("%s x%d +%d", Text(localise, "flip_bonus", "flip").c_str(), n, points), points, FLIP_SOUND);
		s.Flips = 0;
	}
}

void Step(FlightState& s, const FlightStep& step, LocaliseFunction localise, Awards* out)
{
	out->Count = 0;
	if (step.Airborne) {
		// A new flight before the last one's bonuses were given: they are given now,
		// before the new flight starts counting.
		if (!step.Crashed && s.LandingDelay != 0) {
			AwardFlight(s, localise, out);
			ResetFlightCounts(s);
			s.LandingDelay = 0;
		}
		// Zero air ticks mark the take-off. Without horizontal speed the X axis serves as the
		// direction of travel, and a body tipped too far keeps its spin angle from before.
		if (s.AirTicks == 0) {
			vec3 horizontal(step.Velocity.x, 0, step.Velocity.z);
			s.TakeoffDirection = horizontal.magnitude() > 0 ? horizontal.normalize() : XAxis;
			if (step.AxisY.y > 0.2f) s.SpinAngle = TakeoffSpin(step.AxisX, s.TakeoffDirection);
		}
		if (!step.Crashed) {
			s.LandingDelay = 0;
			s.AirTicks = SaturatingAdd(s.AirTicks, step.DeltaTicks);
			s.AirHalfSeconds = s.AirTicks / AIR_STEP_TICKS;
		}
		const float spin = s.SpinAngle + step.AngularVelocity.dot(step.AxisY) * step.DeltaT;
		// A tumbling rider's angle is held where the count stops growing anyway.
		s.SpinAngle = std::clamp(spin, -(MAX_COUNT + 1) * PI, (MAX_COUNT + 1) * PI);
		s.HalfTurns = HalfTurnsOf(s.SpinAngle, step.BoardYaw);
		CountFlips(s, step);
		return;
	}
	// Air ticks left over on the ground mean that the rider has just landed. The delay starts only
	// if there is something to pay, and this same step already counts towards it.
	if (s.AirTicks != 0 && (s.AirHalfSeconds != 0 || s.HalfTurns != 0 || s.Flips != 0)) {
		s.LandingDelay = LANDING_DELAY_TICKS;
	}
	if (step.Crashed) {
		s.LandingDelay = 0;
		s.AirHalfSeconds = s.HalfTurns = s.Flips = 0;
	} else if (s.LandingDelay != 0) {
		s.LandingDelay -= step.DeltaTicks;
		if (s.LandingDelay <= 1) {
			s.LandingDelay = 0;
			AwardFlight(s, localise, out);
		}
	}
	// Must follow the landing test above: with the air ticks at 0, the next ground step does not
	// start the delay again.
	ResetFlightCounts(s);
}

void CountDownGrabs(FlightState& s, int deltaTicks)
{
	for (int& cooldown : s.GrabCooldown) cooldown = std::max(0, cooldown - std::max(0, deltaTicks));
}

bool TryGrab(FlightState& s, Grab grab, float reach, LocaliseFunction localise, Award* out)
{
	// The negated comparison also refuses a NaN reach. A refused grab leaves the cooldown and the
	// award untouched.
	if (grab < 0 || grab >= GRAB_KINDS || !(reach <= GRAB_REACH) || s.GrabCooldown[grab] != 0) return false;
	s.GrabCooldown[grab] = GRAB_COOLDOWN_TICKS;
	out->Text = Text(localise, GRAB_LABELS[grab].Id, GRAB_LABELS[grab].Fallback);
	out->Points = GRAB_POINTS;
	out->Sound = GRAB_SOUND;
	return true;
}

void FlightState::Encode(uint8_t* buffer) const
{
	int pos = 0;
	for (int v : {AirTicks, AirHalfSeconds, LandingDelay}) pos += EncodeUInt16(buffer, pos, HeldTo16(v));
	for (int v : GrabCooldown) pos += EncodeUInt16(buffer, pos, HeldTo16(v));
	for (int axis = 0; axis < 3; axis++) pos += EncodeFloat32(buffer, pos, TakeoffDirection[axis]);
	pos += EncodeFloat32(buffer, pos, SpinAngle);
	pos += EncodeUInt16(buffer, pos, HeldTo16(HalfTurns));
	pos += EncodeUInt16(buffer, pos, HeldTo16(Flips));
	// The phase is signed, so it goes through int16_t: -1 is stored as 65535, and Decode's cast
	// brings back -1.
	EncodeUInt16(buffer, pos, uint16_t(int16_t(std::clamp(FlipPhase, -32768, 32767))));
}

FlightState FlightState::Decode(const uint8_t* buffer)
{
	FlightState s;
	int pos = 0;
	unsigned short v;
	for (int* field : {&s.AirTicks, &s.AirHalfSeconds, &s.LandingDelay}) {
		pos += DecodeUInt16(buffer, pos, &v);
		*field = v;
	}
	for (int& cooldown : s.GrabCooldown) {
		pos += DecodeUInt16(buffer, pos, &v);
		cooldown = v;
	}
	for (int axis = 0; axis < 3; axis++) pos += DecodeFloat32(buffer, pos, &s.TakeoffDirection[axis]);
	pos += DecodeFloat32(buffer, pos, &s.SpinAngle);
	pos += DecodeUInt16(buffer, pos, &v);
	s.HalfTurns = v;
	pos += DecodeUInt16(buffer, pos, &v);
	s.Flips = v;
	DecodeUInt16(buffer, pos, &v);
	s.FlipPhase = int16_t(v);
	return s;
}

} // namespace TrickAwards
