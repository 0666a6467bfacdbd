/*
 * Loads a movie through the GUI library with a null renderer and describes its actors, application
 * IDs and script. The renderer, log sink and current path are library-wide, so they are swapped in
 * before the load and put back before a load error is thrown. Log entries are kept apart from each
 * other so that a failure can be reduced to the messages that explain it.
 */
#include "checkers.h"

#include "core/error.h"
#include "zododiv/gg_act_movie.h"
#include "zododiv/gg_act_poly.h"
#include "zododiv/gg_act_sound.h"
#include "zododiv/gg_act_text.h"
#include "zododiv/gg_file.h"
#include "zododiv/gg_log.h"
#include "zododiv/gg_movie.h"
#include "zododiv/gg_nullrenderer.h"
#include "zododiv/zododiv.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void CollectEntry(const char* text, void* userData)
{
	static_cast<std::vector<std::string>*>(userData)->push_back(text);
}

// What a failed load logged, shortest first: the first file and line that failed
// (an inner movie's before the movie naming it) and the messages before it.
std::string FirstError(const std::vector<std::string>& log)
{
	// Entries that begin with one of these are progress or statistics output and would bury the
	// cause of a failure.
	const char* const chatter[] = {"Checking for ID", "Found an ID", "Set App ID", "Read APPID", "ZodoDIV::loadMovie()",
		"--- GG_Movie stats", "Duration:", "Actors:"};
	std::string messages;
	for (const std::string& entry : log) {
		// The first such entry ends the search and earlier messages follow it: "bad key" and then
		// "ERROR type 5" give "ERROR type 5: bad key". Without one, all the messages kept are
		// joined with spaces.
		if (entry.rfind("ERROR type ", 0) == 0) return entry + (messages.empty() ? "" : ": " + messages);
		bool quiet = entry.empty();
		for (const char* prefix : chatter) quiet = quiet || entry.rfind(prefix, 0) == 0;
		if (quiet) continue;
		if (!messages.empty()) messages += " ";
		messages += entry;
	}
	return messages;
}

struct ScriptCounts {
	int nodes = 0, events = 0;
};

// Walks the script tree depth first, adding one node and the events of all its tracks at each
// step, so nested scripts count towards the same totals.
void CountScript(const GG_Script& script, ScriptCounts* counts)
{
	++counts->nodes;
	for (int kind = 0; kind < GG_EVENT_KIND_COUNT; ++kind) counts->events += static_cast<int>(script.getTrack(kind).size());
	for (const auto& child : script.getChildren()) CountScript(*child, counts);
}

std::string Describe(const GG_Movie_impl& movie)
{
	int polygons = 0, texts = 0, sounds = 0, movies = 0;
	for (const auto& actor : movie.getActors()) {
		// Kinds are told apart by dynamic type; an actor of none of these four still counts in the
		// printed total.
		const GG_Actor* a = actor.get();
		if (dynamic_cast<const GG_Act_Poly*>(a)) ++polygons;
		if (dynamic_cast<const GG_Act_TextLine*>(a)) ++texts;
		if (dynamic_cast<const GG_Act_Sound*>(a)) ++sounds;
		if (dynamic_cast<const GG_Actor_Movie*>(a)) ++movies;
	}
	ScriptCounts counts;
	if (movie.getScript()) CountScript(*movie.getScript(), &counts);
	char text[240];
	std::snprintf(text, sizeof text,
		"ZodoDIV movie, %d ms, %zu actors (polygons %d, texts %d, sounds %d, movies %d), %d application IDs, "
		"script of %d nodes and %d events",
		movie.getScript() ? movie.getScript()->getDuration() : 0, movie.getActors().size(), polygons, texts, sounds,
		movies, static_cast<int>(movie.getAppIDs().size()), counts.nodes, counts.events);
	return text;
}

} // namespace

std::string SummarizeMovie(const std::string& path)
{
	const size_t slash = path.find_last_of('/');
	const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
	const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);

	char savedPath[GG_File::MAX_PATH_LENGTH + 1];
	GG_File::getCurrentPath(savedPath, sizeof savedPath);
	// Checked before the renderer and log sink are swapped, so this throw has neither to put back.
	if (GG_File::setCurrentPath(directory.c_str()) != 0) {
		throw Error::Format("%s: the directory name is too long for the GUI library", path.c_str());
	}
	GG_NullRenderer renderer;
	GG_Renderer* savedRenderer = GG_SetRenderer(&renderer);
	std::vector<std::string> log;
	const GG_LogSink savedSink = GG_SetLogSink(CollectEntry, &log);

	// Percentages in the movie resolve against the game's virtual 640 x 480 screen.
	const GG_Rect screen = {0, 0, 640, 480};
	ZodoDIV* gui = nullptr;
	ZodoDIVCreate(&screen, nullptr, 0, &gui);
	GG_Movie* movie = nullptr;
	const int result = gui->loadMovie(name.c_str(), &movie);
	// The description is copied into a string here because the movie is released next.
	const std::string summary = result == 0 ? Describe(*static_cast<GG_Movie_impl*>(movie)) : "";
	if (movie) movie->unRef();
	// Released while the null renderer and the log are still installed, as the library may use
	// either until then.
	gui->unRef();

	GG_SetLogSink(savedSink, nullptr);
	GG_SetRenderer(savedRenderer);
	GG_File::setCurrentPath(savedPath);
	if (result != 0) throw Error::Format("%s: error %d: %s", path.c_str(), result, FirstError(log).c_str());
	return summary;
}
