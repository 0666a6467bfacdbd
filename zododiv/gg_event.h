#pragma once

// Timed key values of a script node: one track per kind, each event holding the value
// at its time; values between two events are blended, optionally shaped by a power.

#include "zododiv/gg_colour.h"
#include "zododiv/zododiv.h"

#include <string>

enum GG_EventKind {
	GG_EVENT_PLAY = 0,
	GG_EVENT_SETSPACING,
	GG_EVENT_PAUSE,
	GG_EVENT_MUTE,
	GG_EVENT_HIDE,
	GG_EVENT_SETPLAYMODE,
	GG_EVENT_SETTIMESCALE,
	GG_EVENT_SETPOS,
	GG_EVENT_SETROT,
	GG_EVENT_SETSCALE,
	GG_EVENT_SETCOLOR,
	GG_EVENT_SETVOLUME,
	GG_EVENT_KIND_COUNT
};

// One value per event kind, in kind order; a fresh state holds the defaults.
struct GG_ActorState {
	int play = 1;
	GG_Vector2D spacing = {0, 0};
	int pause = 0;
	int mute = 0;
	int hide = 0;
	int playMode = 0;
	float timeScale = 1;
	GG_Vector2D position = {0, 0};
	float rotation = 0;  // degrees, counter-clockwise
	GG_Vector2D scale = {1, 1};
	GG_Colour colour = {1, 1, 1, 1};
	float volume = 1;
};

// The field of a state that events of a kind set (kind 0 ... 11).
void* GG_StateField(GG_ActorState* state, int kind);

class GG_Event {
public:
	explicit GG_Event(int kind) : Kind(kind) {}
	virtual ~GG_Event() = default;
	GG_Event(const GG_Event&) = delete;
	GG_Event& operator=(const GG_Event&) = delete;

	// Parses the data from the text after the event name, up to a "^" or the end:
	// 0, or -7 when it is not exactly the kind's numbers.
	virtual int read(const char* data) = 0;
	// The data as written; false when a value cannot be written (not finite).
	virtual bool dataText(std::string* out) const = 0;
	virtual unsigned int dataSize() const = 0;
	virtual void getData(void* out) const = 0;
	virtual void setData(const void* in) = 0;
	// The value at time between this event and next (an event of the same track, later).
	virtual void interpolate(int time, const GG_Event* next, void* out) const = 0;

	// Index of an event name (exact), or -1.
	static int getEventID(const char* name);
	static const char* getEventName(int kind);
	static unsigned int getDataSize(unsigned int kind);
	// An optional "^p" in text: a power p with |p| >= 1 shapes the blend after this
	// event; anything else leaves it linear.
	void readInterp(const char* text);
	// u^power for power >= 0, 1 - (1 - u)^-power for a negative power.
	float linToExpT(float u) const;

	int getKind() const { return Kind; }
	int getTime() const { return Time; }
	void setTime(int time) { Time = time; }
	float getPower() const { return Power; }
	bool isShaped() const { return Shaped != 0; }

protected:
	// The blend factor at time towards next, shaped when this event says so.
	float blendFactor(int time, const GG_Event* next) const;

private:
	int Kind;
	int Time = 0;
	float Power = 1;
	int Shaped = 0;
};

// An event of a kind (0 ... 11), or null for any other kind.
GG_Event* GG_EventCreate(int kind);
