/*
 * Plays a nested movie as an actor. The FILENAME line loads it; after that, frames and hit tests
 * are first mapped from the actor's time to the movie's and then passed on. Until a movie is
 * loaded, these calls draw nothing and find nothing.
 */
#include "zododiv/gg_act_movie.h"

#include "zododiv/gg_log.h"
#include "zododiv/gg_movie.h"
#include "zododiv/gg_string.h"
#include "zododiv/zododiv_impl.h"

#include <cstring>

using namespace GG_MovieFormat;

GG_Actor_Movie::GG_Actor_Movie(ZodoDIV_impl* gui) : GG_Actor(TOEND, true), Gui(gui)
{
}

GG_Actor_Movie::~GG_Actor_Movie()
{
	if (Movie) Movie->unRef();
}

int GG_Actor_Movie::parseLine(char* line, GG_File* file)
{
	const int common = GG_Actor::parseLine(line, file);
	// Nonzero means the base class has dealt with the line: handled, block ended or error.
	if (common != 0) return common;
	char word[LINE_SIZE];
	char* rest = GG_String::getWord(line, word, sizeof word);
	GG_String::capitalize(word);
	if (std::strcmp(word, FILENAME) != 0) return 0;
	char name[LINE_SIZE];
	if (!rest || !GG_String::getQuote(rest, name, sizeof name)) {
		GG_logStr("error: FILENAME requires a quoted filename");
		return GG_ERR_SYNTAX;
	}
	GG_Movie* loaded = nullptr;
	const int result = Gui->loadMovie(name, &loaded);
	if (result != 0) return result;
	// The former movie is released only once the new one has loaded, so a failed load keeps it.
	if (Movie) Movie->unRef();
	Movie = static_cast<GG_Movie_impl*>(loaded);
	// The movie's own length replaces a DURATION read earlier; a DURATION line after FILENAME
	// overrides it. write() keeps that order.
	setDuration(Movie->getDuration());
	FileName = name;
	return 1;
}

int GG_Actor_Movie::read(GG_File* file)
{
	// Refused before any line is read, because FILENAME loads through Gui.
	if (!Gui) return GG_ERR_FAILURE;
	return readBlock(file, GG_ERR_UNEXPECTED_EOF);
}

int GG_Actor_Movie::write(std::string* out) const
{
	writeHeader(out, MOVIE);
	GG_AppendLine(out, "  %s \"%s\"\n", FILENAME, FileName.c_str());
	return writeTail(out);
}

GG_Actor* GG_Actor_Movie::findChild(int applicationID)
{
	// 0 means "no ID", so it must not match a child without one.
	if (applicationID == 0 || !Movie) return nullptr;
	return Movie->findActor(applicationID);
}

int GG_Actor_Movie::doFrame(const GG_ActorState& state, int t, int dt)
{
	// GG_CutFrame changes the local t and dt. With LOOP and a duration of 1000, t 1500 and dt 100
	// reach the movie as 500 and 100.
	if (!Movie || !GG_CutFrame(getPlayMode(), getDuration(), &t, &dt)) return 0;
	return Movie->doFrame(state, t, dt);
}

void GG_Actor_Movie::stop()
{
	if (Movie) Movie->stop();
}

bool GG_Actor_Movie::detectHit(const GG_Matrix3f& matrix, float x, float y, int t, int id)
{
	int time = 0;
	return Movie && GG_HitTime(getPlayMode(), getDuration(), t, &time) && Movie->detectHit(matrix, x, y, time, id);
}

bool GG_Actor_Movie::findHit(const GG_Matrix3f& matrix, float x, float y, int t, int* id)
{
	int time = 0;
	return Movie && GG_HitTime(getPlayMode(), getDuration(), t, &time) && Movie->findHit(matrix, x, y, time, id);
}
