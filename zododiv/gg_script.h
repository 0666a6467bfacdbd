#pragma once

// A movie's timing: a tree of script nodes. Each node may drive one actor, holds one
// track of timed events per kind and child nodes placed at start times on its own
// timeline. Drawing evaluates the tracks at the frame's end, combines the result with
// the parent's state and recurses; hit tests do the same with a 3 x 3 matrix.

#include "zododiv/gg_actor.h"
#include "zododiv/gg_event.h"
#include "zododiv/gg_matrix.h"

#include <memory>
#include <string>
#include <vector>

class GG_File;

class GG_Script {
public:
	GG_Script() = default;
	GG_Script(const GG_Script&) = delete;
	GG_Script& operator=(const GG_Script&) = delete;

	// Reads a block up to its END: 0, -6 (end of file first) or -7; problems are
	// logged. depth: how many blocks enclose this one.
	int read(GG_File* file, const std::vector<GG_Actor*>& actors, const GG_AppIDList& ids, int depth = 0);
	// One event line (from the event name) at a time.
	int readEvent(char* text, int time);
	// After every event of the kind's track whose time is not later; the script owns it.
	void addEvent(GG_Event* event);
	void addChild(std::unique_ptr<GG_Script> child) { Children.push_back(std::move(child)); }
	// Appends the block; master: the movie's SCRIPT block. Events whose values cannot
	// be written are dropped and logged.
	void write(std::string* out, bool master) const;

	// The last event of the track at or before time and the first after it (or null).
	void findEvents(int time, int kind, const GG_Event** previous, const GG_Event** next) const;
	// Every track at time into state; false when time is past the duration.
	bool getActorState(int time, GG_ActorState* state) const;
	int doFrame(const GG_ActorState& parent, int t, int dt);
	void stop();
	bool detectHit(const GG_Matrix3f& matrix, float x, float y, int t, int id) const;
	bool findHit(const GG_Matrix3f& matrix, float x, float y, int t, int* id) const;

	int getHitID() const { return HitID; }
	int getStart() const { return Start; }
	int getDuration() const { return Duration; }
	GG_Actor* getActor() const { return Actor; }
	const std::vector<std::unique_ptr<GG_Script>>& getChildren() const { return Children; }
	const std::vector<std::unique_ptr<GG_Event>>& getTrack(int kind) const { return Tracks[kind]; }

	void setActor(GG_Actor* actor) { Actor = actor; }
	void setHitID(int id) { HitID = id; }
	void setStart(int start) { Start = start; }
	void setDuration(int duration) { Duration = duration; }

private:
	int readChild(char* rest, GG_Actor* actor, int time, GG_File* file, const std::vector<GG_Actor*>& actors,
		const GG_AppIDList& ids, int depth, int* end);
	GG_Matrix3f nodeMatrix(const GG_Matrix3f& parent, const GG_ActorState& state) const;

	int HitID = 0;
	int Start = 0;
	int Duration = 0;
	GG_Actor* Actor = nullptr;  // owned by the movie
	std::vector<std::unique_ptr<GG_Event>> Tracks[GG_EVENT_KIND_COUNT];
	std::vector<std::unique_ptr<GG_Script>> Children;
};

// The value of an "id=" or "ID=" word: a decimal number or a name among ids
// (compared upper-cased). False when it is neither.
bool GG_ReadAppID(const char* word, const GG_AppIDList& ids, int* value);
