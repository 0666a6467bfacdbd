// Movie files: the actors and their blocks, include files, the writer's round trip and
// every way a damaged file is refused.

#include "zododiv/gg_act_movie.h"
#include "zododiv/gg_act_poly.h"
#include "zododiv/gg_act_sound.h"
#include "zododiv/gg_act_text.h"
#include "zododiv/gg_font.h"
#include "zododiv/gg_movie.h"

#include "movie_fixture.h"
#include "zododiv_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace movie_test;
using namespace zododiv_test;

namespace {

// Minimal font file with a glyph for the letter a. Both text actors in FULL name it in their FONT
// lines, so it has to be on disk before any of those movies is read.
const char FONT[] = "ZODODIVFONT 1.0\nDEFAULT 1 0 0.5\na 1 0 0.5 0 0 0.5 0 0.5 1\n";
// Just two of these lines define an ID. The reader has to skip the comment lines, stop TITLE_ID's
// value at 7 ahead of its trailing comment, pass over the declaration, and ignore BAD because x is
// not a number. The check for two application IDs below counts on exactly that.
const char IDS[] = "// application IDs\n#define BOX_ID 3\n#define TITLE_ID 7 // the title\nint unrelated;\n#define BAD x\n";
// The 800 on the last END becomes the duration of every MOVIE actor that loads this file without
// setting its own. CAPTION's ID 42 occurs nowhere in FULL, so a text set by that ID can only have
// reached the nested movie.
const char INNER[] = "ZODODIVMOVIE 1.0\nTEXTLINE CAPTION ID= 42\nEND\nSCRIPT\n0 CAPTION\nEND\n800 END\n";

// Every actor kind, include IDs, shaped events and nested children.
const char FULL[] =
	"ZODODIVMOVIE 1.0   \n"
	"// a comment line\n"
	"#include \"ids.h\"\n"
	"POLYGON Box ID= BOX_ID\n"
	"  BITMAP \"atlas.psd\"\n"
	"  V -50% -100%\n"
	"  V 0.5 0 0.25 0.75\n"
	"  V 0.5 0.5 2 -1 0.5 0.25\n"
	"  v 0 0.5 1 1 1 1 0.125 0.875\n"
	"  PLAYMODE LOOP\n"
	"  DURATION 1500\n"
	"END\n"
	"TEXTLINE Title ID= 7\n"
	"  FONT \"f.ggf\"\n"
	"  SIZE 0.2\n"
	"  spacing 0.01\n"
	"  align center\n"
	"  TEXT \"Hello // not a comment\"\n"
	"  TEXT \"\\nWorld\"\n"
	"END\n"
	"TEXTBOX Body\n"
	"  FONT \"f.ggf\"\n"
	"  RECT -1 0.5 1 -0.5\n"
	"  LEADING 0.3\n"
	"  TEXT \"a a a\"\n"
	"  ALIGN RIGHT\n"
	"END\n"
	"SOUND Ding\n"
	"  DURATION 50\n"
	"  FILENAME \"ding.wav\"\n"
	"END\n"
	"MOVIE Inner\n"
	"  FILENAME \"inner.ggm\"\n"
	"  PLAYMODE HANG\n"
	"END\n"
	"SCRIPT\n"
	"0 SETPOS 0 0 ^2\n"
	"1000 SETPOS 1 0\n"
	"0 BOX id= 5\n"
	"  0 SETROT 0 ^-3\n"
	"  500 SETROT 90\n"
	"  0 SETCOLOR 1 0.5 0.5 0.5\n"
	"END\n"
	"200 TITLE\n"
	"  0 SETPLAYMODE LOOP\n"
	"  BODY\n"
	"  END\n"
	"END\n"
	"DING\n"
	"END\n"
	"INNER ID= TITLE_ID\n"
	"  100 HIDE 1\n"
	"END\n"
	"2000 END\n";

// Movie texts name their bitmap, font, include and nested movie by bare file name. The constructor
// therefore writes those files first, and each test starts from the same set and adds its own.
class Movies : public MovieFixture {
protected:
	Movies()
	{
		Dir.write("atlas.psd", AtlasBytes());
		Dir.write("f.ggf", FONT);
		Dir.write("ids.h", IDS);
		Dir.write("inner.ggm", INNER);
	}

	// Loads by file name where read() takes the movie's text, so the loader's messages carry a
	// name the tests can check. The pointer starts as null and must still be null after a failed
	// load. On success the caller owns a reference and has to unRef it.
	GG_Movie_impl* load(const char* name, int* result)
	{
		GG_Movie* movie = nullptr;
		*result = Gui->loadMovie(name, &movie);
		return static_cast<GG_Movie_impl*>(movie);
	}
};

// Looks an actor up and checks its concrete type in one step. EXPECT is used because the ASSERT
// macros return without a value and cannot stand in a function that returns one. A wrong type is
// recorded as a failure and gives null.
template <typename T> const T* As(const GG_Movie_impl* movie, const char* name)
{
	const T* actor = dynamic_cast<const T*>(movie->getActor(name));
	EXPECT_NE(actor, nullptr) << name;
	return actor;
}

TEST_F(Movies, EveryActorKindTakesItsBlock)
{
	// Has to exist before the read, since it only sees what is logged from here on.
	LogSince log;
	GG_Movie_impl* movie = read(FULL);
	ASSERT_NE(movie, nullptr) << log.text();
	EXPECT_TRUE(log.contains("Read APPID: 'TITLE_ID' = 7\n"));
	EXPECT_TRUE(log.contains("--- GG_Movie stats ---\nDuration: 2000 ms.\nActors:\nBOX (duration=1500)\nTITLE"));
	ASSERT_EQ(movie->getActors().size(), 5u);
	EXPECT_EQ(movie->getDuration(), 2000);
	EXPECT_EQ(movie->getAppIDs().size(), 2u);

	// Names are kept in upper case: the file says Box, the lookup and the statistics above say
	// BOX. This is also why the script can refer to BOX and TITLE.
	const GG_Act_Poly* box = As<GG_Act_Poly>(movie, "BOX");
	EXPECT_EQ(box->getAppID(), 3);
	EXPECT_TRUE(box->isTextured());
	EXPECT_EQ(box->getPlayMode(), GG_Actor::LOOP);
	EXPECT_EQ(box->getDuration(), 1500);
	ASSERT_EQ(box->getVertices().size(), 4u);
	struct Expected {
		float x, y, alpha, red, green, blue, u, v;
	};
	// The third vertex in FULL gives 2 -1 0.5 0.25 after its position: alpha 2 is cut to 1 and red
	// -1 to 0, while green and blue pass unchanged. Having no texture numbers, it takes (0.5,
	// -0.5) from its position. The fourth gives all eight numbers, the colour before the texture
	// coordinates, and its lower case v is accepted as well.
	const Expected vertices[] = {
		{-2.0f / 3, -1, 1, 1, 1, 1, -2.0f / 3, 1},  // percentages of (4/3, 1); texture (x, -y)
		{0.5f, 0, 1, 1, 1, 1, 0.25f, 0.75f},        // two numbers: texture coordinates
		{0.5f, 0.5f, 1, 0, 0.5f, 0.25f, 0.5f, -0.5f}, // four: a colour, clamped
		{0, 0.5f, 1, 1, 1, 1, 0.125f, 0.875f},
	};
	for (size_t i = 0; i < 4; ++i) {
		const GG_Act_Poly::Vertex& v = box->getVertices()[i];
		const Expected& e = vertices[i];
		EXPECT_NEAR(v.x, e.x, 1e-6) << i;
		EXPECT_NEAR(v.y, e.y, 1e-6) << i;
		// Colours can be compared exactly because 0, 0.25, 0.5 and 1 have exact float values.
		// Positions such as -2/3 come out of a division and need a tolerance.
		EXPECT_EQ(v.alpha, e.alpha) << i;
		EXPECT_EQ(v.red, e.red) << i;
		EXPECT_EQ(v.green, e.green) << i;
		EXPECT_EQ(v.blue, e.blue) << i;
		EXPECT_NEAR(v.u, e.u, 1e-6) << i;
		EXPECT_NEAR(v.v, e.v, 1e-6) << i;
	}
	// Ordered as lowest x, lowest y, highest x, highest y over the four vertices: x runs from -2/3
	// to 0.5 and y from -1 to 0.5.
	const float* bounds = box->getBounds();
	EXPECT_NEAR(bounds[0], -2.0f / 3, 1e-6);
	EXPECT_EQ(bounds[1], -1);
	EXPECT_EQ(bounds[2], 0.5f);
	EXPECT_EQ(bounds[3], 0.5f);

	const GG_Act_TextLine* title = As<GG_Act_TextLine>(movie, "TITLE");
	EXPECT_EQ(title->getAppID(), 7);
	EXPECT_NE(title->getFont(), nullptr);
	EXPECT_FLOAT_EQ(title->getStyle().size, 0.2f);
	// The file writes spacing and align center in lower case. Text actors take their own keywords
	// in either case, unlike PLAYMODE, which DamagedMoviesAreRefusedWithTheirFileAndLine shows
	// must match exactly.
	EXPECT_FLOAT_EQ(title->getStyle().spacing, 0.01f);
	EXPECT_EQ(title->getAlignment(), GG_Act_TextLine::CENTER);
	// Several TEXT lines join into one string with nothing put between them. The line break comes
	// from the backslash and n at the start of the second, and the slashes survive because they
	// stand inside quotes.
	EXPECT_STREQ(title->getText(), "Hello // not a comment\nWorld");
	// The block has no PLAYMODE line, so this is a text line's default. The sound below has none
	// either and defaults to TOEND.
	EXPECT_EQ(title->getPlayMode(), GG_Actor::HANG);

	const GG_Act_TextBox* body = As<GG_Act_TextBox>(movie, "BODY");
	EXPECT_NE(body->getFont(), nullptr);
	EXPECT_EQ(body->getBox().top, 0.5f);
	EXPECT_EQ(body->getBox().bottom, -0.5f);
	EXPECT_FLOAT_EQ(body->getLeading(), 0.3f);
	EXPECT_EQ(body->getAlignment(), GG_Act_TextLine::RIGHT);

	const GG_Act_Sound* ding = As<GG_Act_Sound>(movie, "DING");
	EXPECT_STREQ(ding->getFileName(), "ding.wav");
	EXPECT_EQ(ding->getDuration(), 0);  // FILENAME resets the DURATION before it
	EXPECT_EQ(ding->getPlayMode(), GG_Actor::TOEND);

	const GG_Actor_Movie* inner = As<GG_Actor_Movie>(movie, "INNER");
	EXPECT_TRUE(inner->isMovie());
	// The block sets no DURATION; the length is taken from the END time in inner.ggm.
	EXPECT_EQ(inner->getDuration(), 800);
	EXPECT_EQ(inner->getPlayMode(), GG_Actor::HANG);

	const GG_Script* script = movie->getScript();
	ASSERT_EQ(script->getChildren().size(), 4u);
	// The hit ID belongs to the script node and is separate from the actor's own application ID:
	// the same box answers to 5 here and to 3 above.
	EXPECT_EQ(script->getChildren()[0]->getHitID(), 5);
	EXPECT_EQ(script->getChildren()[1]->getStart(), 200);
	EXPECT_EQ(script->getChildren()[1]->getChildren().at(0)->getActor(), body);
	// DING's line has no start time, so it begins where the node before it ends: 200 + 0 = 200.
	EXPECT_EQ(script->getChildren()[2]->getStart(), 200);  // after TITLE's 0 ms
	// A node's ID may be an included name too, here TITLE_ID.
	EXPECT_EQ(script->getChildren()[3]->getHitID(), 7);
	// INNER's END has no time, so the node lasts as long as its movie, 800 ms, and not just up to
	// its last event at 100 ms.
	EXPECT_EQ(script->getChildren()[3]->getDuration(), 800);
	movie->unRef();
}

// Blank lines, comments and spaces around the version line are accepted, and so is a missing final
// newline. Its case and its number must match exactly. The version line alone is a complete movie.
TEST_F(Movies, HeaderLineMustBeTheVersionLine)
{
	struct Case {
		const char* text;
		int result;
	};
	const Case cases[] = {
		{"ZODODIVMOVIE 1.0   \n", 0},
		{"\n// leading comment\n  ZODODIVMOVIE 1.0\n", 0},
		{"ZODODIVMOVIE 1.0", 0},
		{"ZODODIVMOVIE 1.1\n", GG_ERR_SYNTAX},
		{"zododivmovie 1.0\n", GG_ERR_SYNTAX},
		{"ZODODIVFONT 1.0\n", GG_ERR_SYNTAX},
		{"", GG_ERR_SYNTAX},
	};
	for (const Case& c : cases) {
		LogSince log;
		// Starts at 1, which is neither success nor one of the negative error codes, so a loader
		// that never stored a result would fail the check.
		int result = 1;
		GG_Movie_impl* movie = read(c.text, &result);
		EXPECT_EQ(result, c.result) << c.text;
		EXPECT_EQ(movie != nullptr, c.result == 0);
		if (movie) movie->unRef();
		if (c.result != 0) {
			EXPECT_TRUE(log.contains("error: file missing version ID, not a proper .ggm file")) << c.text;
		}
	}
}

// An ID is either a number or a name looked up among the included defines, and a name that cannot
// be resolved fails the whole load. Without the field the ID stays 0, the value setActorText
// rejects as an argument.
TEST_F(Movies, ActorIDsComeFromTheHeaderLineAndTheIncludedNames)
{
	struct Case {
		const char* header;
		int result, id;
	};
	const Case cases[] = {
		{"TEXTLINE T ID= TITLE_ID", 0, 7},
		{"TEXTLINE T id= title_id", 0, 7},   // field and name ignore case
		{"TEXTLINE T ID= -12", 0, -12},
		{"TEXTLINE T ID=7", 0, 0},           // joined to its value it is not the field
		{"TEXTLINE T LABEL 7", 0, 0},
		{"TEXTLINE T ID= BAD", GG_ERR_SYNTAX, 0},  // "#define BAD x" defines nothing
		{"TEXTLINE T ID= UNDEFINED", GG_ERR_SYNTAX, 0},
	};
	for (const Case& c : cases) {
		LogSince log;
		int result = 1;
		GG_Movie_impl* movie = read(std::string("ZODODIVMOVIE 1.0\n#include \"ids.h\"\n") + c.header + "\nEND\n", &result);
		EXPECT_EQ(result, c.result) << c.header;
		if (movie) {
			EXPECT_EQ(movie->getActor("T")->getAppID(), c.id) << c.header;
			movie->unRef();
		} else {
			EXPECT_TRUE(log.contains("error: Undefined application ID name: '")) << log.text();
		}
	}
}

TEST_F(Movies, PercentagesAreOfTheShorterAxisExtent)
{
	struct Case {
		int width, height;
		float x, y;
	};
	// The shorter axis reaches 1 from the centre and the longer one reaches the aspect ratio. At
	// 1024 x 768, x extends to 4/3, so 50% is 2/3. At 768 x 1024, y extends to 4/3, so 100% is 4/3
	// and 50% of x is 0.5.
	const Case cases[] = {
		{1024, 768, 2.0f / 3, 1},
		{768, 1024, 0.5f, 4.0f / 3},
		{500, 500, 0.5f, 1},
	};
	for (const Case& c : cases) {
		const GG_Rect screen = {0, 0, c.width, c.height};
		ZodoDIV* gui = nullptr;
		// The extents follow from the screen rectangle given at creation, so each case needs a GUI
		// of its own and cannot use the fixture's.
		ASSERT_EQ(ZodoDIVCreate(&screen, nullptr, 0, &gui), 0);
		GG_File* file = RamFile("ZODODIVMOVIE 1.0\nPOLYGON P\nV 50% 100%\nEND\n");
		GG_Movie* movie = nullptr;
		ASSERT_EQ(gui->loadMovie(file, &movie), 0);
		// A file passed in open stays the caller's to close; loadMovie does not close it.
		file->close();
		const auto* poly = static_cast<const GG_Act_Poly*>(static_cast<GG_Movie_impl*>(movie)->getActor("P"));
		EXPECT_NEAR(poly->getVertices()[0].x, c.x, 1e-6) << c.width << " x " << c.height;
		EXPECT_NEAR(poly->getVertices()[0].y, c.y, 1e-6) << c.width << " x " << c.height;
		movie->unRef();
		gui->unRef();
	}
}

TEST_F(Movies, ActorTextsAreFoundByIDAlsoInsideNestedMovies)
{
	GG_Movie_impl* movie = read(FULL);
	ASSERT_NE(movie, nullptr);
	EXPECT_EQ(movie->setActorText(7, "Velmora"), 0);
	EXPECT_STREQ(movie->getActor("TITLE")->getText(), "Velmora");
	// No actor in FULL has ID 42, so the search has to go on into inner.ggm.
	EXPECT_EQ(movie->setActorText(42, "inside"), 0);
	const auto* inner = static_cast<const GG_Actor_Movie*>(movie->getActor("INNER"));
	EXPECT_STREQ(inner->getMovie()->getActor("CAPTION")->getText(), "inside");
	// An empty text counts as no text at all, as hasText shows.
	EXPECT_EQ(movie->setActorText(7, ""), 0);
	EXPECT_FALSE(movie->getActor("TITLE")->hasText());
	// 0 is what an actor without an ID carries, so it is refused as an argument, while an unused
	// number such as 99 is reported as not found.
	EXPECT_EQ(movie->setActorText(0, "x"), GG_ERR_INVALID_ARGUMENT);
	EXPECT_EQ(movie->setActorText(99, "x"), GG_ERR_ACTOR_NOT_FOUND);
	EXPECT_EQ(movie->setPlayMode(2), 0);
	EXPECT_EQ(movie->getPlayMode(), 2);
	EXPECT_EQ(movie->setPlayMode(3), GG_ERR_INVALID_ARGUMENT);
	movie->unRef();
}

// The parts of a movie a reader sees, as text, to compare two reads.
std::string Describe(const GG_Script& script, const std::string& indent)
{
	std::string text = indent + std::to_string(script.getStart()) + " " +
		(script.getActor() ? script.getActor()->getKeyWord() : "SCRIPT") + " hit " + std::to_string(script.getHitID()) +
		" for " + std::to_string(script.getDuration()) + "\n";
	// Goes track by track, so the order in which events of different kinds stood in the file does
	// not matter, only the order within one kind.
	for (int kind = 0; kind < GG_EVENT_KIND_COUNT; ++kind) {
		for (const auto& event : script.getTrack(kind)) {
			// Cleared first because some kinds fill fewer than four values, and the rest are
			// printed all the same.
			float data[4] = {};
			event->getData(data);
			unsigned int bits;
			// Kinds such as SETPLAYMODE store an int in this space. Read as a float, a small int
			// like 1 is about 1e-45 and prints as 0.00000, so two modes would look alike; the raw
			// bits tell them apart.
			std::memcpy(&bits, data, sizeof bits);
			char line[200];
			// An event without a shape prints as ^1.000, so having no power and having a power of
			// 1 compare as equal.
			std::snprintf(line, sizeof line, "%s  %d %s %08x %.5f %.5f %.5f %.5f ^%.3f\n", indent.c_str(),
				event->getTime(), GG_Event::getEventName(kind), bits, data[0], data[1],
				data[2], data[3], event->isShaped() ? event->getPower() : 1.0f);
			text += line;
		}
	}
	// The growing indent puts the depth into the text, so a node that ended up under another
	// parent shows as a difference.
	for (const auto& child : script.getChildren()) text += Describe(*child, indent + "  ");
	return text;
}

std::string Describe(const GG_Movie_impl& movie)
{
	// -1 marks a movie without a script, which would otherwise look the same as one whose script
	// lasts 0 ms.
	std::string text = "duration " + std::to_string(movie.getScript() ? movie.getScript()->getDuration() : -1) + "\n";
	// Actors are taken in list order, so a round trip has to keep that order too.
	for (const auto& actor : movie.getActors()) {
		// snprintf cuts anything longer than 199 characters; the texts in FULL are far shorter.
		char line[200];
		std::snprintf(line, sizeof line, "%s id %d mode %d for %d text '%s'\n", actor->getKeyWord(), actor->getAppID(),
			actor->getPlayMode(), actor->getDuration(), actor->getText());
		text += line;
		// Separate tests instead of an else chain, so an actor that matches more than one of these
		// types gets the lines for each.
		if (const auto* poly = dynamic_cast<const GG_Act_Poly*>(actor.get())) {
			for (const GG_Act_Poly::Vertex& v : poly->getVertices()) {
				std::snprintf(line, sizeof line, "  V %.5f %.5f %.3f %.3f %.3f %.3f %.5f %.5f\n", v.x, v.y, v.alpha, v.red,
					v.green, v.blue, v.u, v.v);
				text += line;
			}
		}
		if (const auto* box = dynamic_cast<const GG_Act_TextBox*>(actor.get())) {
			std::snprintf(line, sizeof line, "  box %g %g %g %g leading %g\n", box->getBox().left, box->getBox().top,
				box->getBox().right, box->getBox().bottom, box->getLeading());
			text += line;
		}
		if (const auto* textLine = dynamic_cast<const GG_Act_TextLine*>(actor.get())) {
			std::snprintf(line, sizeof line, "  font %d size %g spacing %g align %d\n", textLine->getFont() != nullptr,
				textLine->getStyle().size, textLine->getStyle().spacing, textLine->getAlignment());
			text += line;
		}
		if (const auto* sound = dynamic_cast<const GG_Act_Sound*>(actor.get())) text += std::string("  ") + sound->getFileName() + "\n";
	}
	if (movie.getScript()) text += Describe(*movie.getScript(), "");
	return text;
}

TEST_F(Movies, WrittenMoviesReadBackTheSame)
{
	GG_Movie_impl* original = read(FULL);
	ASSERT_NE(original, nullptr);
	// Values are written resolved, as the checks below show: BOX_ID comes out as 3 and -50% as
	// -0.666667. The copy therefore needs neither ids.h nor the screen's proportions to give the
	// same numbers.
	const std::string first = written(original);
	GG_Movie_impl* copy = read(first);
	ASSERT_NE(copy, nullptr) << first;
	// Needed beside the text comparison that follows: something the writer dropped the first time
	// would be absent from both texts, and they would still be equal.
	EXPECT_EQ(Describe(*copy), Describe(*original)) << first;
	EXPECT_EQ(written(copy), first);  // a fixed point: nothing drifts on a second pass
	// The layout the format promises for polygons and scripts.
	EXPECT_EQ(first.rfind("ZODODIVMOVIE 1.0\n\n\nPOLYGON BOX ID= 3\n  BITMAP \"atlas.psd\"\n  V -0.666667 -1.000000 1.000000",
				  0),
		0u)
		<< first;
	EXPECT_NE(first.find("  PLAYMODE LOOP\n  DURATION 1500\nEND\n\n"), std::string::npos);
	// BOX follows SCRIPT directly although FULL has the master's SETPOS events first. Children and
	// events are not written in their mixed order from the file. The second SETROT has no shape,
	// so no power is written.
	EXPECT_NE(first.find("SCRIPT\n0 BOX id= 5\n0 SETROT 0.000000 ^-3.000000\n500 SETROT 90.000000\n"), std::string::npos);

	// Through the facade, over a file that was there before: no temporary is left.
	Dir.write("copy.ggm", "old");
	// Overwrites the old contents completely; the comparison after it would catch any remainder.
	EXPECT_EQ(Gui->writeMovie("copy.ggm", copy), 0);
	EXPECT_EQ(Dir.read("copy.ggm"), first);
	EXPECT_FALSE(std::filesystem::exists(Dir.path("copy.ggm.tmp")));
	LogSince log;
	EXPECT_EQ(Gui->writeMovie("no/such/dir.ggm", copy), GG_ERR_OPEN_FAILED);
	EXPECT_TRUE(log.contains("Failed to open file for writing: no/such/dir.ggm"));
	copy->unRef();
	original->unRef();
}

TEST_F(Movies, WriterSaysWhatItCannotRepresent)
{
	GG_Movie_impl* movie =
		read("ZODODIVMOVIE 1.0\nTEXTLINE Q ID= 4\nTEXT \"plain\"\nEND\nSCRIPT\n0 Q\n0 SETPOS 1 2\nEND\n10 SETROT 5\nEND\n");
	ASSERT_NE(movie, nullptr);
	// A quote would end the quoted string of a TEXT line early, so this text has no written form.
	ASSERT_EQ(movie->setActorText(4, "say \"hi\""), 0);
	// The getters give const access only, so the casts are what lets the test change an event in
	// place, after parsing.
	GG_Script* child = const_cast<GG_Script*>(movie->getScript()->getChildren()[0].get());
	const float notANumber[2] = {std::nanf(""), 0};
	const_cast<GG_Event*>(child->getTrack(GG_EVENT_SETPOS)[0].get())->setData(notANumber);

	LogSince log;
	// Writing goes on past what it has to leave out: each loss is logged, and the result must
	// still be a movie that loads.
	const std::string text = written(movie);
	EXPECT_TRUE(log.contains("text of actor Q dropped")) << log.text();
	EXPECT_TRUE(log.contains("SETPOS event at 0 ms dropped")) << log.text();
	GG_Movie_impl* copy = read(text);
	ASSERT_NE(copy, nullptr) << text;
	EXPECT_FALSE(copy->getActor("Q")->hasText());
	EXPECT_EQ(copy->getActor("Q")->getAppID(), 4);
	EXPECT_TRUE(copy->getScript()->getChildren()[0]->getTrack(GG_EVENT_SETPOS).empty());
	// The drop concerns one event only; the master's own SETROT is still there.
	EXPECT_EQ(copy->getScript()->getTrack(GG_EVENT_SETROT).size(), 1u);

	// Long texts and line breaks go out as several TEXT lines that read back whole.
	const std::string longText = std::string(400, 'w') + "\n\n" + std::string(300, 'z');
	// The text has 400 + 2 + 300 = 702 characters, while the reader refuses lines longer than 253,
	// so a single TEXT line could not be read back.
	ASSERT_EQ(movie->setActorText(4, longText.c_str()), 0);
	GG_Movie_impl* again = read(written(movie));
	ASSERT_NE(again, nullptr);
	EXPECT_EQ(again->getActor("Q")->getText(), longText);
	again->unRef();
	copy->unRef();
	movie->unRef();
}

TEST_F(Movies, DamagedMoviesAreRefusedWithTheirFileAndLine)
{
	struct Case {
		const char* body;  // after the header line
		int result;
		int line;  // reported by the loader
		const char* logged;
	};
	const Case cases[] = {
		{"CIRCLE C\nEND\n", GG_ERR_SYNTAX, 2, "unknown keyword encountered in line:\nCIRCLE C"},
		{"POLYGON P\n  COLOR 1\nEND\n", GG_ERR_SYNTAX, 3, "unknown keyword encountered in line:\nCOLOR 1"},
		{"SOUND S\n  VOLUME 1\nEND\n", GG_ERR_SYNTAX, 3, "unknown keyword encountered in line:\nVOLUME 1"},
		{"MOVIE M\n  FILE \"inner.ggm\"\nEND\n", GG_ERR_SYNTAX, 3, "unknown keyword"},
		{"TEXTBOX T\n  WRAP 1\nEND\n", GG_ERR_SYNTAX, 3, "unknown keyword"},
		{"POLYGON P\n  V 0 0\n", GG_ERR_UNEXPECTED_EOF, 3, "end of file before END of actor P"},
		{"TEXTLINE T\n  SIZE 1\n", GG_ERR_SYNTAX, 3, "end of file before END of actor T"},
		{"TEXTBOX T\n", GG_ERR_SYNTAX, 2, "end of file before END"},
		{"SOUND S\n", GG_ERR_UNEXPECTED_EOF, 2, "end of file before END"},
		{"MOVIE M\n  FILENAME \"inner.ggm\"\n", GG_ERR_UNEXPECTED_EOF, 3, "end of file before END of actor M"},
		{"SCRIPT\n0 SETPOS 0 0\n", GG_ERR_UNEXPECTED_EOF, 3, "end of file before END"},
		{"SCRIPT\nEND\nSCRIPT\nEND\n", GG_ERR_SYNTAX, 4, "only 1 master script allowed in a movie file."},
		{"#include \"missing.h\"\n", GG_ERR_OPEN_FAILED, 2, "error: Failed to open include file: missing.h"},
		{"#include missing.h\n", GG_ERR_SYNTAX, 2, "error: #include requires quoted filename"},
		{"POLYGON\nEND\n", GG_ERR_SYNTAX, 2, "error: bad POLYGON definition in line:\nPOLYGON"},
		{"TEXTLINE\nEND\n", GG_ERR_SYNTAX, 2, "bad TEXTLINE definition"},
		{"SOUND A234567890123456789012345678901234567890123456789012345678901234\nEND\n", GG_ERR_SYNTAX, 2,
			"actor name longer than 63"},
		{"POLYGON P\n  V 0 0 1 1 1\nEND\n", GG_ERR_SYNTAX, 3, "a vertex needs x and y"},
		{"POLYGON P\n  V 0\nEND\n", GG_ERR_SYNTAX, 3, "a vertex needs x and y"},
		{"POLYGON P\n  V 0 0 1 1 1 1 1 1 1 1\nEND\n", GG_ERR_SYNTAX, 3, "a vertex needs x and y"},
		{"POLYGON P\n  V 0 0 1 one\nEND\n", GG_ERR_SYNTAX, 3, "'one' is not a number"},
		{"POLYGON P\n  V 1e39 0\nEND\n", GG_ERR_SYNTAX, 3, "a vertex needs x and y"},
		{"POLYGON P\n  BITMAP \"atlas.psd\"\n  BITMAP \"atlas.psd\"\nEND\n", GG_ERR_SYNTAX, 4,
			"Polygon actor cannot use more than one texture bitmap"},
		{"POLYGON P\n  BITMAP \"none.psd\"\nEND\n", GG_ERR_OPEN_FAILED, 3, "error: Failed to read texture file:"},
		{"POLYGON P\n  BITMAP none.psd\nEND\n", GG_ERR_SYNTAX, 3, "BITMAP requires a quoted filename"},
		{"TEXTLINE T\n  FONT \"none.ggf\"\nEND\n", GG_ERR_OPEN_FAILED, 3, "error: Failed to open font file: none.ggf"},
		{"TEXTLINE T\n  FONT \"f.ggf\"\n  FONT \"f.ggf\"\nEND\n", GG_ERR_SYNTAX, 4, "a text actor takes one FONT"},
		{"TEXTLINE T\n  TEXT hello\nEND\n", GG_ERR_SYNTAX, 3, "TEXT requires quoted text"},
		{"TEXTLINE T\n  ALIGN MIDDLE\nEND\n", GG_ERR_SYNTAX, 3, "ALIGN needs LEFT, CENTER or RIGHT"},
		{"TEXTLINE T\n  SIZE big\nEND\n", GG_ERR_SYNTAX, 3, "SIZE needs a number"},
		{"TEXTBOX T\n  RECT 0 1 1\nEND\n", GG_ERR_SYNTAX, 3, "RECT needs left, top, right and bottom"},
		{"TEXTLINE T\n  playmode HANG\nEND\n", GG_ERR_SYNTAX, 3, "unknown keyword"},  // common keywords are exact
		{"TEXTLINE T\n  PLAYMODE hang\nEND\n", GG_ERR_SYNTAX, 3, "unknown PLAYMODE 'hang'"},
		{"SOUND S\n  DURATION -5\nEND\n", GG_ERR_SYNTAX, 3, "DURATION needs milliseconds"},
		{"SOUND S\n  DURATION 99999999999\nEND\n", GG_ERR_SYNTAX, 3, "DURATION needs milliseconds"},
		{"MOVIE M\n  FILENAME \"none.ggm\"\nEND\n", GG_ERR_OPEN_FAILED, 3, "error: Failed to open movie file: none.ggm"},
		{"SCRIPT\n0 GHOST\nEND\n", GG_ERR_SYNTAX, 3, "unknown event or actor 'GHOST'"},
		{"TEXTLINE T ID= NOPE\nEND\n", GG_ERR_SYNTAX, 2, "Undefined application ID name: 'NOPE'"},
	};
	for (const Case& c : cases) {
		Dir.write("bad.ggm", std::string("ZODODIVMOVIE 1.0\n") + c.body);
		LogSince log;
		int result = 1;
		// Goes through a named file because the loader's final message, checked below, includes
		// that name.
		GG_Movie_impl* movie = load("bad.ggm", &result);
		EXPECT_EQ(result, c.result) << c.body;
		EXPECT_EQ(movie, nullptr) << c.body;
		EXPECT_TRUE(log.contains(c.logged)) << c.body << "\n" << log.text();
		char located[120];
		std::snprintf(located, sizeof located, "ERROR type %d encountered reading movie file: bad.ggm in line: %d\n",
			c.result, c.line);
		EXPECT_TRUE(log.contains(located)) << c.body << "\n" << log.text();
	}
	// A line longer than the reader's buffer is refused, not read as two lines.
	Dir.write("long.ggm", "ZODODIVMOVIE 1.0\nSOUND S\n  FILENAME \"" + std::string(300, 'x') + "\"\nEND\n");
	LogSince log;
	int result = 1;
	EXPECT_EQ(load("long.ggm", &result), nullptr);
	EXPECT_EQ(result, GG_ERR_SYNTAX);
	EXPECT_TRUE(log.contains("error: line longer than 253 characters")) << log.text();
	// The case with two BITMAP lines matters here: it fails when atlas.psd is already loaded, so
	// the failing load has to release it.
	EXPECT_TRUE(impl()->getResources().empty());  // what the failed loads took is given back
}

TEST_F(Movies, MoviesThatContainThemselvesAreRefused)
{
	// Builds a movie whose only content is another movie, so each file adds exactly one level.
	auto nesting = [](const std::string& name) {
		return "ZODODIVMOVIE 1.0\nMOVIE M\n  FILENAME \"" + name + "\"\nEND\n";
	};
	Dir.write("self.ggm", nesting("self.ggm"));
	Dir.write("a.ggm", nesting("b.ggm"));
	Dir.write("b.ggm", nesting("a.ggm"));
	// chain0 to chain11 each load the next, and chain12 ends the chain. No file repeats, so only
	// the depth limit can stop it: chain0 has 12 levels below it and is refused, chain6 has 6 and
	// loads.
	for (int i = 0; i < 12; ++i) Dir.write("chain" + std::to_string(i) + ".ggm", nesting("chain" + std::to_string(i + 1) + ".ggm"));
	Dir.write("chain12.ggm", "ZODODIVMOVIE 1.0\n");

	struct Case {
		const char* name;
		int result;
		const char* logged;
	};
	// With a.ggm and b.ggm the loop is noticed when a.ggm comes up a second time, so the message
	// names a.ggm. The error found inside a nested movie becomes the result of the outermost load.
	const Case cases[] = {
		{"self.ggm", GG_ERR_SYNTAX, "error: movie file self.ggm contains itself"},
		{"a.ggm", GG_ERR_SYNTAX, "error: movie file a.ggm contains itself"},
		{"chain0.ggm", GG_ERR_SYNTAX, "is nested more than 8 deep"},
		{"chain6.ggm", 0, "Duration: 0 ms."},
	};
	for (const Case& c : cases) {
		LogSince log;
		int result = 1;
		GG_Movie_impl* movie = load(c.name, &result);
		EXPECT_EQ(result, c.result) << c.name;
		EXPECT_TRUE(log.contains(c.logged)) << c.name << "\n" << log.text();
		if (movie) movie->unRef();
	}
}

TEST_F(Movies, EveryPrefixOfAMovieLoadsOrFailsCleanly)
{
	// Each entry must be exactly one top-level item, since only the ends of entries are recorded
	// as valid places to stop. Two items in one entry would load when cut between them and be
	// counted as a failure. Order matters too: the polygon needs BOX_ID from the include, and the
	// script needs P and T.
	const std::vector<std::string> blocks = {
		"ZODODIVMOVIE 1.0\n",
		"#include \"ids.h\"\n",
		"POLYGON P ID= BOX_ID\n  BITMAP \"atlas.psd\"\n  V 0 0 1 0.5 0.5 0.5\n  V 1 0\n  V 1 1\nEND\n",
		"TEXTLINE T\n  FONT \"f.ggf\"\n  TEXT \"aa\"\nEND\n",
		"MOVIE M\n  FILENAME \"inner.ggm\"\nEND\n",
		"SCRIPT\n0 P id= 1\n  0 SETPOS 0 0 ^2\n  100 SETPOS 1 1\nEND\n50 T\nEND\nEND\n",
	};
	std::string text;
	std::set<size_t> complete;  // prefixes that end just after a whole line of the top level
	for (const std::string& block : blocks) {
		text += block;
		complete.insert(text.size());
		complete.insert(text.size() - 1);  // the last line without its newline
	}
	// Includes length 0, the empty file, and the full text, so every possible cut is tried once.
	for (size_t length = 0; length <= text.size(); ++length) {
		const std::string prefix = text.substr(0, length);
		int result = 1;
		GG_Movie_impl* movie = read(prefix, &result);
		const bool whole = complete.count(length) != 0;
		if (whole) {
			EXPECT_EQ(result, 0) << length << ":\n" << prefix;
		} else {
			// A cut anywhere inside an item has to give an error, be it in the middle of a word,
			// inside a quoted name or before the last END.
			EXPECT_LT(result, 0) << length << ":\n" << prefix;
		}
		EXPECT_EQ(movie != nullptr, result == 0);
		if (movie) movie->unRef();
	}
	// Covers both ways out: complete prefixes give back their bitmap and font through unRef, and
	// broken ones must have done so within the failed load.
	EXPECT_TRUE(impl()->getResources().empty());
	EXPECT_TRUE(impl()->getFonts().empty());
}

} // namespace
