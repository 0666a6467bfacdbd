// ZodoDIV movies: reading a 50-actor movie file, and one frame of it (script
// evaluation, transforms and drawing) with a renderer that draws nothing and, when a
// display is there (run under xvfb-run on a headless machine), through OpenGL.

#include "zododiv/gg_file.h"
#include "zododiv/gg_renderer.h"
#include "zododiv/zododiv.h"

#include <SDL.h>
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// Together these are the 50 actors of the benchmark names. Panel ids count from 100 and caption
// ids from 200, so more than 100 panels would run into the captions' ids.
constexpr int POLYGONS = 40;
constexpr int TEXTS = 10;

// Printable ASCII as quads of a 16 x 6 grid, without a bitmap.
std::string GridFontText()
{
	std::string text = "ZODODIVFONT 1.0\n";
	const float cell = 1.0f / 16;
	for (int code = 33; code <= 126; ++code) {
		// Cells go left to right, row by row: 'A' is 65, so 65 - 32 = 33 gives column 1, row 2 and
		// the corner u = 0.0625, v = 0.125.
		const float u = static_cast<float>((code - 32) % 16) * cell, v = static_cast<float>((code - 32) / 16) * cell;
		char line[200];
		std::snprintf(line, sizeof line, "%c %g %g %g %g %g %g %g %g %g %g %g\n", code, v + 0.8f * cell, u, 0.6f * cell, u,
			v, u, v + cell, u + 0.55f * cell, v + cell, u + 0.55f * cell, v);
		text += line;
	}
	// The loop starts at 33, so the space gets its own entry: no quad, and 0.6 / 16 = 0.0375, the
	// same width as the other characters.
	text += "SPACE 0 0 0.0375\n";
	return text;
}

// A menu-like scene: tinted panels drifting and turning, captions fading in, every
// node with shaped position keys.
std::string FiftyActorMovie()
{
	std::string text = "ZODODIVMOVIE 1.0\n";
	// snprintf cuts off an entry that does not fit, END line included, so a longer format needs a
	// larger block.
	char block[400];
	for (int i = 0; i < POLYGONS; ++i) {
		std::snprintf(block, sizeof block,
			"POLYGON PANEL%d ID= %d\n  V -0.1 -0.05 1 0.2 0.4 0.8\n  V 0.1 -0.05 1 0.2 0.4 0.8\n"
			"  V 0.1 0.05 0.8 0.9 0.9 1\n  V -0.1 0.05 0.8 0.9 0.9 1\nEND\n",
			i, 100 + i);
		text += block;
	}
	for (int i = 0; i < TEXTS; ++i) {
		std::snprintf(block, sizeof block,
			"TEXTLINE CAPTION%d ID= %d\n  FONT \"grid.ggf\"\n  SIZE 0.06\n  ALIGN CENTER\n  TEXT \"Run %d: Glacier bowl\"\nEND\n",
			i, 200 + i, i + 1);
		text += block;
	}
	text += "SCRIPT\n";
	for (int i = 0; i < POLYGONS; ++i) {
		const float x = static_cast<float>(i % 8) * 0.3f - 1.05f, y = static_cast<float>(i / 8) * 0.3f - 0.6f;
		std::snprintf(block, sizeof block,
			"0 PANEL%d id= %d\n  0 SETPOS %g %g ^2\n  1000 SETPOS %g %g ^-2\n  2000 SETPOS %g %g\n"
			"  0 SETROT 0\n  2000 SETROT %d\n  0 SETCOLOR 0 1 1 1\n  400 SETCOLOR 1 1 1 1\n  2000 END\n",
			i, 100 + i, x, y, x + 0.05f, y + 0.05f, x, y, (i % 2 ? 15 : -15));
		text += block;
	}
	for (int i = 0; i < TEXTS; ++i) {
		// Key times count from the caption's own start, hence the shortened END: the last caption
		// starts at 450 and runs 1550, ending at 2000 with the movie.
		std::snprintf(block, sizeof block,
			"%d CAPTION%d\n  0 SETPOS 0 %g\n  0 SETCOLOR 0 1 1 1 ^2\n  300 SETCOLOR 1 1 1 1\n  0 SETSCALE 0.8 0.8 ^-2\n"
			"  300 SETSCALE 1 1\n  %d END\n",
			i * 50, i, 0.8f - static_cast<float>(i) * 0.15f, 2000 - i * 50);
		text += block;
	}
	text += "2000 END\n";
	return text;
}

class NullRenderer : public GG_Renderer {
public:
	unsigned int createTexture(int, int, const uint32_t*) override { return 1; }
	void deleteTexture(unsigned int) override {}
	void bindTexture(unsigned int) override {}
	void beginText(float, float, float, float) override {}
	void endText() override {}
	void beginPolygon() override {}
	// The sum uses every coordinate, so the compiler cannot drop the arithmetic that led to it and
	// the benchmark still measures it.
	void vertex(float u, float v, float x, float y) override { benchmark::DoNotOptimize(u + v + x + y); }
	void vertex(float x, float y) override { benchmark::DoNotOptimize(x + y); }
	void endPolygon() override {}
	void pushScale(float, float) override {}
	void popMatrix() override {}
	void pushTransform(float x, float y, float degrees, float sx, float sy) override
	{
		benchmark::DoNotOptimize(x + y + degrees + sx + sy);
	}
	void fillVertex(float x, float y, const GG_Colour& colour, float u, float v) override
	{
		benchmark::DoNotOptimize(x + y + colour.alpha + u + v);
	}
};

// The movie's font in a directory of its own, which is the library's current path
// for the life of the object.
class Scene {
public:
	// The movie names its font without a directory, so the file has to be written and the current
	// path switched before load() runs. The process id keeps runs side by side out of each other's
	// directory.
	Scene() : Directory(std::filesystem::temp_directory_path() / ("zododiv-movie-bench-" + std::to_string(getpid())))
	{
		std::filesystem::create_directories(Directory);
		std::ofstream(Directory / "grid.ggf") << GridFontText();
		GG_File::getCurrentPath(SavedPath, sizeof SavedPath);
		GG_File::setCurrentPath((Directory.string() + "/").c_str());
		const GG_Rect screen = {0, 0, 640, 480};
		ZodoDIVCreate(&screen, nullptr, 0, &Gui);
		Text = FiftyActorMovie();
	}
	~Scene()
	{
		Gui->unRef();
		GG_File::setCurrentPath(SavedPath);
		// With an error code, remove_all reports a failed deletion here instead of throwing
		// filesystem_error out of a destructor, which would end the program.
		std::error_code ignored;
		std::filesystem::remove_all(Directory, ignored);
	}

	// The caller owns the reference returned and has to unRef() it. What loadMovie() returns is
	// not looked at; a movie still null is the sign of failure.
	GG_Movie* load() const
	{
		GG_File* file = new GG_FileRAM(Text.data(), Text.size());
		GG_Movie* movie = nullptr;
		Gui->loadMovie(file, &movie);
		file->close();
		return movie;
	}

	std::filesystem::path Directory;
	char SavedPath[GG_File::MAX_PATH_LENGTH + 1];
	ZodoDIV* Gui = nullptr;
	std::string Text;
};

void BM_ZodoDIV_LoadMovie50Actors(benchmark::State& state)
{
	NullRenderer renderer;
	GG_Renderer* previous = GG_SetRenderer(&renderer);
	Scene scene;
	for (auto _ : state) {
		GG_Movie* movie = scene.load();
		if (!movie) {
			state.SkipWithError("the movie did not load (see zododiv.log)");
			// SkipWithError() only marks the run as failed; the loop has to be left by hand.
			break;
		}
		movie->unRef();
	}
	state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(scene.Text.size()));
	GG_SetRenderer(previous);
}
BENCHMARK(BM_ZodoDIV_LoadMovie50Actors)->Unit(benchmark::kMicrosecond);

// One frame of a looping player: every node evaluated, transformed and drawn.
void PlayFrames(benchmark::State& state, bool gl)
{
	Scene scene;
	GG_Movie* movie = scene.load();
	GG_Player* player = nullptr;
	if (!movie || scene.Gui->createPlayer(movie, &player) != 0) {
		state.SkipWithError("the movie did not load (see zododiv.log)");
		if (movie) movie->unRef();
		return;
	}
	movie->unRef();
	player->setPlayMode(2);
	player->setTime(700);  // everything on screen
	for (auto _ : state) {
		if (gl) glClear(GL_COLOR_BUFFER_BIT);
		player->play(16);
		// GL may only have queued the commands; waiting for them puts the drawing itself into the
		// measured time.
		if (gl) glFinish();
	}
	state.SetItemsProcessed(state.iterations() * (POLYGONS + TEXTS));
	player->unRef();
}

void BM_ZodoDIV_MovieFrame50Actors(benchmark::State& state)
{
	NullRenderer renderer;
	GG_Renderer* previous = GG_SetRenderer(&renderer);
	PlayFrames(state, false);
	// PlayFrames() returns here after a failed load too, so the local renderer is replaced before
	// it goes out of scope.
	GG_SetRenderer(previous);
}
BENCHMARK(BM_ZodoDIV_MovieFrame50Actors)->Unit(benchmark::kMicrosecond);

// Context stays null when a step fails, which is how the benchmark learns that it cannot draw.
struct MovieWindow {
	SDL_Window* Window = nullptr;
	SDL_GLContext Context = nullptr;

	MovieWindow()
	{
		if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
		Window = SDL_CreateWindow("zododiv movie bench", 0, 0, 640, 480, SDL_WINDOW_OPENGL);
		if (Window) Context = SDL_GL_CreateContext(Window);
		if (!Context) return;
		SDL_GL_SetSwapInterval(0);
		glViewport(0, 0, 640, 480);
		glDisable(GL_DEPTH_TEST);
	}
	~MovieWindow()
	{
		// Another benchmark's window may have shut SDL down already, taking this one along.
		if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
		if (Context) SDL_GL_DeleteContext(Context);
		if (Window) SDL_DestroyWindow(Window);
	}
};

void BM_ZodoDIV_MovieFrame50ActorsGL(benchmark::State& state)
{
	// Static, because the library may call this function several times while it settles on an
	// iteration count; the window is made on the first call and kept until the program ends.
	static MovieWindow window;
	if (!window.Context) {
		state.SkipWithError("no GL context (no display); see BM_ZodoDIV_MovieFrame50Actors");
		return;
	}
	// Another benchmark's window may have made its own context current since, and GL calls go to
	// whichever is current.
	SDL_GL_MakeCurrent(window.Window, window.Context);
	PlayFrames(state, true);
}
BENCHMARK(BM_ZodoDIV_MovieFrame50ActorsGL)->Unit(benchmark::kMicrosecond);

} // namespace
