/*
 * Parses, writes, plays and hit-tests a tree of timed script nodes. read takes a block line by
 * line up to END: a line naming an actor goes to readChild, which calls read again for the nested
 * block, and other lines go to readEvent, which files the event in its kind's track in time order.
 * getActorState samples the tracks at one moment. doFrame, detectHit and findHit start from that
 * state and recurse into the children, with time shifted to each child's own start.
 */
#include "zododiv/gg_script.h"

#include "zododiv/gg_file.h"
#include "zododiv/gg_log.h"
#include "zododiv/gg_renderer.h"
#include "zododiv/gg_string.h"

#include <algorithm>
#include <cstring>

using namespace GG_MovieFormat;

namespace {

const char LOG_PREFIX[] = "error: GG_Script::read -- ";

// Null tells read that the word is no actor, so the line is then tried as an event.
GG_Actor* FindActor(const std::vector<GG_Actor*>& actors, const char* name)
{
	for (GG_Actor* actor : actors) {
		if (actor->cmpKeyWord(name)) return actor;
	}
	return nullptr;
}

} // namespace

bool GG_ReadAppID(const char* word, const GG_AppIDList& ids, int* value)
{
	// Numbers are tried first, so a name that parses as a number is never looked up in ids.
	if (ParseInt(word, value)) return true;
	char name[NAME_SIZE];
	if (std::strlen(word) >= sizeof name) return false;
	// Upper-cased in a copy because word belongs to the caller. The names in ids are compared as
	// stored, so only upper-case ones can match.
	std::strcpy(name, word);
	GG_String::capitalize(name);
	for (const GG_AppID& id : ids) {
		if (std::strcmp(id.name, name) == 0) {
			*value = id.value;
			return true;
		}
	}
	return false;
}

int GG_Script::read(GG_File* file, const std::vector<GG_Actor*>& actors, const GG_AppIDList& ids, int depth)
{
	// The time that applies to a line without a time of its own. It carries over from line to line
	// and is not forced to increase.
	int cursor = 0;
	char line[LINE_SIZE];
	for (;;) {
		const int got = ReadLine(file, line, sizeof line);
		if (got < 0) return got;
		if (got == LINE_EOF) {
			GG_logf("%send of file before END", LOG_PREFIX);
			return GG_ERR_UNEXPECTED_EOF;
		}
		char word[LINE_SIZE];
		char* wordStart = GG_String::skipWhiteSpace(line);
		char* rest = GG_String::getWord(wordStart, word, sizeof word);
		int time = 0;
		if (ParseInt(word, &time)) {
			if (time < 0) {
				GG_logf("%scannot use negative time index", LOG_PREFIX);
				return GG_ERR_SYNTAX;
			}
			if (time > MAX_TIME) {
				GG_logf("%stime index above %d ms", LOG_PREFIX, MAX_TIME);
				return GG_ERR_SYNTAX;
			}
			cursor = time;
			// wordStart moves past the time as well, because readEvent expects its text to begin
			// at the event name.
			wordStart = GG_String::skipWhiteSpace(rest);
			rest = GG_String::getWord(wordStart, word, sizeof word);
		}
		// Done before the END test so that the time on END counts: "3000 END" raises a shorter
		// duration to 3000.
		Duration = std::max(Duration, cursor);
		// No word was left to read, as in a line holding just "500".
		if (!rest) {
			GG_logf("%sno event or actor in line: %s", LOG_PREFIX, line);
			return GG_ERR_SYNTAX;
		}
		GG_String::capitalize(word);
		// END is tested before actors, and actors before events, so an actor whose keyword equals
		// an event name takes the line.
		if (std::strcmp(word, END) == 0) return 0;

		if (GG_Actor* actor = FindActor(actors, word)) {
			int end = 0;
			const int result = readChild(rest, actor, cursor, file, actors, ids, depth, &end);
			if (result != 0) return result;
			// Lines after a child continue at its end. A child started at 500 that lasts 2000 ms
			// moves the cursor to 2500, and an event line without a time then lands at 2500.
			cursor = end;
			Duration = std::max(Duration, end);
			continue;
		}
		const int result = readEvent(wordStart, cursor);
		if (result != 0) {
			// readEvent's messages end in "in line:"; this supplies the line itself.
			GG_logStr(line);
			return result;
		}
	}
}

int GG_Script::readChild(char* rest, GG_Actor* actor, int time, GG_File* file, const std::vector<GG_Actor*>& actors,
	const GG_AppIDList& ids, int depth, int* end)
{
	// The outermost block has depth 0, so the deepest one accepted has depth MAX_SCRIPT_DEPTH - 1.
	// The limit bounds the recursion between read and readChild, which puts several line buffers
	// on the stack at each level.
	if (depth + 1 >= MAX_SCRIPT_DEPTH) {
		GG_logf("%sscripts nested more than %d deep", LOG_PREFIX, MAX_SCRIPT_DEPTH);
		return GG_ERR_SYNTAX;
	}
	auto child = std::make_unique<GG_Script>();
	char word[LINE_SIZE];
	char* after = GG_String::getWord(rest, word, sizeof word);
	// The field name is compared as written, since only the actor's keyword was upper-cased by
	// read.
	if (after && (std::strcmp(word, HIT_ID_FIELD) == 0 || std::strcmp(word, ID_FIELD) == 0)) {
		GG_String::getWord(after, word, sizeof word);
		if (!GG_ReadAppID(word, ids, &child->HitID)) {
			GG_logf("%sundefined application ID name: '%s'", LOG_PREFIX, word);
			return GG_ERR_SYNTAX;
		}
	}
	child->Actor = actor;
	child->Start = time;
	// Starts from the actor's own length; read can raise it for later events, children or the time
	// on END but never lowers it.
	child->Duration = actor->getDuration();
	const int result = child->read(file, actors, ids, depth + 1);
	if (result != 0) return result;
	// Added as long long so that the sum cannot overflow before it is compared. Once it has
	// passed, the int sum below is in range.
	if (static_cast<long long>(time) + child->Duration > MAX_TIME) {
		GG_logf("%s%s ends after %d ms", LOG_PREFIX, actor->getKeyWord(), MAX_TIME);
		return GG_ERR_SYNTAX;
	}
	*end = time + child->Duration;
	// Attached only after its whole block was read; on the earlier error returns the unique_ptr
	// destroys the partial child.
	Children.push_back(std::move(child));
	return 0;
}

int GG_Script::readEvent(char* text, int time)
{
	char name[LINE_SIZE];
	char* data = GG_String::getWord(text, name, sizeof name);
	GG_String::capitalize(name);
	const int kind = GG_Event::getEventID(name);
	std::unique_ptr<GG_Event> event(GG_EventCreate(kind));
	if (!event) {
		GG_logf("%sunknown event or actor '%s' in line:", LOG_PREFIX, name);
		return GG_ERR_SYNTAX;
	}
	// The time has to be set before addEvent, which sorts by it.
	event->setTime(time);
	if (event->read(data ? data : "") != 0) {
		GG_logf("%sbad %s values in line:", LOG_PREFIX, name);
		return GG_ERR_SYNTAX;
	}
	event->readInterp(data ? data : "");
	addEvent(event.release());
	return 0;
}

void GG_Script::addEvent(GG_Event* event)
{
	// The kind is used as an index without a check, so it must lie between 0 and
	// GG_EVENT_KIND_COUNT - 1.
	std::vector<std::unique_ptr<GG_Event>>& track = Tracks[event->getKind()];
	// Inserting before the first later event keeps the track sorted, and events of equal time stay
	// in the order they were added. With events at 0, 100 and 200, another one at 100 goes between
	// 100 and 200. findEvents relies on this order.
	auto later = std::find_if(track.begin(), track.end(),
		[&](const std::unique_ptr<GG_Event>& e) { return e->getTime() > event->getTime(); });
	track.insert(later, std::unique_ptr<GG_Event>(event));
}

void GG_Script::write(std::string* out, bool master) const
{
	if (master) {
		*out += SCRIPT;
		*out += "\n";
	} else if (HitID != 0) {
		// A HitID of 0 means that the node has none, so the field is left out. Nodes other than
		// the master must have an actor here.
		GG_AppendLine(out, "%d %s %s %d\n", Start, Actor->getKeyWord(), HIT_ID_FIELD, HitID);
	} else {
		GG_AppendLine(out, "%d %s\n", Start, Actor->getKeyWord());
	}
	// Children may come before the events although each moves the reader's cursor, because every
	// line written carries its own time.
	for (const std::unique_ptr<GG_Script>& child : Children) child->write(out, false);
	for (int kind = 0; kind < GG_EVENT_KIND_COUNT; ++kind) {
		for (const std::unique_ptr<GG_Event>& event : Tracks[kind]) {
			std::string data;
			// The value is composed before anything is appended, so a dropped event leaves no
			// half-written line.
			if (!event->dataText(&data)) {
				GG_logf("GG_Movie_impl::write() -- %s event at %d ms dropped: its value is not a finite number",
					GG_Event::getEventName(kind), event->getTime());
				continue;
			}
			GG_AppendLine(out, "%d %s %s", event->getTime(), GG_Event::getEventName(kind), data.c_str());
			if (event->isShaped()) GG_AppendLine(out, " ^%f", static_cast<double>(event->getPower()));
			*out += "\n";
		}
	}
	// The time on END keeps a duration longer than the last event or child.
	GG_AppendLine(out, "%d %s\n", Duration, END);
}

void GG_Script::findEvents(int time, int kind, const GG_Event** previous, const GG_Event** next) const
{
	*previous = nullptr;
	*next = nullptr;
	// With events at 0, 100, 100 and 200, time 100 yields the second event at 100 as previous and
	// the one at 200 as next. Before the first event previous stays null, and in an empty track
	// both do.
	for (const std::unique_ptr<GG_Event>& event : Tracks[kind]) {
		if (event->getTime() > time) {
			*next = event.get();
			return;
		}
		*previous = event.get();
	}
}

bool GG_Script::getActorState(int time, GG_ActorState* state) const
{
	// The end itself still counts: at time == Duration the node has a state.
	if (time > Duration) return false;
	for (int kind = 0; kind < GG_EVENT_KIND_COUNT; ++kind) {
		const GG_Event* previous;
		const GG_Event* next;
		findEvents(time, kind, &previous, &next);
		// With no event yet, the field keeps the value the caller's state came with.
		if (!previous) continue;
		void* field = GG_StateField(state, kind);
		if (next) {
			previous->interpolate(time, next, field);
		} else {
			previous->getData(field);
		}
	}
	return true;
}

int GG_Script::doFrame(const GG_ActorState& parent, int t, int dt)
{
	GG_ActorState state;
	// True for the one frame in which the end is reached. With Duration 1000, t 990 and dt 20 the
	// actor is stopped, and the state test below then fails for 1010, so nothing is drawn.
	if (Actor && t < Duration && Duration <= t + dt) Actor->stop();
	const int end = t + dt;
	if (!getActorState(end, &state)) return 0;

	// Play needs both levels, while pause, mute or hide at either level is enough; time scale and
	// colour multiply down the tree. Position, rotation and scale are not merged here because the
	// renderer's transform stack combines them.
	state.play = state.play && parent.play;
	state.timeScale *= parent.timeScale;
	state.pause = parent.pause || state.pause;
	state.mute = parent.mute || state.mute;
	state.hide = parent.hide || state.hide;
	state.colour.alpha *= parent.colour.alpha;
	state.colour.red *= parent.colour.red;
	state.colour.green *= parent.colour.green;
	state.colour.blue *= parent.colour.blue;

	// The actor's own time window within this frame.
	const int actorDuration = Actor ? Actor->getDuration() : 0;
	int windowStart = t, windowLength = dt;
	if (end >= actorDuration) {
		if (state.playMode == GG_Actor::HANG) {
			// Past its end the actor stays on its last moment.
			windowStart = std::min(t, actorDuration);
			windowLength = actorDuration - windowStart;
		} else if (state.playMode == GG_Actor::LOOP) {
			// With an actor of 300 ms and dt 20, end 350 wraps to 50 and plays 30 to 50. End 310
			// wraps to 10, less than dt, so the window is cut to 0 to 10. A zero duration must not
			// reach the modulo.
			const int wrapped = actorDuration < 1 ? 0 : end % actorDuration;
			if (wrapped < dt) {
				windowStart = 0;
				windowLength = wrapped;
			} else {
				windowStart = wrapped - dt;
			}
		} else {
			windowStart = end - dt;
		}
	}

	GG_Renderer* renderer = GG_GetRenderer();
	renderer->pushTransform(state.position.x, state.position.y, state.rotation, state.scale.x, state.scale.y);
	int result = 0;
	if (Actor) result = Actor->doFrame(state, windowStart, windowLength);
	if (result == 0) {
		for (const std::unique_ptr<GG_Script>& child : Children) {
			if (end < child->Start || child->Start + child->Duration < t) continue;
			if (t < child->Start) {
				// The child begins within this frame and gets only the part after its start: t 90,
				// dt 20 and Start 100 leave it 10 ms from its time 0.
				result = child->doFrame(state, 0, dt + t - child->Start);
			} else {
				result = child->doFrame(state, t - child->Start, dt);
			}
			// Leaves the loop rather than the method, so that popTransform still balances the push
			// above.
			if (result != 0) break;
		}
	}
	renderer->popTransform();
	return result;
}

void GG_Script::stop()
{
	if (Actor) Actor->stop();
	for (const std::unique_ptr<GG_Script>& child : Children) child->stop();
}

GG_Matrix3f GG_Script::nodeMatrix(const GG_Matrix3f& parent, const GG_ActorState& state) const
{
	// Takes the same values in the same order as pushTransform in doFrame; the two must stay in
	// step, or hits would miss what is drawn.
	return parent.transformed(state.position.x, state.position.y, state.rotation, state.scale.x, state.scale.y);
}

bool GG_Script::detectHit(const GG_Matrix3f& matrix, float x, float y, int t, int id) const
{
	GG_ActorState state;
	if (!getActorState(t, &state)) return false;
	const GG_Matrix3f node = nodeMatrix(matrix, state);
	for (const std::unique_ptr<GG_Script>& child : Children) {
		// Both ends of the child's span count, matching the test in getActorState.
		if (child->Start <= t && t <= child->Start + child->Duration &&
			child->detectHit(node, x, y, t - child->Start, id)) {
			return true;
		}
	}
	// A nested movie is asked whatever this node's HitID is, since the id may belong to a node
	// inside it.
	if (Actor && (HitID == id || Actor->isMovie())) return Actor->detectHit(node, x, y, t, id);
	return false;
}

bool GG_Script::findHit(const GG_Matrix3f& matrix, float x, float y, int t, int* id) const
{
	GG_ActorState state;
	if (!getActorState(t, &state)) return false;
	const GG_Matrix3f node = nodeMatrix(matrix, state);
	for (const std::unique_ptr<GG_Script>& child : Children) {
		if (child->Start <= t && t <= child->Start + child->Duration && child->findHit(node, x, y, t - child->Start, id)) {
			return true;
		}
	}
	if (!Actor) return false;
	// A nested movie reports the id itself, so this node's HitID does not replace it.
	if (Actor->isMovie()) return Actor->findHit(node, x, y, t, id);
	if (HitID != 0 && Actor->findHit(node, x, y, t, id)) {
		*id = HitID;
		return true;
	}
	return false;
}
