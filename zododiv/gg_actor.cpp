/*
 * Holds what actors have in common: reading a block line by line, writing its first and last
 * lines, and fitting time to the play mode. readBlock hands each line to the virtual parseLine,
 * where a derived class asks this base version first and then tries its own keywords. The frame
 * and hit test defaults do nothing, so an actor overrides just what it supports.
 */
#include "zododiv/gg_actor.h"

#include "zododiv/gg_file.h"
#include "zododiv/gg_log.h"
#include "zododiv/gg_resource.h"
#include "zododiv/gg_string.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace GG_MovieFormat;

GG_Actor::GG_Actor(int playMode, bool movieFlag) : PlayMode(playMode), MovieFlag(movieFlag)
{
}

GG_Actor::~GG_Actor()
{
	if (Resource) Resource->unRef();
}

// The result steers readBlock: 1 for a line dealt with, 0 for an unknown keyword, GG_BLOCK_ENDED
// at END, and an error code otherwise.
int GG_Actor::parseLine(char* line, GG_File*)
{
	char word[LINE_SIZE];
	char* rest = GG_String::getWord(line, word, sizeof word);
	// A line without a word counts as handled, so blank lines may stand inside a block.
	if (!rest) return 1;
	if (std::strcmp(word, END) == 0) return GG_BLOCK_ENDED;
	char value[LINE_SIZE];
	GG_String::getWord(rest, value, sizeof value);
	if (std::strcmp(word, PLAYMODE) == 0) {
		if (readPlayMode(value) != 0) {
			GG_logf("error: unknown PLAYMODE '%s'", value);
			return GG_ERR_SYNTAX;
		}
		return 1;
	}
	if (std::strcmp(word, DURATION) == 0) {
		int duration = 0;
		if (!ParseTime(value, &duration)) {
			GG_logf("error: DURATION needs milliseconds from 0 to %d, not '%s'", MAX_TIME, value);
			return GG_ERR_SYNTAX;
		}
		Duration = duration;
		return 1;
	}
	return 0;
}

int GG_Actor::readBlock(GG_File* file, int eofResult)
{
	char line[LINE_SIZE];
	for (;;) {
		const int got = ReadLine(file, line, sizeof line);
		if (got < 0) return got;
		if (got == LINE_EOF) {
			// An eofResult of 0 makes the end of the file a normal end of the block, without a
			// message.
			if (eofResult != 0) GG_logf("error: end of file before END of actor %s", Name[0] ? Name : "(unnamed)");
			return eofResult;
		}
		const int result = parseLine(line, file);
		// Tested before the sign, so the end of a block is recognised whatever value
		// GG_BLOCK_ENDED has.
		if (result == GG_BLOCK_ENDED) return 0;
		if (result < 0) return result;
		if (result == 0) {
			GG_logStr("error: unknown keyword encountered in line:");
			GG_logStr(line);
			return GG_ERR_SYNTAX;
		}
	}
}

GG_Actor* GG_Actor::findChild(int)
{
	return nullptr;
}

int GG_Actor::doFrame(const GG_ActorState&, int, int)
{
	return 0;
}

void GG_Actor::stop()
{
}

bool GG_Actor::detectHit(const GG_Matrix3f&, float, float, int, int)
{
	return false;
}

bool GG_Actor::findHit(const GG_Matrix3f&, float, float, int, int*)
{
	return false;
}

int GG_Actor::setKeyWord(const char* name)
{
	// The name must leave room for its closing zero in Name, which makes the strcpy below fit. A
	// refused name leaves the old one in place.
	if (!name || !name[0] || std::strlen(name) >= sizeof Name) return GG_ERR_INVALID_ARGUMENT;
	std::strcpy(Name, name);
	return 0;
}

bool GG_Actor::cmpKeyWord(const char* name) const
{
	return name && std::strcmp(Name, name) == 0;
}

void GG_Actor::setText(const char* text)
{
	if (text) {
		Text = text;
	} else {
		Text.clear();
	}
}

int GG_Actor::setPlayMode(int mode)
{
	if (mode < TOEND || mode > LOOP) return GG_ERR_INVALID_ARGUMENT;
	PlayMode = mode;
	return 0;
}

int GG_Actor::readPlayMode(const char* word)
{
	for (int mode = TOEND; mode <= LOOP; ++mode) {
		if (std::strcmp(word, PLAYMODE_NAMES[mode]) == 0) {
			PlayMode = mode;
			return 0;
		}
	}
	return GG_ERR_SYNTAX;
}

void GG_Actor::writeHeader(std::string* out, const char* keyword) const
{
	if (AppID != 0) {
		GG_AppendLine(out, "%s %s %s %d\n", keyword, Name, ID_FIELD, AppID);
	} else {
		GG_AppendLine(out, "%s %s\n", keyword, Name);
	}
}

int GG_Actor::writeTail(std::string* out) const
{
	// The constructor stores its mode unchecked, so the range is tested before the mode indexes
	// PLAYMODE_NAMES. On failure, what was already appended stays in out.
	if (PlayMode < TOEND || PlayMode > LOOP) {
		*out += "*ERROR*  PLAYMODE is corrupt\n";
		return GG_ERR_FAILURE;
	}
	GG_AppendLine(out, "  %s %s\n", PLAYMODE, PLAYMODE_NAMES[PlayMode]);
	if (Duration != 0) GG_AppendLine(out, "  %s %d\n", DURATION, Duration);
	GG_AppendLine(out, "%s\n\n", END);
	return 0;
}

void GG_AppendLine(std::string* out, const char* format, ...)
{
	char text[LINE_SIZE * 2];
	va_list args;
	va_start(args, format);
	// Text beyond the buffer is cut but still ends in a zero.
	std::vsnprintf(text, sizeof text, format, args);
	va_end(args);
	*out += text;
}

// Fits a frame to the duration by changing *t and *dt; false means there is nothing left to play.
bool GG_CutFrame(int playMode, int duration, int* t, int* dt)
{
	// Added in 64 bits, since t + dt could overflow an int.
	const long long end = static_cast<long long>(*t) + *dt;
	if (end < duration) return true;
	switch (playMode) {
	case GG_Actor::HANG:
		// A frame that starts past the end is the end's own moment, so that what ran
		// until the end stays drawn.
		if (*t > duration) *t = duration;
		*dt = duration - *t;
		return true;
	case GG_Actor::LOOP: {
		// With duration 1000, t 980 and dt 40 end at 1020, which wraps to 20: the frame becomes 0
		// to 20, and the 20 ms before the end are dropped. A duration of 0 would divide by zero,
		// so it gives 0.
		const int wrapped = duration > 0 ? static_cast<int>(end % duration) : 0;
		if (wrapped < *dt) {
			*t = 0;
			*dt = wrapped;
		} else {
			*t = wrapped - *dt;
		}
		return true;
	}
	default:
		// Past the end there is no frame; one that runs over it is shortened, so 980 with dt 40
		// becomes 980 with dt 20.
		if (*t >= duration) return false;
		*dt = duration - *t;
		return true;
	}
}

// Maps a moment as GG_CutFrame maps a frame. For t 2300 and duration 1000, HANG gives 1000, LOOP
// gives 300 and TOEND returns false, so nothing is hit.
bool GG_HitTime(int playMode, int duration, int t, int* out)
{
	*out = t;
	if (t < duration) return true;
	switch (playMode) {
	case GG_Actor::HANG: *out = duration; return true;
	case GG_Actor::LOOP: *out = duration > 0 ? t % duration : 0; return true;
	default: return false;
	}
}
