#pragma once

// The game loop's GUI services: the GUI library instance for the window, the bracket
// of flat 2-D GUI drawing, the loading, caching and playing of GUI movies (".ggm"
// files under "gui/"), and the developer displays drawn after each view.

#include <string>

class GG_Movie;
class GG_Player;
class ZodoDIV;
struct ViewState;

namespace GameLoop {

// Creates the GUI library instance for the window rectangle (0, 0, width, height),
// sets its file path to "gui/" and hands these GUI services to the overlay, text and
// UI modules; an instance open before is closed first. Throws Error when the library
// refuses the rectangle.
void OpenGUI(int width, int height);
// Releases the cached movies, the text fonts and the instance.
void CloseGUI();
// The instance, null when none is open. (GameLoop::GetGUI answers with this.)
ZodoDIV* GUIInstance();

// Pushes the projection and model-view matrices with the identity in both (the GUI's
// -1 ... 1 square) and switches the depth test and texturing off through the render
// state. GUIEnd pops both.
void GUIBegin();
void GUIEnd();

// A new player of the movie (cached or loaded now) in play mode 2 (LOOP); the caller
// releases it with unRef. Throws Error "Can't load movie file '<name>'.".
GG_Player* LoadMovie(const char* name);
// Loads the movie once and keeps it for every later LoadMovie of the same name.
void CacheMovie(const char* name);
// Plays a movie to its end in play mode 1 (HANG), blocking: no events are processed
// meanwhile. The name form loads it first (the same Error on failure).
void PlayShortMovie(const char* name);
void PlayShortMovie(GG_Movie* movie);

// The window side of PlayShortMovie, replaceable in tests.
struct ShortMovieDisplay {
	void (*Begin)();                // depth test off, depth writes on, identity matrices pushed
	void (*BeginFrame)();           // viewport over the whole window, colour and depth cleared
	void (*ShowFrame)();
	void (*Sleep)(unsigned ms);
	void (*End)();                  // the matrices popped
};
// Null restores the window's.
void SetShortMovieDisplay(const ShortMovieDisplay* display);

// What is drawn after each view: the developer displays the configuration asks for
// ("ShowFrameRate": rates and the frame-time graph, "ShowRenderStats",
// "ShowViewerLocation"), the view's overlay (its movies and everything queued for it),
// the console over all of it, then a requested "SaveFramePPM" picture.
void RenderDiagnostics(ViewState& view);

} // namespace GameLoop

// The developer displays' parts that are not drawing, for tests.
namespace GUIDiagnostics {

struct RenderStats {
	long long ModelTexels = 0;
	int ModelTriangles = 0;
	int TerrainTriangles = 0, TerrainActiveNodes = 0, TerrainTotalNodes = 0, TerrainRefusedNodes = 0;
	float DetailNudge = 0;
	long long SurfaceTexels = 0;
	int SurfaceActiveNodes = 0, SurfaceNodesBuilt = 0, SurfaceThrash = 0;
};
RenderStats GatherRenderStats();
std::string FormatRenderStats(const RenderStats& stats);

// One bar of the frame-time graph in the GUI's -1 ... 1 square: entry l (oldest
// first) from x0 to x1, from the base line up to the top; a 1/60 s frame reaches 1.
struct GraphBar {
	float X0, X1, Y0, Y1;
};
GraphBar FrameGraphBar(int index, int frameMs);

} // namespace GUIDiagnostics
