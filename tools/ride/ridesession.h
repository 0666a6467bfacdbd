#pragma once

#include "core/inputscript.h"
#include "math/geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Snowboarder;

// A built mountain loaded headless with every object loader the game has (textures
// as names only), riders of its own placed at a run's start or anywhere, and the
// simulation of all of them tick by tick with the game's object update.
namespace RideSession {

enum class Outcome { Riding, Finished, Crashed, Stopped, TimeOut, LeftTheWorld, NotFinite };
// Slower than this for STOP_TICKS is at rest.
constexpr float STOP_SPEED = 0.05f;
constexpr int STOP_TICKS = 2000;
const char* OutcomeName(Outcome outcome);

struct Options {
	std::string DataDir;
	std::string Mountain;           // a directory of the data directory
	int Run = 1;                    // 1-based; used without a start location
	bool HasStart = false;          // StartX/StartZ given: start there instead
	vec3 Start;                     // y below the snow means on the snow
	float HeadingDegrees = 0;
	float StartSpeed = 2;           // m/s along the heading
	int Riders = 1;
	int TickMs = 16;
	int MaxTicks = 120000;
	bool StopOnCrash = true;        // false: a crashed rider slides on until it stops
	std::vector<std::vector<InputScript::Event>> Scripts; // per rider; empty: none
};

struct RiderReport {
	Outcome Result = Outcome::Riding;
	int Ticks = 0;              // simulated until the outcome
	int CrashTicks = 0;         // when it crashed, 0 for never
	int SlowTicks = 0;          // how long it has been at rest
	double Distance = 0;        // path length, metres
	float TopSpeed = 0;         // m/s
	float Drop = 0;             // height lost from the start, metres
	uint64_t Hash = 0;          // of the final state's bits
	double RealSeconds = 0;     // wall-clock time spent simulating this rider
	double CPUSeconds = 0;      // processor time of the same (a loaded machine's wall clock runs on)
	vec3 Final;
};

struct Report {
	std::string Mountain;
	std::string RunName;
	std::vector<RiderReport> Riders;
};

// Opens what a headless load needs and loads the mountain; throws Error for a
// mountain, run or start that cannot be used.
class Session {
public:
	explicit Session(const Options& options);
	~Session();
	Session(const Session&) = delete;
	Session& operator=(const Session&) = delete;

	// Rides every rider until it finishes, crashes, leaves the world or runs out of
	// time.
	Report Ride();

	const std::string& GetRunName() const { return RunName; }

private:
	Options Settings;
	std::string RunName;
	std::vector<vec3> Finishes;
	std::vector<std::unique_ptr<Snowboarder>> Riders;
};

// FNV-1a over the bits of the rider's physical state.
uint64_t StateHash(const Snowboarder& rider);

} // namespace RideSession
