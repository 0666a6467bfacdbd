/*
 * Loads a mountain through the game's own loaders, with do-nothing replacements for textures,
 * loading screen and weather, and steps riders over it at a fixed tick. Constructing a Session
 * changes to the data directory, opens the modules, loads the mountain and places the riders; the
 * rider figure is picked up by a callback during that load. Ride then advances the riders together
 * and closes each one's report at its outcome. Destruction drops the riders before the modules.
 * The modules, Figure and the working directory belong to the whole process, so only one Session
 * can exist at a time.
 */
#include "ridesession.h"

#include "boarder/boarderhooks.h"
#include "boarder/boarders.h"
#include "boarder/figureloader.h"
#include "boarder/snowboarder.h"
#include "boarder/startlocation_record.h"
#include "core/config.h"
#include "core/error.h"
#include "core/scripthost.h"
#include "core/updatestate.h"
#include "game/finish.h"
#include "game/game.h"
#include "game/gameloadscreen.h"
#include "game/startlocation.h"
#include "objects/gstamp.h"
#include "objects/liftloader.h"
#include "objects/mesh.h"
#include "objects/model.h"
#include "objects/orientedstatic.h"
#include "objects/quadtree.h"
#include "objects/sbox.h"
#include "objects/scylinder.h"
#include "objects/staticlod.h"
#include "objects/tree.h"
#include "render/texture.h"
#include "terrain/surfaceshader.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmodel.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace RideSession {
namespace {

// Model textures without GL: a headless load needs only their names.
class NoTexture : public Render::Texture {
public:
	void ReplaceImage(bitmap32*) override {}
};
Render::Texture* LoadNoTexture(const char*, bool, bool, bool) { return new NoTexture; }
Render::Texture* MakeNoTexture(bitmap32*, bool, bool, bool, bool) { return new NoTexture; }

class QuietScreen : public Game::LoadingScreen {
public:
	void Begin(const char*, const char*) override {}
	void SetMessage(const char*) override {}
	void DrawFrame(int) override {}
	void End() override {}
};
// Static because Game is handed its address and holds it until CloseModules sets the screen back
// to null.
QuietScreen Quiet;

// The rider's figure and solid as the first start location names them.
struct FigureIndices {
	bool Found = false;
	int Visual = 0, Solid = 0;
};
// Written by NoteFigure during the load and cleared by each Session constructor, so a second
// mountain does not inherit the first one's figure.
FigureIndices Figure;

// Installed as the rider factory but makes no rider: it only notes the model indices, and Session
// builds its own riders from them. Records after the first are ignored.
void NoteFigure(StartLocation&, const StartLocationRecord& record)
{
	if (Figure.Found) return;
	Figure = {true, record.Location.VisualIndex, record.Location.SolidIndex};
}

// The weather scripts a mountain runs after its load ask for the sky; there is none.
int NoWeather(lua_State*)
{
	// In a Lua C function the return value is the number of results, so the script gets none.
	return 0;
}

// The riders ride as in a run in play: checkpoints are kept and the mountain's
// region triggers fire (their prints reach standard error).
int Playing()
{
	return Boarder::MODE_PLAYING;
}

// Has to finish before Game::LoadMountain: the load needs the object loaders, and the mountain's
// scripts call the weather functions registered here.
void OpenModules()
{
	Boarder::GameHooks hooks;
	hooks.GetUIMode = &Playing;
	Boarder::SetGameHooks(hooks);
	Script::Register("weather_recalc_sun_direction", &NoWeather);
	Script::Register("weather_reset", &NoWeather);
	Model::Open();
	InitObjectQuadTree::Init();
	Model::SetTextureLoader(&LoadNoTexture);
	InitStartLocation::Init();
	InitStartLocation::SetRiderFactory(&NoteFigure);
	InitFinishLine::Init();
	InitGStamp::Init();
	InitGStamp::SetTextureMaker(&MakeNoTexture);
	InitLift::Init();
	InitMeshModel::Init();
	InitOrientedStatic::Init();
	InitSBox::Init();
	InitSCylinder::Init();
	InitStaticLOD::Init();
	InitStickMan::Init();
	InitTreeClump::Init();
	TerrainModel::Open();
	TerrainMesh::Open();
	Surface::OpenSurfaceShader();
	Game::AddInitFunction(&InitTreeClump::DataInit);
	Game::AddPostLoadFunction(&InitTreeClump::PostLoad);
	Game::AddClearFunction(&InitTreeClump::DataClear);
	Game::Open();
	Game::SetLoadingScreen(&Quiet);
}

// Clears the mountain while the modules that made its objects are still open, then takes back the
// callbacks. Riders must be gone before this is called.
void CloseModules()
{
	Game::ClearMountain();
	Game::Close();
	Game::SetLoadingScreen(nullptr);
	Surface::CloseSurfaceShader();
	TerrainMesh::Close();
	TerrainModel::Close();
	Model::Close();
	Model::SetTextureLoader(nullptr);
	Model::SetStaticObjectStore(nullptr);
	InitGStamp::SetTextureMaker(nullptr);
	InitStartLocation::SetRiderFactory(nullptr);
	Boarder::SetGameHooks({});
}

// Only x and z count, and the edge itself is outside. A NaN coordinate also gives false, which is
// why Ride tests for NaN first.
bool InsideWorld(const vec3& p)
{
	return std::fabs(p.x) < TerrainMesh::WORLD_HALF_SIZE && std::fabs(p.z) < TerrainMesh::WORLD_HALF_SIZE;
}

// Works on raw bytes, so 0.0 and -0.0 hash differently although they compare equal. The xor comes
// before the multiplication, as FNV-1a requires, and the product wraps at 64 bits.
void AddBits(uint64_t* hash, const void* data, size_t size)
{
	const unsigned char* bytes = static_cast<const unsigned char*>(data);
	for (size_t i = 0; i < size; i++) {
		*hash ^= bytes[i];
		*hash *= 1099511628211ull;
	}
}

// Counts only the calling thread; a single reading means nothing, just the difference of two.
double ThreadCPUSeconds()
{
	timespec now;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
	return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

} // namespace

const char* OutcomeName(Outcome outcome)
{
	switch (outcome) {
	case Outcome::Riding: return "riding";
	case Outcome::Finished: return "finished";
	case Outcome::Crashed: return "crashed";
	case Outcome::Stopped: return "stopped";
	case Outcome::TimeOut: return "time out";
	case Outcome::LeftTheWorld: return "left the world";
	case Outcome::NotFinite: return "not finite";
	}
	return "?";
}

// The order of the fields is part of the result: moving, adding or dropping one changes every
// hash, and earlier hashes can no longer be compared.
uint64_t StateHash(const Snowboarder& r)
{
	uint64_t hash = 14695981039346656037ull;
	for (const vec3& v : {r.Orientation.X, r.Orientation.Y, r.Orientation.Z, r.Orientation.Origin, r.Velocity,
			 r.AngularMomentum}) {
		AddBits(&hash, &v, sizeof v);
	}
	AddBits(&hash, r.DOF, sizeof r.DOF);
	for (const Boarder::FootStatus& f : r.Feet) {
		for (const vec3& v : {f.Location, f.BoardUp, f.TerrainNormal}) AddBits(&hash, &v, sizeof v);
		AddBits(&hash, &f.SurfaceType, sizeof f.SurfaceType);
	}
	AddBits(&hash, &r.Buoyancy, sizeof r.Buoyancy);
	const uint8_t crashed = r.Crashed;
	AddBits(&hash, &crashed, 1);
	return hash;
}

Session::Session(const Options& options) : Settings(options)
{
	if (chdir(options.DataDir.c_str()) != 0) {
		throw Error::Format("Couldn't change to the data directory '%.200s'", options.DataDir.c_str());
	}
	Figure = {};
	OpenModules();
	try {
		Game::LoadMountain(options.Mountain.c_str());
		// Needed even with a start place of the user's own, since the rider's models come from the
		// first start location.
		if (!Figure.Found) throw Error::Format("Mountain '%.100s' has no run start", options.Mountain.c_str());

		vec3 start, heading;
		RunStarter* starter = nullptr;
		if (options.HasStart) {
			start = options.Start;
			const float ground = TerrainModel::GetHeight(start);
			// Written negated so a NaN height also ends up one unit above the ground.
			if (!(start.y > ground)) start.y = ground + 1;
			const float a = options.HeadingDegrees * 0.017453294f;
			// A unit vector, so the start velocity below has exactly StartSpeed as its length.
			// Heading 90 gives (0, 0, -1).
			heading = vec3(std::cos(a), 0, -std::sin(a));
			RunName = "a given place";
		} else {
			const int index = options.Run - 1;
			starter = Game::GetRunStarter(index);
			if (!starter) {
				throw Error::Format("Mountain '%.100s' has no run %d (it has %d)", options.Mountain.c_str(), options.Run,
					Game::GetRunCount());
			}
			RunName = Game::GetRunName(index);
			// End triggers are matched by the run's number, which is separate from its index. A
			// run may collect several finishes, or none and then end only by another outcome.
			const int number = Game::GetRunNumber(index);
			for (int i = 0; i < Game::GetEndTriggerCount(); i++) {
				if (Game::GetEndTriggerRunNumber(i) == number) Finishes.push_back(Game::GetEndTrigger(i)->GetLocation());
			}
		}
		for (int i = 0; i < options.Riders; i++) {
			auto rider = std::make_unique<Snowboarder>();
			rider->Visual = Model::GetGModel(Figure.Visual);
			rider->Solid = Model::GetSModel(Figure.Solid);
			rider->SetController(Boarder::NewController());
			if (starter) {
				starter->ResetUser(rider.get());
			} else {
				rider->Reset(start, heading, heading * options.StartSpeed);
			}
			Riders.push_back(std::move(rider));
		}
	} catch (...) {
		// The destructor does not run when a constructor throws, so its cleanup is repeated here,
		// in the same order.
		Riders.clear();
		CloseModules();
		throw;
	}
}

Session::~Session()
{
	// Members are destroyed only after this body, so the riders are cleared by hand while the
	// modules are still open.
	Riders.clear();
	CloseModules();
}

Report Session::Ride()
{
	using Clock = std::chrono::steady_clock;
	Report report;
	report.Mountain = Settings.Mountain;
	report.RunName = RunName;
	report.Riders.resize(Riders.size());
	std::vector<InputScript::Player> players;
	for (size_t i = 0; i < Riders.size(); i++) {
		players.emplace_back(i < Settings.Scripts.size() ? Settings.Scripts[i] : std::vector<InputScript::Event>());
	}
	std::vector<vec3> previous(Riders.size()), starts(Riders.size());
	for (size_t i = 0; i < Riders.size(); i++) previous[i] = starts[i] = Riders[i]->GetLocation();

	UpdateState state;
	state.DeltaTicks = Settings.TickMs;
	state.DeltaT = float(Settings.TickMs) * 0.001f;
	size_t riding = Riders.size();
	// The clock holds the time at the end of the step. The limit is tested after a step, so 1000
	// ms with 16 ms ticks ends at 1008.
	for (int ticks = Settings.TickMs; riding > 0; ticks += Settings.TickMs) {
		state.Ticks = ticks;
		for (size_t i = 0; i < Riders.size(); i++) {
			RiderReport& r = report.Riders[i];
			if (r.Result != Outcome::Riding) continue;
			Snowboarder& rider = *Riders[i];
			// The one Inputs slot serves all riders, so it is filled right before this rider's own
			// update.
			players[i].Advance(ticks, &state.Inputs);
			const Clock::time_point begin = Clock::now();
			const double cpuBegin = ThreadCPUSeconds();
			rider.Update(state);
			r.RealSeconds += std::chrono::duration<double>(Clock::now() - begin).count();
			r.CPUSeconds += ThreadCPUSeconds() - cpuBegin;
			r.Ticks = ticks;

			const vec3 at = rider.GetLocation();
			r.Distance += (at - previous[i]).magnitude();
			previous[i] = at;
			r.TopSpeed = std::max(r.TopSpeed, rider.Velocity.magnitude());
			// The order decides which outcome wins: NaN would otherwise be reported as leaving the
			// world.
			if (at.checknan() || rider.Velocity.checknan()) {
				r.Result = Outcome::NotFinite;
			} else if (!InsideWorld(at)) {
				r.Result = Outcome::LeftTheWorld;
			} else if (rider.Crashed && Settings.StopOnCrash) {
				r.Result = Outcome::Crashed;
			} else {
				if (rider.Crashed && !r.CrashTicks) r.CrashTicks = ticks;
				// Counts an unbroken stretch: one faster tick sets it back to 0. At 16 ms a rider
				// must be slow for 125 ticks in a row.
				r.SlowTicks = rider.Velocity.magnitude() < STOP_SPEED ? r.SlowTicks + Settings.TickMs : 0;
				if (r.SlowTicks >= STOP_TICKS) r.Result = Outcome::Stopped;
				// Runs after the rest test, so a rider coming to rest inside a finish counts as
				// finished; a crashed one cannot finish.
				for (const vec3& finish : Finishes) {
					if (rider.Crashed) break;
					if ((at - finish).sqrmag() < FinishLine::TRIGGER_RADIUS * FinishLine::TRIGGER_RADIUS) {
						r.Result = Outcome::Finished;
					}
				}
				if (r.Result == Outcome::Riding && ticks >= Settings.MaxTicks) r.Result = Outcome::TimeOut;
			}
			// Reached once per rider, as later passes skip it; hash, place and drop are those of
			// the deciding tick.
			if (r.Result != Outcome::Riding) {
				riding--;
				r.Hash = StateHash(rider);
				r.Final = at;
				r.Drop = starts[i].y - at.y;
			}
		}
	}
	return report;
}

} // namespace RideSession
