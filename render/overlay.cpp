/*
 * Keeps two kinds of overlay content: chunks queued in a fixed buffer for one drawing, and movies
 * that hold a slot until they end, are stopped, cleared or bumped. Update adds elapsed ticks to
 * the pending time of each player index; Render plays that index's movies for its time, then draws
 * the chunks on the current screen. Chunks belong to no player index, so the next Render with a
 * valid index draws and discards them all. Chunk renderers must be registered after Open, which
 * empties their table.
 */
#include "render/overlay.h"

#include "core/console.h"
#include "core/error.h"
#include "core/scripthost.h"
#include "render/overlayhost.h"
#include "zododiv/zododiv.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <new>

namespace Overlay {

// The window's GL side (render/overlaygl.cpp).
void WindowScreenBegin(float aspectX, float aspectY);
void WindowScreenEnd();
void WindowScreenRestoreBlend();
void WindowScreenFill(int x0, int y0, int x1, int y1, unsigned colour);

namespace {

// The play mode whose movies give up their slot once play returns 1; in other modes they stay.
constexpr int TOEND = 0;
// A player whose view is not drawn for this long does not need more: it keeps the
// pending time from overflowing.
constexpr int MAX_PENDING_TICKS = 3600 * 1000;

// Aligned because NewChunk constructs chunks in place at aligned offsets.
alignas(CHUNK_ALIGNMENT) unsigned char ChunkBuffer[CHUNK_BUFFER_BYTES];
int NextChunkByte = 0;
ChunkRenderer Renderers[CHUNK_TYPE_COUNT] = {};

MovieSlot Slots[MOVIE_SLOTS];
// Starts at 1, since FindSlot treats 0 and below as no movie.
int NextMovieID = 1;
int PendingTicks[MAX_PLAYERS] = {};

int AlignUp(int bytes)
{
	// With an alignment of 8, 20 becomes 27 / 8 * 8 = 24, while 24 stays 24.
	return (bytes + CHUNK_ALIGNMENT - 1) / CHUNK_ALIGNMENT * CHUNK_ALIGNMENT;
}

int CurrentPlayer()
{
	const OverlayHost& host = GetHost();
	const int player = host.CurrentPlayer ? host.CurrentPlayer() : 0;
	// The result indexes PendingTicks, so a value out of range falls back to 0.
	return player >= 0 && player < MAX_PLAYERS ? player : 0;
}

MovieSlot* FindSlot(int id)
{
	if (id <= 0) return nullptr;
	for (MovieSlot& slot : Slots) {
		if (slot.Player && slot.ID == id) return &slot;
	}
	return nullptr;
}

void Release(MovieSlot& slot)
{
	// The slot holds a reference to its player, given up before the reset loses the pointer.
	if (slot.Player) slot.Player->unRef();
	slot = MovieSlot();
}

// Players in ascending order key, equal keys keeping their order, free slots last.
void SortSlots()
{
	std::stable_sort(std::begin(Slots), std::end(Slots), [](const MovieSlot& a, const MovieSlot& b) {
		// Two free slots compare as equal, which keeps this a valid ordering for the sort.
		if (!a.Player || !b.Player) return a.Player && !b.Player;
		return a.Order < b.Order;
	});
}

// Per GUI unit, the part of the viewport the GUI library draws in: the shorter side
// spans -1 ... 1, so a wide screen keeps its units square.
void GUIAspect(float* x, float* y)
{
	*x = *y = 1;
	ZodoDIV* gui = GetHost().GUI ? GetHost().GUI() : nullptr;
	GG_Rect rect = {0, 0, 0, 0};
	if (!gui || gui->getScreenRect(&rect) != 0) return;
	const float width = static_cast<float>(rect.x1 - rect.x0), height = static_cast<float>(rect.y1 - rect.y0);
	if (width <= 0 || height <= 0) return;
	// A 1600 x 900 rectangle gives x = 0.5625 and y = 1.
	if (height < width) *x = height / width;
	else *y = width / height;
}

void PlayMovies(int player)
{
	const int ticks = PendingTicks[player];
	// Cleared even when there is nothing to play, so a movie started later is not advanced by time
	// that passed before it.
	PendingTicks[player] = 0;
	const bool any = std::any_of(std::begin(Slots), std::end(Slots),
		[player](const MovieSlot& slot) { return slot.Player && slot.PlayerIndex == player; });
	if (!any) return;
	GUIDrawing drawing;
	for (MovieSlot& slot : Slots) {
		if (!slot.Player || slot.PlayerIndex != player) continue;
		const int result = slot.Player->play(ticks);
		// Release empties the slot in place and moves no other, so the loop can go on.
		if (result == 1 && slot.Player->getPlayMode() == TOEND) Release(slot);
	}
}

void DrawChunks()
{
	for (int offset = 0; offset < NextChunkByte;) {
		Chunk* chunk = reinterpret_cast<Chunk*>(ChunkBuffer + offset);
		// Rounded as in NewChunk, so the walk lands on the next header. Chunks without a renderer
		// are stepped over.
		offset += AlignUp(chunk->Size);
		if (chunk->Type >= 0 && chunk->Type < CHUNK_TYPE_COUNT && Renderers[chunk->Type]) Renderers[chunk->Type](chunk);
	}
	NextChunkByte = 0;
}

// Script numbers become ints; anything outside the range of int becomes INT_MIN.
int ScriptInt(lua_State* L, int index)
{
	const lua_Number value = luaL_checknumber(L, index);
	// Written as a negated range test so that NaN, which fails both comparisons, also gives
	// INT_MIN; the cast below is then always in range. 2.9 becomes 2.
	if (!(value >= static_cast<lua_Number>(INT_MIN) && value <= static_cast<lua_Number>(INT_MAX))) return INT_MIN;
	return static_cast<int>(value);
}

int PlayMovie_lua(lua_State* L)
{
	const char* name = luaL_checkstring(L, 1);
	const int order = ScriptInt(L, 2);
	const int mode = ScriptInt(L, 3);
	lua_pushinteger(L, PlayMovie(name, order, mode));
	return 1;
}

int StopMovie_lua(lua_State* L)
{
	StopMovie(ScriptInt(L, 1));
	return 0;
}

class WindowScreen : public Screen {
public:
	void Begin(float aspectX, float aspectY) override { WindowScreenBegin(aspectX, aspectY); }
	void End() override { WindowScreenEnd(); }
	void RestoreBlend() override { WindowScreenRestoreBlend(); }
	void Fill(int x0, int y0, int x1, int y1, unsigned colour) override { WindowScreenFill(x0, y0, x1, y1, colour); }
};

WindowScreen TheWindow;
Screen* CurrentScreen = &TheWindow;

} // namespace

void Open()
{
	NextChunkByte = 0;
	// RegisterChunkRenderer throws for a type already taken, so reopening needs an empty table.
	std::fill(std::begin(Renderers), std::end(Renderers), nullptr);
	Script::Register("overlay_play_movie", &PlayMovie_lua);
	Script::Register("overlay_stop_movie", &StopMovie_lua);
}

void Clear()
{
	NextChunkByte = 0;
	for (MovieSlot& slot : Slots) Release(slot);
	std::fill(std::begin(PendingTicks), std::end(PendingTicks), 0);
}

void Close()
{
	Clear();
}

void RegisterChunkRenderer(ChunkType type, ChunkRenderer renderer)
{
	if (type < 0 || type >= CHUNK_TYPE_COUNT) {
		throw Error::Format("Overlay::RegisterChunkRenderer() - illegal chunk type %d", static_cast<int>(type));
	}
	if (Renderers[type]) {
		throw Error::Format("Overlay::RegisterChunkRenderer() - type %d already registered.", static_cast<int>(type));
	}
	Renderers[type] = renderer;
}

Chunk* NewChunk(int size, ChunkType type)
{
	// Compared with the space left rather than adding size to the offset, which could overflow.
	if (size < static_cast<int>(sizeof(Chunk)) || size > CHUNK_BUFFER_BYTES - NextChunkByte) return nullptr;
	Chunk* chunk = new (ChunkBuffer + NextChunkByte) Chunk{size, type};
	// Rounding up may pass the end of the buffer; the clamp keeps the space left from going
	// negative.
	NextChunkByte = std::min(AlignUp(NextChunkByte + size), CHUNK_BUFFER_BYTES);
	return chunk;
}

int GetUsedChunkBytes()
{
	return NextChunkByte;
}

void Update(const UpdateState& state)
{
	// Negative steps count as 0; 3599990 pending plus 20 stops at 3600000.
	for (int& pending : PendingTicks) pending = std::min(pending + std::max(state.DeltaTicks, 0), MAX_PENDING_TICKS);
}

void Render(int player)
{
	if (player < 0 || player >= MAX_PLAYERS) return;
	// Sorting makes movies play in ascending order key. It also moves them between slots, so hold
	// on to a movie's ID, not its slot's address.
	SortSlots();
	PlayMovies(player);

	float aspectX = 1, aspectY = 1;
	GUIAspect(&aspectX, &aspectY);
	Screen& screen = GetScreen();
	screen.Begin(aspectX, aspectY);
	DrawChunks();
	screen.End();
}

int PlayMovie(const char* name, int order, int playMode)
{
	if (!name) throw Error("Overlay::PlayMovie() - no movie name.");
	const OverlayHost& host = GetHost();
	GG_Player* player = nullptr;
	{
		// The block ends the pause right after loading, before an error below can be thrown.
		PausedInputs paused;
		player = host.LoadMovie ? host.LoadMovie(name) : nullptr;
	}
	if (!player) throw Error::Format("Couldn't create movie player from '%.200s'.", name);
	if (player->setPlayMode(playMode) != 0) {
		// No slot owns the player yet, so its reference must be dropped here.
		player->unRef();
		throw Error::Format("Overlay::PlayMovie() - play mode %d of '%.200s' is not 0, 1 or 2.", playMode, name);
	}

	// Loaded first, so a movie that fails to load bumps nothing.
	MovieSlot* slot = std::find_if(std::begin(Slots), std::end(Slots), [](const MovieSlot& s) { return !s.Player; });
	if (slot == std::end(Slots)) {
		SortSlots();
		// With every slot taken, the first after sorting has the lowest order key. The new movie's
		// own key is not compared: among 5, 2 and 9, the 2 goes even for a new movie of order 1.
		slot = &Slots[0];
		Console::Printf("PlayMovie(\"%.50s\") caused movie to be bumped.", name);
		Release(*slot);
	}
	slot->Player = player;
	slot->Order = order;
	slot->ID = NextMovieID++;
	slot->PlayerIndex = CurrentPlayer();
	return slot->ID;
}

void StopMovie(int id)
{
	if (MovieSlot* slot = FindSlot(id)) Release(*slot);
}

GG_Player* GetMoviePlayer(int id)
{
	const MovieSlot* slot = FindSlot(id);
	return slot ? slot->Player : nullptr;
}

GG_Movie* GetMovie(int id)
{
	GG_Player* player = GetMoviePlayer(id);
	return player ? player->getMovie() : nullptr;
}

const MovieSlot* GetMovieSlots()
{
	return Slots;
}

void GetVisibleEdges(float* left, float* right)
{
	// An aspectX of 0.75 gives 240 / 0.75 = 320 units either side of the centre.
	float aspectX = 1, aspectY = 1;
	GUIAspect(&aspectX, &aspectY);
	// 240 virtual units to the GUI unit, which spans 1 / aspectX of the half-width.
	const float half = (SCREEN_HEIGHT / 2) / aspectX;
	*left = SCREEN_WIDTH / 2 - half;
	*right = SCREEN_WIDTH / 2 + half;
}

void FillRect(int x0, int y0, int x1, int y1, unsigned colour)
{
	float aspectX = 1, aspectY = 1;
	GUIAspect(&aspectX, &aspectY);
	Screen& screen = GetScreen();
	// Drawn at once in its own Begin and End pair, not queued as a chunk.
	screen.Begin(aspectX, aspectY);
	screen.Fill(x0, y0, x1, y1, colour);
	screen.End();
}

void SetScreen(Screen* screen)
{
	// Null brings the window back. Only the pointer is kept, so a screen must outlive its time as
	// the current one.
	CurrentScreen = screen ? screen : &TheWindow;
}

Screen& GetScreen()
{
	return *CurrentScreen;
}

} // namespace Overlay
