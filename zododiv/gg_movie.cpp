/*
 * Loads a movie file into actors and at most one master script, writes it back, and plays it by
 * handing frames and hit tests to the script. Reading goes line by line through parseLine(), and
 * order in the file matters: application ID names must be included before the actors that use
 * them, and actors must precede the script that refers to them. Actors owns the actors, while
 * ActorView lists the same ones as plain pointers for the script.
 */
#include "zododiv/gg_movie.h"

#include "zododiv/gg_act_movie.h"
#include "zododiv/gg_act_poly.h"
#include "zododiv/gg_act_sound.h"
#include "zododiv/gg_act_text.h"
#include "zododiv/gg_file.h"
#include "zododiv/gg_log.h"
#include "zododiv/gg_string.h"
#include "zododiv/zododiv_impl.h"

#include <algorithm>
#include <cstring>

using namespace GG_MovieFormat;

namespace {

// GUI units of each screen half-axis: what 100 percent of a vertex coordinate is.
GG_Vector2D ReferenceSize(const GG_Rect& screen)
{
	const float width = static_cast<float>(screen.x1 - screen.x0);
	const float height = static_cast<float>(screen.y1 - screen.y0);
	// The shorter axis becomes 1: an 800 x 600 screen gives (1.333, 1) and 600 x 800 gives (1,
	// 1.333). The zero tests keep an empty rectangle from causing a division by zero.
	if (width < height && width != 0) return {1, height / width};
	if (height != 0) return {width / height, 1};
	return {0, 0};
}

bool IsActorKeyword(const char* word)
{
	for (const char* keyword : {POLYGON, TEXTLINE, TEXTBOX, SOUND, MOVIE}) {
		if (std::strcmp(word, keyword) == 0) return true;
	}
	return false;
}

} // namespace

GG_Movie_impl::GG_Movie_impl(ZodoDIV_impl* gui, GG_SoundFunction soundFunction, void* userData)
	: Gui(gui), SoundFunction(soundFunction), UserData(userData)
{
	if (Gui) Gui->addRef();
}

GG_Movie_impl::~GG_Movie_impl()
{
	// The order matters: the script was read against plain pointers to the actors, and actors were
	// made with the plain Gui pointer, so each goes before what it may point to.
	Script.reset();
	ActorView.clear();
	Actors.clear();
	AppIDs.clear();
	if (Gui) Gui->unRef();
}

int GG_Movie_impl::unRef()
{
	const int count = --RefCount;
	if (count <= 0) delete this;
	return count;
}

int GG_Movie_impl::setPlayMode(int mode)
{
	if (mode < GG_Actor::TOEND || mode > GG_Actor::LOOP) return GG_ERR_INVALID_ARGUMENT;
	PlayMode = mode;
	return 0;
}

int GG_Movie_impl::setActorText(int applicationID, const char* text)
{
	if (applicationID == 0) return GG_ERR_INVALID_ARGUMENT;
	GG_Actor* actor = findActor(applicationID);
	if (!actor) return GG_ERR_ACTOR_NOT_FOUND;
	actor->setText(text);
	return 0;
}

GG_Actor* GG_Movie_impl::findActor(int applicationID) const
{
	// 0 stands for no application ID and never matches an actor.
	if (applicationID == 0) return nullptr;
	for (const std::unique_ptr<GG_Actor>& actor : Actors) {
		if (actor->getAppID() == applicationID) return actor.get();
		// An actor's children are searched before the next actor, so with duplicate IDs the first
		// match in that order wins.
		if (GG_Actor* child = actor->findChild(applicationID)) return child;
	}
	return nullptr;
}

GG_Actor* GG_Movie_impl::getActor(const char* name) const
{
	// Reading does not refuse duplicate names; the first actor in file order is found.
	for (const std::unique_ptr<GG_Actor>& actor : Actors) {
		if (actor->cmpKeyWord(name)) return actor.get();
	}
	return nullptr;
}

int GG_Movie_impl::read(GG_File* file, GG_ResourceList* resources)
{
	if (!file || !resources) return GG_ERR_INVALID_ARGUMENT;
	char line[LINE_SIZE];
	const int first = ReadLine(file, line, sizeof line);
	if (first < 0) return first;
	if (first == LINE_EOF || std::strcmp(line, HEADER) != 0) {
		GG_logStr("error: file missing version ID, not a proper .ggm file");
		return GG_ERR_SYNTAX;
	}
	for (;;) {
		const int got = ReadLine(file, line, sizeof line);
		if (got < 0) return got;
		if (got == LINE_EOF) return 0;
		// Three outcomes: negative for an error, 0 for an unknown keyword, 1 for a line that was
		// dealt with. Actors read before an error stay in the movie.
		const int result = parseLine(line, file, resources);
		if (result < 0) return result;
		if (result == 0) {
			GG_logStr("error: unknown keyword encountered in line:");
			GG_logStr(line);
			return GG_ERR_SYNTAX;
		}
	}
}

int GG_Movie_impl::parseLine(char* line, GG_File* file, GG_ResourceList* resources)
{
	char word[LINE_SIZE];
	char* rest = GG_String::getWord(line, word, sizeof word);
	if (!rest) return 1;
	// Compared before capitalize(), so this keyword must match in case while the others need not.
	if (std::strcmp(word, INCLUDE) == 0) {
		char name[LINE_SIZE];
		if (!GG_String::getQuote(rest, name, sizeof name)) {
			GG_logStr("error: #include requires quoted filename");
			return GG_ERR_SYNTAX;
		}
		const int result = readIncludeFile(name, &AppIDs);
		// The readers return 0 for success, but 0 means an unknown keyword to read(), so it is
		// turned into 1.
		return result == 0 ? 1 : result;
	}
	GG_String::capitalize(word);
	if (IsActorKeyword(word)) {
		const int result = readActor(word, rest, line, file, resources);
		return result == 0 ? 1 : result;
	}
	if (std::strcmp(word, SCRIPT) == 0) {
		const int result = readScript(file);
		return result == 0 ? 1 : result;
	}
	return 0;
}

std::unique_ptr<GG_Actor> GG_Movie_impl::makeActor(const char* keyword, GG_ResourceList* resources) const
{
	// Without a Gui the rectangle stays empty and polygons get a reference size of (0, 0). The
	// size is taken once, when the actor is made.
	GG_Rect screen = {0, 0, 0, 0};
	if (Gui) Gui->getScreenRect(&screen);
	if (std::strcmp(keyword, POLYGON) == 0) return std::make_unique<GG_Act_Poly>(ReferenceSize(screen), resources);
	if (std::strcmp(keyword, TEXTLINE) == 0) return std::make_unique<GG_Act_TextLine>(Gui);
	if (std::strcmp(keyword, TEXTBOX) == 0) return std::make_unique<GG_Act_TextBox>(Gui);
	if (std::strcmp(keyword, SOUND) == 0) return std::make_unique<GG_Act_Sound>(SoundFunction, UserData);
	// Only MOVIE is left here, because parseLine() lets through no word that IsActorKeyword() does
	// not know.
	return std::make_unique<GG_Actor_Movie>(Gui);
}

int GG_Movie_impl::readActor(const char* keyword, char* rest, const char* line, GG_File* file,
	GG_ResourceList* resources)
{
	char name[LINE_SIZE];
	char* after = GG_String::getWord(rest, name, sizeof name);
	if (!after) {
		GG_logf("error: bad %s definition in line:", keyword);
		GG_logStr(line);
		return GG_ERR_SYNTAX;
	}
	GG_String::capitalize(name);
	std::unique_ptr<GG_Actor> actor = makeActor(keyword, resources);
	if (actor->setKeyWord(name) != 0) {
		GG_logf("error: actor name longer than %d characters in line:", NAME_SIZE - 1);
		GG_logStr(line);
		return GG_ERR_SYNTAX;
	}

	char field[LINE_SIZE];
	char* value = GG_String::getWord(after, field, sizeof field);
	// The ID is optional; any other word after the name is ignored.
	if (value) {
		GG_String::capitalize(field);
		GG_logf("Checking for ID in '%s'", field);
		if (std::strcmp(field, ID_FIELD) == 0) {
			GG_logStr("Found an ID");
			char word[LINE_SIZE];
			GG_String::getWord(value, word, sizeof word);
			int id = 0;
			if (!GG_ReadAppID(word, AppIDs, &id)) {
				GG_logf("error: Undefined application ID name: '%s'", word);
				return GG_ERR_SYNTAX;
			}
			GG_logf("Set App ID = %d", id);
			actor->setAppID(id);
		}
	}

	// The actor reads its own definition from the same file, so parseLine() next sees the line
	// after it.
	const int result = actor->read(file);
	if (result != 0) return result;
	// Listed only after a successful read; until then the unique_ptr deletes the actor on any
	// error return. The plain pointer stays valid when Actors grows, as only the unique_ptr moves.
	ActorView.push_back(actor.get());
	Actors.push_back(std::move(actor));
	return 0;
}

int GG_Movie_impl::readScript(GG_File* file)
{
	if (Script) {
		GG_logStr("error: only 1 master script allowed in a movie file.");
		return GG_ERR_SYNTAX;
	}
	auto script = std::make_unique<GG_Script>();
	// The script sees just the actors and IDs read so far, so one defined further down is unknown
	// to it.
	const int result = script->read(file, ActorView, AppIDs);
	if (result != 0) return result;
	Duration = script->getDuration();
	// Stored only after a successful read, so a faulty script leaves the movie without one.
	Script = std::move(script);
	return 0;
}

int GG_Movie_impl::readIncludeFile(const char* name, GG_AppIDList* ids)
{
	std::string problem;
	GG_File* file = GG_FileOpen(name, GG_FILE_READ_TEXT, MAX_FILE_BYTES, &problem);
	if (!file) {
		if (problem.empty()) GG_logf("error: Failed to open include file: %s", name);
		else GG_logf("error: Failed to open include file: %s (%s)", name, problem.c_str());
		return GG_ERR_OPEN_FAILED;
	}
	char line[INCLUDE_LINE_SIZE];
	bool continued = false;  // the rest of a line too long for the buffer
	while (file->readLine(line, sizeof line)) {
		const size_t length = std::strlen(line);
		const bool wasContinued = continued;
		continued = length > 0 && line[length - 1] != '\n';
		// The remainder of an overlong line is skipped, or a definition could be picked out of its
		// middle.
		if (wasContinued || GG_String::stripComment(line)) continue;
		char word[INCLUDE_LINE_SIZE], idName[INCLUDE_LINE_SIZE], number[INCLUDE_LINE_SIZE];
		char* rest = GG_String::getWord(line, word, sizeof word);
		if (!rest || std::strcmp(word, DEFINE) != 0) continue;
		rest = GG_String::getWord(rest, idName, sizeof idName);
		GG_AppID id = {};
		// Lines other than a DEFINE with a name and an integer are passed over without an error.
		if (!rest || !GG_String::getWord(rest, number, sizeof number) || !ParseInt(number, &id.value)) continue;
		// A longer name is cut to fit; id starts zeroed, so the name stays terminated.
		const size_t nameLength = std::min(std::strlen(idName), sizeof id.name - 1);
		std::memcpy(id.name, idName, nameLength);
		ids->push_back(id);
		GG_logf("Read APPID: '%s' = %d", id.name, id.value);
	}
	file->close();
	return 0;
}

int GG_Movie_impl::compose(std::string* out) const
{
	*out = HEADER;
	*out += "\n\n\n";
	for (const std::unique_ptr<GG_Actor>& actor : Actors) {
		const int result = actor->write(out);
		if (result != 0) {
			GG_logf("GG_Movie_impl::write() -- actor %s cannot be written", actor->getKeyWord());
			return result;
		}
	}
	// Comes last because readScript() can only refer to actors already read.
	if (Script) Script->write(out, true);
	return 0;
}

int GG_Movie_impl::write(GG_File* file) const
{
	if (!file) return GG_ERR_INVALID_ARGUMENT;
	std::string text;
	// Composed in memory first, so an actor that cannot be written leaves the file untouched.
	const int result = compose(&text);
	if (result != 0) return result;
	return file->writeText(text.c_str()) == 0 ? 0 : GG_ERR_FAILURE;
}

int GG_Movie_impl::doFrame(const GG_ActorState& state, int t, int dt)
{
	return Script ? Script->doFrame(state, t, dt) : 0;
}

void GG_Movie_impl::stop()
{
	if (Script) Script->stop();
}

bool GG_Movie_impl::detectHit(const GG_Matrix3f& matrix, float x, float y, int t, int id) const
{
	return Script && Script->detectHit(matrix, x, y, t, id);
}

bool GG_Movie_impl::findHit(const GG_Matrix3f& matrix, float x, float y, int t, int* id) const
{
	// Without a script nothing is hit and id is left as it was.
	return Script && Script->findHit(matrix, x, y, t, id);
}

void GG_Movie_impl::logStats() const
{
	GG_logStr("--- GG_Movie stats ---");
	// This is the script's duration, copied by readScript(); the ones below are the actors' own.
	GG_logf("Duration: %d ms.", Duration);
	GG_logStr("Actors:");
	for (const std::unique_ptr<GG_Actor>& actor : Actors) {
		GG_logf("%s (duration=%d)", actor->getKeyWord(), actor->getDuration());
	}
}
