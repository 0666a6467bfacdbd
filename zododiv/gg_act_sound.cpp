/*
 * Tracks what a host needs to play a sound: the file name comes from the actor's block, while
 * volume and looping are updated frame by frame from the script state.
 */
#include "zododiv/gg_act_sound.h"

#include "zododiv/gg_log.h"
#include "zododiv/gg_string.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace GG_MovieFormat;

GG_Act_Sound::GG_Act_Sound(GG_SoundFunction soundFunction, void* userData)
	: GG_Actor(TOEND, false), SoundFunction(soundFunction), UserData(userData)
{
}

int GG_Act_Sound::parseLine(char* line, GG_File* file)
{
	const int common = GG_Actor::parseLine(line, file);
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
	FileName = name;
	// Clears a DURATION read before FILENAME; one that follows it counts, which is the order
	// write() uses.
	setDuration(0);
	return 1;
}

int GG_Act_Sound::read(GG_File* file)
{
	return readBlock(file, GG_ERR_UNEXPECTED_EOF);
}

int GG_Act_Sound::write(std::string* out) const
{
	writeHeader(out, SOUND);
	GG_AppendLine(out, "  %s \"%s\"\n", FILENAME, FileName.c_str());
	return writeTail(out);
}

int GG_Act_Sound::doFrame(const GG_ActorState& state, int t, int dt)
{
	// Changes below 0.01 are ignored: from 0.5, a request for 0.505 keeps 0.5.
	if (std::fabs(state.volume - Volume) >= 0.01f) Volume = std::min(1.0f, std::max(0.0f, state.volume));
	// Looping is decided in the frame that contains time 0, such as t 0 with dt 40, and then holds
	// until stop().
	if (t <= 0 && 0 < t + dt && !Loop) Loop = state.playMode == LOOP;
	return 0;
}

void GG_Act_Sound::stop()
{
	Loop = false;
}
