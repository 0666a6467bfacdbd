// velmora-flight: the terrain benchmark. Loads a terrain, flies a fixed loop over it
// for a fixed number of frames in a window of a fixed size, and prints the frame rate
// and the terrain's work per frame. Every machine renders the same frames.
#include "flightterrain.h"

#include "app/terrainflight.h"
#include "core/config.h"
#include "core/error.h"
#include "core/scripthost.h"
#include "render/render.h"
#include "render/weather.h"
#include "terrain/surface.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmeshrender.h"
#include "terrain/terrainmodel.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

const char* USAGE =
	"usage: velmora-flight [name=value ...]\n"
	"  Mountain=<file.vmt>           terrain of a mountain file, or\n"
	"  Heightfield=<file.vhf> Grids=<file.vgd>   standalone sections, or\n"
	"  Synthetic=1                   the synthetic mountain (the default)\n"
	"    SyntheticHalfSize=4096 SyntheticFinestLevel=3\n"
	"  Data=<dir>                    textures (default: the build's data directory)\n"
	"  FlightFrames=600 FlightWidth=1024 FlightHeight=768\n"
	"  FlightCameraX=0 FlightCameraZ=0 [FlightCameraY=] FlightCameraHeading=0 FlightCameraPitch=-10\n"
	"  FlightRadius=1500 FlightAltitude=120   a loop round the camera point (0: stand still;\n"
	"                                 a FlightCameraY below the ground becomes FlightAltitude above it)\n"
	"  FlightPath=<PerfTestPath.dat> a path file instead of the loop\n"
	"  Weather=<sunset.lua>          a weather script of the data directory, run after the load\n"
	"  Screenshot=<file.ppm>         the last frame\n"
	"  and any game setting (TerrainMeshSlider=6, TextureDetailSlider=6, NoTerrainTexture=1, ...)\n";

// Both bounds are inclusive and apply only to a value found in Config; the fallback is returned as
// it is. FlightFrames=0 falls below its low of 1 and throws.
int IntSetting(const char* name, int fallback, int low, int high)
{
	if (!Config::Get(name)) return fallback;
	const int value = Config::GetInt(name);
	if (value < low || value > high) throw Error::Format("%s=%d is outside %d .. %d", name, value, low, high);
	return value;
}

// Paths given on the command line are relative to where it was typed; the flight
// runs in the data directory.
std::string AbsolutePath(const char* setting)
{
	const char* value = Config::Get(setting);
	// Unset and empty settings both give an empty string, so a caller needs one test for "not
	// given".
	if (!value || !*value) return "";
	// Resolved against the current directory, so Run has to call this before its chdir; afterwards
	// a relative path would point into the data directory.
	return std::filesystem::absolute(value).string();
}

// Sums over the frames flown, divided by the frame count at the end.
struct Totals {
	double Triangles = 0, Nodes = 0, Tiles = 0;
};

int Run(int argc, char** argv)
{
	std::string commandLine;
	for (int i = 1; i < argc; i++) {
		const std::string arg = argv[i];
		if (arg == "--help" || arg == "-h") {
			std::fputs(USAGE, stdout);
			return 0;
		}
		// The arguments are joined into one line with single spaces: FlightFrames=60 and
		// FlightWidth=640 become "FlightFrames=60 FlightWidth=640".
		commandLine += (i > 1 ? " " : "") + arg;
	}
	Config::Open();
	Config::SetDefaults();
	Config::ProcessCommandLine(commandLine.c_str());

	// These range checks come before Render::Open, so a value they refuse ends the run before any
	// rendering is set up.
	FlightTerrain::Source source;
	source.Mountain = AbsolutePath("Mountain");
	source.Heightfield = AbsolutePath("Heightfield");
	source.Grids = AbsolutePath("Grids");
	source.SyntheticHalfSize = IntSetting("SyntheticHalfSize", 4096, 16, TerrainMesh::WORLD_HALF_SIZE);
	source.SyntheticFinestLevel = IntSetting("SyntheticFinestLevel", 3, 0, 10);
	// The range check alone would let 4100 through; its remainder of 4 is refused here.
	if (source.SyntheticHalfSize % 16) throw Error("SyntheticHalfSize must be a multiple of 16");
	const int frames = IntSetting("FlightFrames", 600, 1, 1000000);
	const int width = IntSetting("FlightWidth", 1024, 16, 8192);
	const int height = IntSetting("FlightHeight", 768, 16, 8192);
	const std::string screenshot = AbsolutePath("Screenshot");
	const std::string data = Config::Get("Data") ? AbsolutePath("Data") : VELMORA_DEFAULT_DATA_DIR;
	if (chdir(data.c_str()) != 0) throw Error::Format("Couldn't change to the data directory '%s'", data.c_str());

	Render::Open();
	Render::SetWindowFullscreen(false);
	Render::SetWindowWidth(width);
	Render::SetWindowHeight(height);
	Render::Open3D();
	TerrainModel::Open();
	TerrainMesh::Open();
	Surface::Open();
	Surface::ResetSurfaceShader();
	Weather::Open();

	const std::string terrain = FlightTerrain::Load(source);
	// The weather's sun lights the terrain: its script relights it when the sun moves.
	if (const char* weather = Config::Get("Weather"); weather && *weather) {
		// Unlike the other file settings, this name is passed on as typed and not made absolute,
		// because the script belongs to the data directory.
		if (!Script::RunFile(weather)) throw Error::Format("The weather script '%s' did not run", weather);
	}
	// Comes after the load, since a camera below the ground is lifted relative to the terrain.
	const TerrainFlight::Settings settings = TerrainFlight::ReadSettings();
	std::string warning;
	const Path path = TerrainFlight::MakePath(settings, &warning);
	if (!warning.empty()) std::fprintf(stderr, "velmora-flight: %s\n", warning.c_str());
	std::printf("%s\n", terrain.c_str());
	std::printf("%d frames at %d x %d, %u cores, path of %d points\n", frames, width, height,
		std::thread::hardware_concurrency(), path.GetPointCount());
	// Puts the header out before the long loop, even when stdout is a file or a pipe.
	std::fflush(stdout);

	Totals totals;
	// Loading and set-up are finished by now, so they do not count in the frame rate.
	const auto start = std::chrono::steady_clock::now();
	for (int frame = 0; frame < frames; frame++) {
		SDL_PumpEvents();
		// The pose follows the frame number, not the clock, so a slow machine draws the same
		// views. With 300 points and 600 frames, frame 150 gives t = 75, and the last frame stops
		// half a point short of 300.
		const float t = float(frame) * float(path.GetPointCount()) / float(frames);
		const TerrainFlight::FrameStats stats =
			TerrainFlight::RenderFrame(TerrainFlight::PoseOnPath(path, t), frame + 1, width, height);
		totals.Triangles += stats.Triangles;
		totals.Nodes += stats.NodesActive;
		totals.Tiles += stats.TilesBuilt;
		// The picture is taken before ShowFrame, as a buffer swap may leave the back buffer
		// undefined. A failed write only warns: the timing is still printed and the exit code
		// stays 0.
		if (frame == frames - 1 && !screenshot.empty() && !Render::WriteScreenshotFilePPM(screenshot.c_str())) {
			std::fprintf(stderr, "velmora-flight: couldn't write '%s'\n", screenshot.c_str());
		}
		Render::ShowFrame();
	}
	// GL calls may return before their work is done; waiting here makes the measured time cover
	// all the drawing.
	glFinish();
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

	// 600 frames in 12 seconds print as 50.0.
	std::printf("fps %.1f (%.2f s)\n", frames / seconds, seconds);
	std::printf("per frame: triangles %.0f, nodes %.0f, tiles built %.2f; %d nodes in the heap at the end\n",
		totals.Triangles / frames, totals.Nodes / frames, totals.Tiles / frames, TerrainMesh::GetNodesTotalCount());

	// Modules close in the reverse of their opening order, with Config, opened first, closed last.
	Weather::Close();
	Surface::Close();
	TerrainMesh::CloseRender();
	TerrainMesh::Close();
	TerrainModel::Close();
	Render::Close3D();
	Render::Close();
	Config::Close();
	return 0;
}

} // namespace

// An Error from any step of Run ends here as one line on stderr and exit code 1.
int main(int argc, char** argv)
{
	try {
		return Run(argc, argv);
	} catch (const Error& e) {
		std::fprintf(stderr, "velmora-flight: %s\n", e.GetMessage());
		return 1;
	}
}
