// velmora-ride: the rider's physics without a window. Rides one or more riders down a
// built mountain from a run's start (or any place) for a simulated time or until the
// finish, optionally driven by timed input scripts, and prints for each rider the
// outcome, time, distance, top speed, a hash of the final state and how much faster
// than real time it ran.
#include "ridesession.h"

#include "core/config.h"
#include "core/error.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// The defaults and ranges quoted in this text are repeated by hand from the IntSetting and
// FloatSetting calls in Run, so a change there needs the same change here.
const char* USAGE =
	"usage: velmora-ride Mountain=<name> [name=value ...]\n"
	"  Mountain=testing        a mountain of the data directory\n"
	"  Data=<dir>              the data directory (default: the build's)\n"
	"  Run=1                   start at this run's start (1-based) and finish at its end\n"
	"  StartX=<x> StartZ=<z> [StartY=<y>] [Heading=<degrees>] [Speed=2]\n"
	"                          start at this place instead (on the snow unless StartY is\n"
	"                          above it), heading 0 along +x, 90 along -z; no finish\n"
	"  Riders=1                riders side by side, each on its own (1 to 64)\n"
	"  Time=120                simulated seconds at most\n"
	"  StopOnCrash=1           0: a crashed rider slides on until it stops\n"
	"  Tick=16                 milliseconds per update (1 to 100)\n"
	"  Input=<file>            a timed input script for every rider (see README.md)\n"
	"  Input<N>=<file>         the script of rider N instead\n"
	"  and any game setting (DebugSteer=1, EnableJets=1, ...)\n"
	"Prints one line per rider: outcome (finished, crashed, stopped, time out, left the\n"
	"world, not finite), time, distance, top speed, height lost, final state hash and the\n"
	"simulated seconds per real second. Exits 1 when a rider left the world or went\n"
	"not finite, 2 on a usage or load error.\n";

// Falls back only when the setting is absent; a value that is present but unusable throws instead
// of being clamped. The range test is written negated so that NaN, which fails every comparison,
// is refused too. Riders=2.5 fails the floor test and Riders=65 the range test.
int IntSetting(const char* name, int fallback, int low, int high)
{
	if (!Config::Get(name)) return fallback;
	const float value = Config::GetFloat(name);
	if (!(value >= float(low) && value <= float(high)) || value != std::floor(value)) {
		throw Error::Format("%s=%s: expected a whole number from %d to %d", name, Config::Get(name), low, high);
	}
	return int(value);
}

// Zero needs a second look at the text: a value read as 0 although its text holds a digit from 1
// to 9 is refused as misread, while "0" or "0.0" passes. Infinities and NaN are refused as well.
float FloatSetting(const char* name, float fallback)
{
	if (!Config::Get(name)) return fallback;
	const float value = Config::GetFloat(name);
	const std::string text = Config::Get(name);
	if (!std::isfinite(value) || (value == 0 && text.find_first_of("123456789") != std::string::npos)) {
		throw Error::Format("%s=%s: expected a number", name, text.c_str());
	}
	return value;
}

// Paths on the command line are relative to where it was typed; the ride runs in the
// data directory.
std::string AbsolutePath(const char* setting)
{
	const char* value = Config::Get(setting);
	// Empty stands for "no file", which is how Run tells a missing script from a given one.
	if (!value || !*value) return "";
	// Resolves against the current directory, so this must run before the Session constructor
	// changes it.
	return std::filesystem::absolute(value).string();
}

// Turns the settings into Session options, rides, and prints the report. Returns 0 or 1 as the
// exit status; usage and load errors leave as Error and become status 2 in main.
int Run(int argc, char** argv)
{
	std::string commandLine;
	for (int i = 1; i < argc; i++) {
		const std::string arg = argv[i];
		if (arg == "--help" || arg == "-h") {
			std::fputs(USAGE, stdout);
			return 0;
		}
		commandLine += (i > 1 ? " " : "") + arg;
	}
	Config::Open();
	Config::SetDefaults();
	// The command line is applied after the defaults, so that what the user typed comes last.
	Config::ProcessCommandLine(commandLine.c_str());

	RideSession::Options options;
	const char* mountain = Config::Get("Mountain");
	if (!mountain || !*mountain) throw Error("No mountain given (Mountain=<name>); --help lists the settings");
	options.Mountain = mountain;
	options.DataDir = Config::Get("Data") ? AbsolutePath("Data") : VELMORA_DEFAULT_DATA_DIR;
	options.Run = IntSetting("Run", 1, 1, 1000);
	options.Riders = IntSetting("Riders", 1, 1, 64);
	options.TickMs = IntSetting("Tick", 16, 1, 100);
	// The limit is typed in seconds and kept in milliseconds; the largest, 86400 s, becomes
	// 86,400,000 and still fits a 32-bit int.
	options.MaxTicks = IntSetting("Time", 120, 1, 24 * 3600) * 1000;
	options.StopOnCrash = IntSetting("StopOnCrash", 1, 0, 1) != 0;
	if (Config::Get("StartX") || Config::Get("StartZ")) {
		if (!Config::Get("StartX") || !Config::Get("StartZ")) throw Error("StartX and StartZ go together");
		options.HasStart = true;
		// Without StartY the height is far below the ground, which makes Session lift the start
		// onto the snow.
		options.Start = vec3(FloatSetting("StartX", 0), FloatSetting("StartY", -1e9f), FloatSetting("StartZ", 0));
		options.HeadingDegrees = FloatSetting("Heading", 0);
		options.StartSpeed = FloatSetting("Speed", 2);
	}
	const std::string common = AbsolutePath("Input");
	// Gives Scripts exactly one entry per rider, empty when there is no script. With Input and
	// Input2 both set, rider 2 follows Input2 and the others follow Input.
	for (int i = 0; i < options.Riders; i++) {
		const std::string own = AbsolutePath(("Input" + std::to_string(i + 1)).c_str());
		const std::string& path = own.empty() ? common : own;
		options.Scripts.push_back(path.empty() ? std::vector<InputScript::Event>() : InputScript::Load(path));
	}

	RideSession::Session session(options);
	std::printf("%s, %s: %d rider%s, ticks of %d ms, at most %d s\n", options.Mountain.c_str(),
		session.GetRunName().c_str(), options.Riders, options.Riders == 1 ? "" : "s", options.TickMs,
		options.MaxTicks / 1000);
	// Pushes the heading out before the ride, which may take long, even when stdout is buffered
	// into a pipe.
	std::fflush(stdout);
	const RideSession::Report report = session.Ride();

	int status = 0;
	double simulated = 0, real = 0, cpu = 0;
	for (size_t i = 0; i < report.Riders.size(); i++) {
		const RideSession::RiderReport& r = report.Riders[i];
		const double seconds = r.Ticks * 0.001;
		char crash[40] = "";
		// Ride records CrashTicks only for a rider that slides on after its crash, so this note
		// appears with StopOnCrash=0; otherwise the outcome itself says "crashed".
		if (r.CrashTicks) std::snprintf(crash, sizeof crash, " (crashed at %.3f s)", r.CrashTicks * 0.001);
		// Speed is simulated over measured time: 120 s ridden in 0.5 s prints 240 x. A measured
		// time of zero prints 0 instead of dividing by it.
		std::printf("rider %zu: %s%s at %.3f s, distance %.1f m, top speed %.2f m/s, drop %.1f m, at (%.1f, %.1f, %.1f), "
					"hash %016" PRIx64 ", %.0f x real time (%.0f x processor time)\n",
			i + 1, RideSession::OutcomeName(r.Result), crash, seconds, r.Distance, double(r.TopSpeed), double(r.Drop),
			double(r.Final.x), double(r.Final.y), double(r.Final.z), r.Hash,
			r.RealSeconds > 0 ? seconds / r.RealSeconds : 0.0, r.CPUSeconds > 0 ? seconds / r.CPUSeconds : 0.0);
		// The totals add up over riders, so four riders of 30 s each count as 120 simulated
		// seconds.
		simulated += seconds;
		real += r.RealSeconds;
		cpu += r.CPUSeconds;
		// One such rider is enough to fail the whole run; crashing, stopping or running out of
		// time still exits 0.
		if (r.Result == RideSession::Outcome::LeftTheWorld || r.Result == RideSession::Outcome::NotFinite) status = 1;
	}
	std::printf("simulated %.1f s in %.3f s (%.3f s of processor time): %.0f x real time (%.0f x processor time)\n",
		simulated, real, cpu, real > 0 ? simulated / real : 0.0, cpu > 0 ? simulated / cpu : 0.0);
	return status;
}

} // namespace

int main(int argc, char** argv)
{
	try {
		return Run(argc, argv);
	} catch (const Error& e) {
		// Errors go to stderr, which leaves stdout to the report.
		std::fprintf(stderr, "velmora-ride: %s\n", e.GetMessage());
		return 2;
	}
}
