#pragma once

// The things a movie shows: text lines and boxes, polygons, sounds and nested movies.
// Each reads its block of the movie file (its header line is the movie's), writes it
// back and draws one frame at a time under the transform its script node set.

#include "zododiv/gg_event.h"
#include "zododiv/gg_matrix.h"
#include "zododiv/gg_movieformat.h"

#include <string>
#include <vector>

class GG_File;
class GG_Resource;

// An application ID of an include file: the name a movie uses for a number.
struct GG_AppID {
	char name[GG_MovieFormat::NAME_SIZE];
	int value;
};
typedef std::vector<GG_AppID> GG_AppIDList;

class GG_Actor {
public:
	enum PlayMode { TOEND = 0, HANG = 1, LOOP = 2 };

	GG_Actor(int playMode, bool movieFlag);
	// The common keywords END, PLAYMODE and DURATION (exact case): 1 for a handled
	// line, 2 for END, 0 for another keyword, -7 for a bad value.
	virtual int parseLine(char* line, GG_File* file);
	virtual ~GG_Actor();
	GG_Actor(const GG_Actor&) = delete;
	GG_Actor& operator=(const GG_Actor&) = delete;

	// Reads the block after the header line up to its END.
	virtual int read(GG_File* file) = 0;
	// Appends the block as the reader reads it back; 0, or -1 for a play mode the
	// format has no word for.
	virtual int write(std::string* out) const = 0;
	virtual GG_Actor* findChild(int applicationID);
	// t: local time at the frame start, dt: frame length (ms); the renderer's matrix
	// holds the node's transform.
	virtual int doFrame(const GG_ActorState& state, int t, int dt);
	virtual void stop();
	virtual bool detectHit(const GG_Matrix3f& matrix, float x, float y, int t, int id);
	virtual bool findHit(const GG_Matrix3f& matrix, float x, float y, int t, int* id);

	// -3 for an empty name or one of NAME_SIZE characters or more.
	int setKeyWord(const char* name);
	const char* getKeyWord() const { return Name; }
	bool cmpKeyWord(const char* name) const;
	void setText(const char* text);
	const char* getText() const { return Text.c_str(); }
	bool hasText() const { return !Text.empty(); }
	int getDuration() const { return Duration; }
	int getPlayMode() const { return PlayMode; }
	int setPlayMode(int mode);
	// "TOEND", "HANG" or "LOOP" (exact case): 0, else -7.
	int readPlayMode(const char* word);
	int getAppID() const { return AppID; }
	void setAppID(int id) { AppID = id; }
	bool isMovie() const { return MovieFlag; }

protected:
	// "KEYWORD NAME[ ID= n]\n".
	void writeHeader(std::string* out, const char* keyword) const;
	// PLAYMODE, DURATION when set, END.
	int writeTail(std::string* out) const;
	// Reads lines through parseLine until END: 0, the line's error, -7 for an unknown
	// keyword, or eofResult at the end of the file.
	int readBlock(GG_File* file, int eofResult);
	void setDuration(int duration) { Duration = duration; }

	std::string Text;
	GG_Resource* Resource = nullptr;  // one reference, released with the actor
	float Bounds[4] = {0, 0, 0, 0};   // min x, min y, max x, max y

private:
	char Name[GG_MovieFormat::NAME_SIZE] = "";
	int AppID = 0;
	int PlayMode;
	bool MovieFlag;
	int Duration = 0;
};

// Cuts the frame (t, dt) of something duration ms long by its play mode once the
// frame reaches the end: HANG stops at the end, LOOP wraps to the frame's last part in
// the loop, TOEND stops at the end and returns false when the frame starts past it.
// A HANG frame that starts past the end becomes the zero-length frame at the end.
bool GG_CutFrame(int playMode, int duration, int* t, int* dt);
// The time a hit test looks at: t, or past the end the end (HANG) or t wrapped (LOOP);
// false for TOEND past the end.
bool GG_HitTime(int playMode, int duration, int t, int* out);

// Appends formatted text of at most two lines to out: the writers' helper.
[[gnu::format(printf, 2, 3)]] void GG_AppendLine(std::string* out, const char* format, ...);
