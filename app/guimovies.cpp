/*
 * Owns the one GUI instance, plays and caches its movies, and draws the developer's figures over
 * each view. OpenGUI creates the instance and gives the overlay a set of functions through which
 * it reaches the GUI, the inputs and the clock; CloseGUI releases whatever depends on the instance
 * before the instance itself. Movies are loaded with the input sampler paused, and a cached one is
 * shared by the players made from it. Other code draws with the GUI between GUIBegin and GUIEnd,
 * which must come in pairs.
 */
#include "app/guimovies.h"

#include "app/framestats.h"
#include "app/gameloop.h"
#include "app/input.h"
#include "core/config.h"
#include "core/console.h"
#include "core/error.h"
#include "core/multiplayer.h"
#include "core/timer.h"
#include "math/view.h"
#include "objects/model.h"
#include "render/glmatrix.h"
#include "render/overlay.h"
#include "render/overlayhost.h"
#include "render/render.h"
#include "render/text.h"
#include "terrain/surface.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmeshrender.h"
#include "zododiv/gg_file.h"
#include "zododiv/zododiv.h"

#include <GL/gl.h>

#include <cstdio>
#include <forward_list>
#include <string>

namespace GameLoop {

namespace {

const char GUI_PATH[] = "gui/";
// The short-movie loop draws at most one frame in this many milliseconds (about 77
// frames per second).
constexpr int SHORT_MOVIE_FRAME_MS = 13;

// Copying this adds no reference: the one held is released by hand in CloseGUI.
struct CachedMovie {
	GG_Movie* Movie;
	std::string Name;
};

// Null before OpenGUI and after CloseGUI, so users have to check for it.
ZodoDIV* GUI = nullptr;
// Newest first; each holds one reference to its movie.
std::forward_list<CachedMovie> s_cachedMovies;

// The sampler thread stays paused for the life of the object, also when a load throws.
class InputsPaused {
public:
	InputsPaused() { PauseInputs(); }
	~InputsPaused() { UnpauseInputs(); }
	InputsPaused(const InputsPaused&) = delete;
	InputsPaused& operator=(const InputsPaused&) = delete;
};

// Releases a library object when the scope ends.
template <typename T> class Reference {
public:
	// Takes over a reference the caller already holds and adds none. Null is allowed and releases
	// nothing.
	explicit Reference(T* object) : Object(object) {}
	~Reference()
	{
		if (Object) Object->unRef();
	}
	Reference(const Reference&) = delete;
	Reference& operator=(const Reference&) = delete;
	T* get() const { return Object; }

private:
	T* Object;
};

// The pointer returned is borrowed: the reference stays with the list, so the caller must not
// release it. Names are compared exactly, upper and lower case included.
GG_Movie* FindCached(const char* name)
{
	for (const CachedMovie& cached : s_cachedMovies) {
		if (cached.Name == name) return cached.Movie;
	}
	return nullptr;
}

// A new reference to the movie loaded now.
GG_Movie* LoadOrThrow(const char* name)
{
	GG_Movie* movie = nullptr;
	// The library returns 0 for success. A missing GUI is reported like a file that fails to load.
	if (!GUI || GUI->loadMovie(name, &movie) != 0) throw Error::Format("Can't load movie file '%s'.", name);
	return movie;
}

GG_Player* CreatePlayerOrThrow(GG_Movie* movie, const char* name)
{
	GG_Player* player = nullptr;
	if (GUI && GUI->createPlayer(movie, &player) == 0) return player;
	// The name serves the message only; a caller that has just the movie passes null.
	if (name) throw Error::Format("Couldn't create movie player from '%s'.", name);
	throw Error("Couldn't create movie player.");
}

void WindowBegin()
{
	Render::DisableZBuffer();
	Render::CommitRenderState();
	glDepthMask(GL_TRUE);
	// Undone by PopBoth, the End of the window's display, once the movie is over.
	GLMatrix::PushIdentities();
}

void WindowBeginFrame()
{
	glViewport(0, 0, Render::GetWindowWidth(), Render::GetWindowHeight());
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

const ShortMovieDisplay WINDOW_DISPLAY = {WindowBegin, WindowBeginFrame, Render::ShowFrame, Timer::Sleep, GLMatrix::PopBoth};
const ShortMovieDisplay* Display = &WINDOW_DISPLAY;

void DrawFrameGraph(const FrameTime* queue)
{
	// All the bars go into one batch of quads, four corners each, in the GUI's own coordinates.
	GUIBegin();
	glColor3f(1, 0.25f, 0.25f);
	glBegin(GL_QUADS);
	for (int l = 0; l < FRAME_TIME_SAMPLES; l++) {
		const GUIDiagnostics::GraphBar bar = GUIDiagnostics::FrameGraphBar(l, queue[l].FrameMs);
		glVertex2f(bar.X0, bar.Y0);
		glVertex2f(bar.X1, bar.Y0);
		glVertex2f(bar.X1, bar.Y1);
		glVertex2f(bar.X0, bar.Y1);
	}
	glEnd();
	GUIEnd();
}

} // namespace

void OpenGUI(int width, int height)
{
	// Makes a second call possible, as for a window of another size: the old instance goes first,
	// with its movies and its font.
	CloseGUI();
	const GG_Rect screen = {0, 0, width, height};
	const GG_Callbacks callbacks = {nullptr, nullptr};
	if (ZodoDIVCreate(&screen, &callbacks, 0, &GUI) != 0) {
		GUI = nullptr;
		throw Error::Format("Can't open the GUI for a %d x %d window.", width, height);
	}
	GG_File::setCurrentPath(GUI_PATH);
	OverlayHost host;
	// The overlay gets the function and not the pointer, so it finds the current instance even
	// after the GUI has been closed and opened again.
	host.GUI = &GUIInstance;
	host.GUIBegin = &GUIBegin;
	host.GUIEnd = &GUIEnd;
	host.LoadMovie = &LoadMovie;
	host.PauseInputs = &PauseInputs;
	host.UnpauseInputs = &UnpauseInputs;
	host.CurrentPlayer = &MultiPlayer::CurrentPlayerIndex;
	host.CurrentTicks = &GetCurrentTicks;
	host.ClearMouseEvents = &Input::ClearMouseEvents;
	Overlay::SetHost(host);
}

void CloseGUI()
{
	// The cached movies and the font belong to this instance.
	while (!s_cachedMovies.empty()) {
		s_cachedMovies.front().Movie->unRef();
		s_cachedMovies.pop_front();
	}
	// Comes while GUI still points to the instance, so the font can be released before its owner
	// goes.
	Text::Close();
	if (GUI) GUI->unRef();
	GUI = nullptr;
}

ZodoDIV* GUIInstance()
{
	return GUI;
}

void GUIBegin()
{
	// GUIEnd takes back only these matrices; the depth buffer and texture settings made here stay
	// in force after it.
	GLMatrix::PushIdentities();
	Render::DisableZBuffer();
	Render::SetTexture(nullptr);
	Render::CommitRenderState();
}

void GUIEnd()
{
	GLMatrix::PopBoth();
}

GG_Player* LoadMovie(const char* name)
{
	InputsPaused paused;
	GG_Movie* cached = FindCached(name);
	// A movie loaded here is the player's alone once it has one.
	Reference<GG_Movie> loaded(cached ? nullptr : LoadOrThrow(name));
	// If this throws, the scope still releases a movie loaded just now and lets the sampler go on.
	// A cached movie keeps the list's reference either way.
	GG_Player* player = CreatePlayerOrThrow(cached ? cached : loaded.get(), name);
	player->setPlayMode(2);
	return player;
}

void CacheMovie(const char* name)
{
	// A second request for the same name does nothing, so there is one entry per name. Entries
	// stay until CloseGUI.
	if (FindCached(name)) return;
	InputsPaused paused;
	s_cachedMovies.push_front({LoadOrThrow(name), name});
}

// Returns only when the movie has run its length, with the input sampler paused for all of that
// time.
void PlayShortMovie(const char* name)
{
	InputsPaused paused;
	Reference<GG_Movie> movie(LoadOrThrow(name));
	PlayShortMovie(movie.get());
}

void PlayShortMovie(GG_Movie* movie)
{
	if (!movie) return;
	movie->setPlayMode(1);
	// The player is held by the scope, so it is released at the end and also if a later call
	// throws.
	Reference<GG_Player> player(CreatePlayerOrThrow(movie, nullptr));
	player.get()->setPlayMode(1);
	Display->Begin();
	// The duration is used up by the measured time, so a slow machine shows fewer frames but
	// doesn't play for longer.
	int remaining = player.get()->getDuration();
	int t0 = Timer::GetTicks();
	while (remaining > 0) {
		const int t = Timer::GetTicks();
		Display->BeginFrame();
		player.get()->play(t - t0);
		Display->ShowFrame();
		// The wait is worked out from the time since the last pass began: after 4 ms it sleeps for
		// 9, after 13 or more not at all. The first pass has hardly any time behind it and so
		// waits nearly the full 13.
		if (t - t0 < SHORT_MOVIE_FRAME_MS) Display->Sleep(static_cast<unsigned>(SHORT_MOVIE_FRAME_MS - (t - t0)));
		remaining -= t - t0;
		t0 = t;
	}
	Display->End();
}

void SetShortMovieDisplay(const ShortMovieDisplay* display)
{
	Display = display ? display : &WINDOW_DISPLAY;
}

void RenderDiagnostics(ViewState& view)
{
	const unsigned WHITE = 0xFFFFFFFF;
	// From the window's left edge, where the frame-time graph is too.
	float left = 0, right = 0;
	// The edge can lie left of the virtual screen's 0, and then x is negative.
	Overlay::GetVisibleEdges(&left, &right);
	const int x = static_cast<int>(left);
	if (Config::GetBool("ShowFrameRate")) {
		FrameTime queue[FRAME_TIME_SAMPLES];
		GetFrameTimes(queue);
		// The newest entry is the frame just drawn.
		const FrameStats::FrameRates rates = FrameStats::ComputeFrameRates(queue, FRAME_TIME_SAMPLES, GetCurrentTicks(),
			queue[FRAME_TIME_SAMPLES - 1].FrameMs);
		Text::DrawString(x + 5, 12, Text::FONT_FIXED, Text::ALIGN_LEFT, FrameStats::FormatFrameRates(rates).c_str(), WHITE);
		DrawFrameGraph(queue);
	}
	if (Config::GetBool("ShowRenderStats")) {
		const std::string text = GUIDiagnostics::FormatRenderStats(GUIDiagnostics::GatherRenderStats());
		Text::DrawMultiLineString(x + 5, 24, Text::FONT_FIXED, Text::ALIGN_LEFT, 640, text.c_str(), WHITE);
	}
	if (Config::GetBool("ShowViewerLocation") && GetViewer()) {
		// Both horizontal figures are shifted by 32768, so a viewpoint at x = -32768 is shown as
		// 0.0; the height is shown as it is.
		const float figures[3] = {view.Viewpoint.x + 32768, view.Viewpoint.y, view.Viewpoint.z + 32768};
		const int lineHeight = Text::GetFontHeight(Text::FONT_FIXED);
		for (int i = 0; i < 3; i++) {
			char text[32];
			Text::FormatNumber(text, sizeof text, figures[i], 4, 1);
			Text::DrawString(x + 20, 400 + i * lineHeight, Text::FONT_FIXED, Text::ALIGN_LEFT, text, 0xFF000000);
		}
	}

	// Everything queued for this view, then the console over all of it.
	Overlay::Render(MultiPlayer::CurrentPlayerIndex());
	Console::Render();

	// One picture per request: the name is cleared once it is written.
	const char* requested = Config::Get("SaveFramePPM");
	if (requested && requested[0]) {
		const std::string name = requested;
		if (!Render::WriteScreenshotFilePPM(name.c_str())) Console::Printf("Couldn't write frame picture '%s'\n", name.c_str());
		// Also cleared when the write failed, so the message comes once instead of at every view.
		Config::Set("SaveFramePPM", nullptr);
	}
}

} // namespace GameLoop

namespace GUIDiagnostics {

// Only collects the counters; turning them into text is kept apart in FormatRenderStats, which
// needs nothing but the figures it is given.
RenderStats GatherRenderStats()
{
	RenderStats stats;
	stats.ModelTexels = Model::GetTexelCount();
	stats.ModelTriangles = Model::GetRenderedTriangleCount();
	stats.TerrainTriangles = TerrainMesh::GetRenderedTriangleCount();
	stats.TerrainActiveNodes = TerrainMesh::GetNodesActiveCount();
	stats.TerrainTotalNodes = TerrainMesh::GetNodesTotalCount();
	stats.TerrainRefusedNodes = TerrainMesh::GetStatistics().NodesRefused;
	stats.DetailNudge = TerrainMesh::GetDetailNudge();
	stats.SurfaceTexels = Surface::GetTexelCount();
	stats.SurfaceActiveNodes = Surface::GetActiveNodeCount();
	stats.SurfaceNodesBuilt = Surface::GetNodesBuilt();
	stats.SurfaceThrash = Surface::GetThrashCount();
	return stats;
}

std::string FormatRenderStats(const RenderStats& s)
{
	char text[400];
	std::snprintf(text, sizeof text,
		"Model:\n texels: %dK\n tris: %d\nTerrain:\n tris: %d\n active nodes: %d\n total nodes: %d\n"
		" refused nodes: %d\n nudge: %g\n"
		" cache:\n  texels: %dK\n  active nodes = %d\n  nodes built = %d\n  thrash ct = %d",
		static_cast<int>(s.ModelTexels / 1024), s.ModelTriangles, s.TerrainTriangles, s.TerrainActiveNodes,
		s.TerrainTotalNodes, s.TerrainRefusedNodes, static_cast<double>(s.DetailNudge), static_cast<int>(s.SurfaceTexels / 1024),
		s.SurfaceActiveNodes, s.SurfaceNodesBuilt, s.SurfaceThrash);
	return text;
}

// Bars are 1 / 320 wide and start at the left edge: index 0 spans -1 to -0.996875. The height
// follows the frame rate, so a taller bar is a faster frame: 20 ms reach about 0.958, and about
// 16.7 ms reach the top at 1. A time of 0 gives a bar of no height instead of a division by zero.
GraphBar FrameGraphBar(int index, int frameMs)
{
	const float base = 0.75000006f;
	const float x0 = static_cast<float>(index - 320) * 0.003125f;
	const float x1 = static_cast<float>(index - 319) * 0.003125f;
	return {x0, x1, base, frameMs != 0 ? base + 4.1666669f / static_cast<float>(frameMs) : base};
}

} // namespace GUIDiagnostics
