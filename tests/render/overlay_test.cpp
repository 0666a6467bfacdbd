// The overlay queue and movie slots without a window: chunk limits at the records' real
// sizes, drawing order, the renderer table, movie order, release, bumping and each
// player's own movie time.

#include "core/scripthost.h"
#include "render/imageoverlay.h"
#include "render/overlay.h"
#include "render/text.h"
#include "support/overlayfixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Overlay::CHUNK_BUFFER_BYTES;

// What the recording renderers saw, in drawing order.
std::vector<std::string> Seen;

// Reads the chunk back as the record that ImageOverlay queued, which is valid only because the
// renderer is registered for CHUNK_IMAGE. The texture is recorded as a number and never followed,
// so tests may pass a made-up pointer.
void RecordImage(Overlay::Chunk* chunk)
{
	const auto* image = reinterpret_cast<const ImageOverlay::ImageChunk*>(chunk);
	Seen.push_back("image " + std::to_string(image->X) + "," + std::to_string(image->Y) + " " +
		std::to_string(image->Width) + "x" + std::to_string(image->Height) + " uv " + std::to_string(image->U) + "," +
		std::to_string(image->V) + " scale " + std::to_string(image->Scale) + " tex " +
		std::to_string(reinterpret_cast<uintptr_t>(image->Texture)) + " colour " + std::to_string(image->Colour));
}

// The characters are not a field of the record; ChunkText finds them from it, so a wrong chunk
// size or alignment would show up in the recorded string.
void RecordText(Overlay::Chunk* chunk)
{
	const auto* text = reinterpret_cast<const Text::TextChunk*>(chunk);
	Seen.push_back("text " + std::to_string(text->X) + "," + std::to_string(text->Y) + " box " +
		std::to_string(text->BoxWidth) + " font " + std::to_string(text->Font) + " align " + std::to_string(text->Align) +
		" colour " + std::to_string(text->Colour) + " '" + Text::ChunkText(text) + "'");
}

// Queue tests with recording renderers in place of the real ones. Seen is a global that outlives a
// test, so it is emptied here. Registering a type twice throws, so these two calls rely on a table
// that is empty when the constructor runs.
class OverlayQueue : public OverlayTest {
protected:
	OverlayQueue()
	{
		Seen.clear();
		Overlay::RegisterChunkRenderer(Overlay::CHUNK_IMAGE, &RecordImage);
		Overlay::RegisterChunkRenderer(Overlay::CHUNK_TEXT, &RecordText);
	}
	// Queues image chunks until exactly `bytes` are used (a multiple of the alignment).
	static void Fill(int bytes)
	{
		ASSERT_EQ(bytes % Overlay::CHUNK_ALIGNMENT, 0);
		while (Overlay::GetUsedChunkBytes() < bytes) {
			// Chunks of up to 512 bytes, the last one cut to what is left. Because the total is a
			// multiple of the alignment, no rounding takes the sum past it.
			const int left = bytes - Overlay::GetUsedChunkBytes();
			ASSERT_NE(Overlay::NewChunk(std::min(left, 512), Overlay::CHUNK_IMAGE), nullptr);
		}
		ASSERT_EQ(Overlay::GetUsedChunkBytes(), bytes);
	}
};

constexpr int IMAGE_BYTES = static_cast<int>(sizeof(ImageOverlay::ImageChunk));
constexpr int TEXT_BYTES = static_cast<int>(sizeof(Text::TextChunk));

TEST_F(OverlayQueue, ChunksFitUpToTheLastByteOfTheBufferAtTheirRealSizes)
{
	// The image record holds a pointer: on a 64-bit build it is larger than seven ints
	// and a float, and must start aligned.
	static_assert(IMAGE_BYTES % alignof(ImageOverlay::ImageChunk) == 0);
	// Eight bytes of chunk header, seven ints, the texture pointer and the scale. With 8-byte
	// pointers that is at least 48, and aligning the pointer and the record's end brings it to 56.
	EXPECT_GE(IMAGE_BYTES, static_cast<int>(8 + 7 * 4 + sizeof(void*) + 4));

	// The expected result of some rows is computed from sizeof, since the record shrinks with a
	// smaller pointer. The last row starts with 8 bytes used so that used + size would overflow an
	// int if the two were simply added; the refusal has to come from a comparison that avoids
	// this.
	struct Case {
		const char* what;
		int usedBefore;
		int size;
		bool accepted;
	};
	const Case cases[] = {
		{"image into an empty buffer", 0, IMAGE_BYTES, true},
		{"image that ends on the last byte", CHUNK_BUFFER_BYTES - 56, IMAGE_BYTES, IMAGE_BYTES <= 56},
		{"image one alignment step too late", CHUNK_BUFFER_BYTES - 48, IMAGE_BYTES, IMAGE_BYTES <= 48},
		{"text of 7 characters into the last 40 bytes", CHUNK_BUFFER_BYTES - 40, TEXT_BYTES + 8, TEXT_BYTES + 8 <= 40},
		{"a whole buffer", 0, CHUNK_BUFFER_BYTES, true},
		{"a byte more than the buffer", 0, CHUNK_BUFFER_BYTES + 1, false},
		{"anything into a full buffer", CHUNK_BUFFER_BYTES, 8, false},
		{"smaller than a header", 0, 7, false},
		{"a negative size", 0, -8, false},
		{"a size near the top of int", 8, INT_MAX, false},
	};
	for (const Case& c : cases) {
		// Drawing empties the queue, so that each case fills the buffer from zero.
		Overlay::Render(0);
		Fill(c.usedBefore);
		Overlay::Chunk* chunk = Overlay::NewChunk(c.size, Overlay::CHUNK_TEXT);
		EXPECT_EQ(chunk != nullptr, c.accepted) << c.what;
		if (chunk) {
			EXPECT_EQ(reinterpret_cast<uintptr_t>(chunk) % Overlay::CHUNK_ALIGNMENT, 0u) << c.what;
			EXPECT_EQ(chunk->Size, c.size);
			EXPECT_EQ(chunk->Type, Overlay::CHUNK_TEXT);
			EXPECT_LE(Overlay::GetUsedChunkBytes(), CHUNK_BUFFER_BYTES);
		} else {
			// A refused chunk must leave the counter as it was, or later chunks that would fit are
			// lost.
			EXPECT_EQ(Overlay::GetUsedChunkBytes(), c.usedBefore) << c.what << ": a refused chunk used bytes";
		}
	}
}

TEST_F(OverlayQueue, ChunksAreDrawnInTheOrderQueuedWithTheirFieldsIntactThenForgotten)
{
	// Odd text lengths put the next chunk off a multiple of 8 unless chunks are aligned;
	// the sanitizer would stop a misaligned pointer read.
	Text::DrawString(10, 20, Text::FONT_SCORE, Text::ALIGN_CENTRE, "abc", 0xFF112233);
	// Only the value matters, as the recorder prints it: 0x1234560 is 19088736 in the expected
	// text.
	auto* texture = reinterpret_cast<Render::Texture*>(uintptr_t{0x1234560});
	ImageOverlay::Draw(1, 2, 3, 4, texture, 5, 6, 0x80FFFFFF, 0.5f);
	Text::DrawMultiLineString(30, 40, Text::FONT_FIXED, Text::ALIGN_RIGHT_TOO, 200, "a b c d", 0xFFFFFFFF);
	Overlay::NewChunk(64, static_cast<Overlay::ChunkType>(7)); // a type without a renderer is skipped
	Text::DrawString(0, 0, Text::FONT_MENUS, Text::ALIGN_LEFT, "", 0);

	Overlay::Render(0);
	// The colours are the same 32-bit values in decimal: 0xFF112233 is 4279312947 and 0x80FFFFFF
	// is 2164260863. The empty text is still queued and drawn, while the chunk of type 7 leaves no
	// trace and does not stop those behind it.
	EXPECT_EQ(Seen, (std::vector<std::string>{
		"text 10,20 box 0 font 2 align 1 colour 4279312947 'abc'",
		"image 1,2 3x4 uv 5,6 scale 0.500000 tex 19088736 colour 2164260863",
		"text 30,40 box 200 font 1 align 3 colour 4294967295 'a b c d'",
		"text 0,0 box 0 font 0 align 0 colour 0 ''",
	}));
	EXPECT_EQ(Screen.Calls, (std::vector<std::string>{"begin 1.000000 1.000000", "end"}));
	EXPECT_EQ(Overlay::GetUsedChunkBytes(), 0);

	Seen.clear();
	Overlay::Render(0);
	EXPECT_TRUE(Seen.empty()) << "chunks were drawn twice";
}

TEST_F(OverlayQueue, AFullBufferDropsTextsSilentlyAndAWrappedTextNeedsAWidth)
{
	const std::string line(100, 'x');
	int queued = 0;
	// A text takes its record, its 100 characters and the terminating zero. The loop ends when one
	// more would no longer fit, so the same text right after it must be dropped.
	while (Overlay::GetUsedChunkBytes() + TEXT_BYTES + 101 <= CHUNK_BUFFER_BYTES) {
		Text::DrawString(0, 0, Text::FONT_MENUS, Text::ALIGN_LEFT, line.c_str(), 0);
		++queued;
	}
	const int used = Overlay::GetUsedChunkBytes();
	Text::DrawString(0, 0, Text::FONT_MENUS, Text::ALIGN_LEFT, line.c_str(), 0);
	// Longer than the whole buffer, so it could not fit even into an empty one.
	Text::DrawString(0, 0, Text::FONT_MENUS, Text::ALIGN_LEFT, std::string(CHUNK_BUFFER_BYTES * 2, 'y').c_str(), 0);
	Text::DrawMultiLineString(0, 0, Text::FONT_MENUS, Text::ALIGN_LEFT, 0, "no width", 0);
	EXPECT_EQ(Overlay::GetUsedChunkBytes(), used);
	Overlay::Render(0);
	EXPECT_EQ(static_cast<int>(Seen.size()), queued);
}

// Types 0 and 1 are the known ones, so 2 and -1 lie just outside on either side. The repeated
// registration passes a different function, which shows that the type alone decides.
TEST_F(OverlayTest, TheRendererTableRefusesUnknownTypesAndASecondRenderer)
{
	struct Case {
		int type;
		const char* message;
	};
	Overlay::RegisterChunkRenderer(Overlay::CHUNK_TEXT, &RecordText);
	const Case cases[] = {
		{2, "Overlay::RegisterChunkRenderer() - illegal chunk type 2"},
		{-1, "Overlay::RegisterChunkRenderer() - illegal chunk type -1"},
		{1, "Overlay::RegisterChunkRenderer() - type 1 already registered."},
	};
	for (const Case& c : cases) {
		try {
			Overlay::RegisterChunkRenderer(static_cast<Overlay::ChunkType>(c.type), &RecordImage);
			ADD_FAILURE() << "type " << c.type << " was accepted";
		} catch (const Error& e) {
			EXPECT_STREQ(e.GetMessage(), c.message);
		}
	}
	// Opening again empties the table.
	Overlay::Open();
	EXPECT_NO_THROW(Overlay::RegisterChunkRenderer(Overlay::CHUNK_TEXT, &RecordText));
}

TEST_F(OverlayTest, TheVirtualScreenTakesTheGUIsAspectSoTextAndImagesAgree)
{
	FakeGUI gui;
	// The global points at a local of this test and is set back to null at the end, before the
	// local goes.
	GUI = &gui;
	struct Case {
		GG_Rect window;
		const char* begin;
		// The edges follow from the first number of begin: they lie 240 divided by it to either
		// side of the centre at 320. For 1920 x 1080 that number is 1080 / 1920 = 0.5625, so the
		// half width is 426.67 and the edges are -106.67 and 746.67. An empty window must not
		// divide by zero and gets 1 and 1.
		float left, right; // the window's edges in virtual units
	};
	const Case cases[] = {
		{{0, 0, 640, 480}, "begin 0.750000 1.000000", 0, 640},
		{{0, 0, 1920, 1080}, "begin 0.562500 1.000000", -320.0f / 3, 640 + 320.0f / 3},
		{{0, 0, 480, 640}, "begin 1.000000 0.750000", 80, 560},
		{{0, 0, 0, 0}, "begin 1.000000 1.000000", 80, 560},
	};
	for (const Case& c : cases) {
		gui.Screen = c.window;
		Screen.Calls.clear();
		Overlay::Render(0);
		EXPECT_EQ(Screen.Calls, (std::vector<std::string>{c.begin, "end"})) << c.window.x1 << " x " << c.window.y1;
		float left = 0, right = 0;
		Overlay::GetVisibleEdges(&left, &right);
		EXPECT_NEAR(left, c.left, 1e-3) << c.window.x1 << " x " << c.window.y1;
		EXPECT_NEAR(right, c.right, 1e-3) << c.window.x1 << " x " << c.window.y1;
	}
	gui.Screen = {0, 0, 480, 640};
	Screen.Calls.clear();
	// A fill outside Render sets up the virtual screen by itself, with the same scale as the queue
	// gets for this window.
	Overlay::FillRect(0, 0, 640, 146, 0x80000000);
	EXPECT_EQ(Screen.Calls, (std::vector<std::string>{"begin 1.000000 0.750000", "fill 0 0 640 146", "end"}));
	GUI = nullptr;
}

TEST_F(OverlayTest, MoviesAreDrawnInAscendingOrderKeyEqualKeysInTheOrderStarted)
{
	// With keys 0, -4, 7, -4 the two movies of key -4 come first, m1 before m3, then m0 and m2.
	// The row with INT_MIN and INT_MAX would come out wrong if keys were compared by subtraction,
	// which overflows.
	struct Case {
		std::vector<int> orders; // in the order started; movie i is named "m<i>"
		std::vector<std::string> drawn;
	};
	const Case cases[] = {
		{{5, 2}, {"m1", "m0"}},
		{{3, 3, 1}, {"m2", "m0", "m1"}},
		{{0, -4, 7, -4}, {"m1", "m3", "m0", "m2"}},
		{{INT_MIN, INT_MAX, 0}, {"m0", "m2", "m1"}},
	};
	for (const Case& c : cases) {
		// Clear releases the playing movies, so it has to run while the fake players in Movies
		// still exist.
		Overlay::Clear();
		Movies.clear();
		for (size_t i = 0; i < c.orders.size(); i++) Overlay::PlayMovie(("m" + std::to_string(i)).c_str(), c.orders[i], 2);
		Drawn.clear();
		Overlay::Render(0);
		EXPECT_EQ(Drawn, c.drawn);
		// The order holds from frame to frame.
		Drawn.clear();
		Overlay::Render(0);
		EXPECT_EQ(Drawn, c.drawn);
	}
	EXPECT_EQ(Pauses, 0) << "a load left the input sampler paused";
	EXPECT_EQ(GUIBegins, GUIEnds);
}

TEST_F(OverlayTest, ATOENDMovieIsReleasedAtTheDrawAfterItsEndAndItsIdForgotten)
{
	MovieDuration = 100;
	const int toEnd = Overlay::PlayMovie("toend", 0, 0);
	const int hang = Overlay::PlayMovie("hang", 0, 1);
	const int loop = Overlay::PlayMovie("loop", 0, 2);
	EXPECT_EQ(Overlay::GetMovie(toEnd), &Loaded("toend")->Movie);
	// The movie lasts 100, so two steps of 60 bring it to its end in the second draw. It is shown
	// there once more and released in the third, which still passes its 16 on, hence the recorded
	// 60, 60, 16.
	Step(60);
	Overlay::Render(0);
	Step(60);
	Overlay::Render(0); // reaches its end, still drawn
	EXPECT_NE(Overlay::GetMoviePlayer(toEnd), nullptr);
	Step(16);
	Overlay::Render(0); // found at its end: released
	EXPECT_EQ(Overlay::GetMoviePlayer(toEnd), nullptr);
	EXPECT_EQ(Overlay::GetMovie(toEnd), nullptr);
	EXPECT_EQ(Loaded("toend")->References, 0);
	EXPECT_EQ(Loaded("toend")->Plays, (std::vector<int>{60, 60, 16}));
	for (int id : {hang, loop}) EXPECT_NE(Overlay::GetMoviePlayer(id), nullptr) << "only TOEND movies end by themselves";

	Overlay::StopMovie(hang);
	// Stopping by an id that is gone, or that was never given out, must not touch the reference
	// count again: a second release would take it below zero.
	Overlay::StopMovie(hang);  // a second stop finds nothing
	Overlay::StopMovie(0);
	Overlay::StopMovie(9999);
	EXPECT_EQ(Loaded("hang")->References, 0);
	EXPECT_EQ(Loaded("loop")->References, 1);
	Overlay::Clear();
	EXPECT_EQ(Loaded("loop")->References, 0);
	EXPECT_EQ(Overlay::GetMoviePlayer(loop), nullptr);
}

TEST_F(OverlayTest, EachPlayersMoviesAdvanceByTheTimeSinceThatPlayersViewWasDrawn)
{
	MovieDuration = 100;
	// The current player when PlayMovie is called decides in whose view the movie is drawn and by
	// whose clock it advances.
	Player = 0;
	Overlay::PlayMovie("first", 0, 0);
	Player = 1;
	Overlay::PlayMovie("second", 0, 0);
	// Two steps of 20 pass before each pair of draws, so both views must see 40. A single shared
	// clock would give the second view nothing, and using only the last step would give 20. The
	// end at 100 is reached in the third draw and the release comes in the fourth.
	for (int frame = 0; frame < 4; frame++) {
		Step(20);
		Step(20);
		Overlay::Render(0);
		Overlay::Render(1);
	}
	EXPECT_EQ(Loaded("first")->Plays, (std::vector<int>{40, 40, 40, 40}));
	EXPECT_EQ(Loaded("second")->Plays, (std::vector<int>{40, 40, 40, 40})) << "the second view's movies stood still";
	// Both ended in their own views and were released there.
	EXPECT_EQ(Loaded("first")->References, 0);
	EXPECT_EQ(Loaded("second")->References, 0);
	Overlay::Render(7); // no such view: nothing
}

TEST_F(OverlayTest, TheTwentyFirstMovieBumpsTheFirstInDrawingOrderAndIdsAreNeverReused)
{
	std::vector<int> ids;
	// The keys fall from 30 as the ids rise, so the movie started last is the first to be drawn.
	// This tells bumping by drawing order from bumping the oldest movie, which would hit m0.
	for (int i = 0; i < Overlay::MOVIE_SLOTS; i++) ids.push_back(Overlay::PlayMovie(("m" + std::to_string(i)).c_str(), 30 - i, 2));
	for (size_t i = 1; i < ids.size(); i++) EXPECT_GT(ids[i], ids[i - 1]);

	// A movie that cannot be loaded bumps nothing.
	EXPECT_THROW(Overlay::PlayMovie("missing.ggm", 0, 2), Error);
	for (int id : ids) EXPECT_NE(Overlay::GetMoviePlayer(id), nullptr);

	const int extra = Overlay::PlayMovie("extra", 50, 2);
	EXPECT_GT(extra, ids.back());
	// m19 has the lowest key: it was drawn first and is the one bumped.
	EXPECT_EQ(Overlay::GetMoviePlayer(ids.back()), nullptr);
	EXPECT_EQ(Loaded("m19")->References, 0);
	EXPECT_NE(Overlay::GetMoviePlayer(extra), nullptr);
	EXPECT_STREQ(Console::GetLine(1), "PlayMovie(\"extra\") caused movie to be bumped.");
	EXPECT_EQ(Pauses, 0);
}

// Three ways to fail: a movie that loads but yields no player, a mode out of range, and a file
// that cannot be loaded. Besides the message, each must undo what was done before it, so that no
// reference is kept and the input sampler is not left paused.
TEST_F(OverlayTest, AMovieThatGivesNoPlayerOrABadPlayModeIsRefused)
{
	struct Case {
		const char* name;
		int mode;
		const char* message;
	};
	const Case cases[] = {
		{"null.ggm", 2, "Couldn't create movie player from 'null.ggm'."},
		{"m", 3, "Overlay::PlayMovie() - play mode 3 of 'm' is not 0, 1 or 2."},
		{"missing.ggm", 1, "Can't load movie file 'missing.ggm'."},
	};
	for (const Case& c : cases) {
		try {
			Overlay::PlayMovie(c.name, 0, c.mode);
			ADD_FAILURE() << c.name;
		} catch (const Error& e) {
			EXPECT_STREQ(e.GetMessage(), c.message);
		}
	}
	EXPECT_EQ(Pauses, 0);
	for (const FakePlayer& movie : Movies) EXPECT_EQ(movie.References, 0) << movie.Name << " was kept";
}

TEST_F(OverlayTest, ScriptsStartAndStopMoviesWithNumbersBeyondIntTakenAsTheMostNegative)
{
	ASSERT_TRUE(Script::RunString("id = overlay_play_movie('a.ggm', 3, 1)\n"
								  "far = overlay_play_movie('b.ggm', 1e12, 2)\n"
								  "low = overlay_play_movie('c.ggm', -1e12, 2)",
		"=test"));
	const int id = Config::GetInt("id");
	ASSERT_NE(Overlay::GetMoviePlayer(id), nullptr);
	EXPECT_EQ(Overlay::GetMoviePlayer(id)->getPlayMode(), 1);
	// The drawing order can be seen only in the slots, so they are searched for the ids that the
	// script stored in its globals.
	for (int i = 0; i < Overlay::MOVIE_SLOTS; i++) {
		const Overlay::MovieSlot& slot = Overlay::GetMovieSlots()[i];
		if (slot.ID == Config::GetInt("far") || slot.ID == Config::GetInt("low")) {
			// Both 1e12 and -1e12 end up here: a number too large for an int does not become
			// INT_MAX, so the movie "far" is drawn among the first and not last.
			EXPECT_EQ(slot.Order, INT_MIN);
		}
		if (slot.ID == id) {
			EXPECT_EQ(slot.Order, 3);
		}
	}
	ASSERT_TRUE(Script::RunString("overlay_stop_movie(id)", "=test"));
	EXPECT_EQ(Overlay::GetMoviePlayer(id), nullptr);
	// A bad call is a script error, not a crash.
	EXPECT_FALSE(Script::RunString("overlay_play_movie()", "=test"));
	// The Error that PlayMovie throws for a file it cannot load has to come back as a failed
	// script run, not pass through the script call as an exception.
	EXPECT_FALSE(Script::RunString("overlay_play_movie('missing.ggm', 0, 0)", "=test"));
}

} // namespace
