#pragma once

#include "core/updatestate.h"

class GG_Movie;
class GG_Player;

// Everything drawn flat over a view: a per-view queue of drawing requests (chunks) in
// one fixed buffer, drawn in the order queued by the renderer registered for their
// type, and up to MOVIE_SLOTS running GUI movies, each belonging to the local player
// that started it. Coordinates of requests are those of a virtual screen of 640 x 480
// units, (0, 0) top left and y down, mapped onto each view's viewport with the GUI's
// aspect (so text and images agree, and a wide window shows the 4:3 screen centred).
// Main thread only.
namespace Overlay {

constexpr int CHUNK_BUFFER_BYTES = 8000;
// Every chunk starts on a multiple of this, so records holding pointers are aligned.
constexpr int CHUNK_ALIGNMENT = 8;
constexpr int MOVIE_SLOTS = 20;
constexpr int MAX_PLAYERS = 4;
constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;

enum ChunkType : int { CHUNK_IMAGE = 0, CHUNK_TEXT = 1 };
constexpr int CHUNK_TYPE_COUNT = 2;

// The header of every chunk; the payload of its type follows it in the same block.
struct alignas(CHUNK_ALIGNMENT) Chunk {
	int Size; // bytes of the whole chunk, header included
	int Type; // a ChunkType
};
using ChunkRenderer = void (*)(Chunk*);

// Empties the queue and the renderer table and registers the script functions
// "overlay_play_movie" (name, order, play mode -> id) and "overlay_stop_movie" (id).
void Open();
// Empty the queue, release every movie and reset every player's pending time.
void Clear();
void Close();

// Throws Error for a type outside the table or one that has a renderer already.
void RegisterChunkRenderer(ChunkType type, ChunkRenderer renderer);
// A chunk of `size` bytes (header included, at least sizeof(Chunk)) with its header
// written, for the caller to fill; null when it does not fit in what is left of the
// buffer (the request is then dropped).
Chunk* NewChunk(int size, ChunkType type);
int GetUsedChunkBytes();

// Adds the step's milliseconds to every player's pending movie time.
void Update(const UpdateState& state);
// After view `player` is drawn: that player's movies advance by its pending time and
// are drawn in ascending order key (a TOEND movie found at its end is released), then
// the queued chunks are drawn over the viewport and the queue is emptied.
void Render(int player);

// Starts a movie for the current local player in play mode 0 TOEND, 1 HANG or 2 LOOP
// and returns its id (ids start at 1 and are never reused). Lower order keys are drawn
// first; equal keys in the order started. With every slot in use the first slot in
// drawing order is bumped (a console line says so). Throws Error when the movie cannot
// be loaded or played.
int PlayMovie(const char* name, int order, int playMode);
// Releases the movie; an id that no slot holds does nothing.
void StopMovie(int id);
// Null for an id that no slot holds.
GG_Player* GetMoviePlayer(int id);
GG_Movie* GetMovie(int id);

struct MovieSlot {
	GG_Player* Player = nullptr; // one reference held; null for a free slot
	int Order = 0;
	int ID = 0;
	int PlayerIndex = 0;
};
// The slots as they are now (the drawing order after the last Render).
const MovieSlot* GetMovieSlots();

// The virtual x of the window's left and right edges: 0 and 640 on a 4:3 window,
// beyond them on a wider one (for what belongs at the edges, such as the console).
void GetVisibleEdges(float* left, float* right);

// Draws at once, on the current viewport's virtual screen: a rectangle filled in the
// usual alpha blend, corners (x0, y0) and (x1, y1), colour 0xAARRGGBB.
void FillRect(int x0, int y0, int x1, int y1, unsigned colour);

// Where the overlay's GL work goes: the window in the game, a recorder in tests.
class Screen {
public:
	virtual ~Screen() = default;
	// The virtual screen over the viewport, its x scaled by aspectX and y by aspectY
	// about the centre; depth test, alpha test and lightmap blend off, alpha blending
	// on. End restores the matrices.
	virtual void Begin(float aspectX, float aspectY) = 0;
	virtual void End() = 0;
	// The usual alpha blend back on (the GUI library turns blending off after text).
	virtual void RestoreBlend() = 0;
	// Between Begin and End.
	virtual void Fill(int x0, int y0, int x1, int y1, unsigned colour) = 0;
};
// Null restores the window's.
void SetScreen(Screen* screen);
Screen& GetScreen();

} // namespace Overlay
