/*
 * Implements the events of a node's tracks: text is parsed into a value, which can be written
 * back, copied as raw bytes or blended towards the next event. One class covers the kinds with a
 * single integer, a template those with N floats, and GG_EventCreate picks between them. The raw
 * bytes have the layout of the matching GG_ActorState field, so the pointer from GG_StateField can
 * serve as the output of getData or interpolate. The tables are indexed by kind and must keep the
 * order of GG_EventKind.
 */
#include "zododiv/gg_event.h"

#include "zododiv/gg_movieformat.h"
#include "zododiv/gg_string.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char EVENT_NAMES[GG_EVENT_KIND_COUNT][32] = {"PLAY", "SETSPACING", "PAUSE", "MUTE", "HIDE", "SETPLAYMODE",
	"SETTIMESCALE", "SETPOS", "SETROT", "SETSCALE", "SETCOLOR", "SETVOLUME"};
const unsigned int DATA_SIZES[GG_EVENT_KIND_COUNT] = {4, 8, 4, 4, 4, 4, 4, 8, 4, 8, 16, 4};

// The sum is 72 bytes. Padding or a new field without a kind breaks the build here; two fields
// swapped would not.
static_assert(sizeof(GG_ActorState) == 4 + 8 + 4 + 4 + 4 + 4 + 4 + 8 + 4 + 8 + 16 + 4,
	"the state is one field per event kind, of the kind's data size");

const size_t FIELD_OFFSETS[GG_EVENT_KIND_COUNT] = {offsetof(GG_ActorState, play), offsetof(GG_ActorState, spacing),
	offsetof(GG_ActorState, pause), offsetof(GG_ActorState, mute), offsetof(GG_ActorState, hide),
	offsetof(GG_ActorState, playMode), offsetof(GG_ActorState, timeScale), offsetof(GG_ActorState, position),
	offsetof(GG_ActorState, rotation), offsetof(GG_ActorState, scale), offsetof(GG_ActorState, colour),
	offsetof(GG_ActorState, volume)};

// The words of the data text before any "^".
std::vector<std::string> DataWords(const char* data)
{
	// Works on a copy, so the caller's text keeps its "^" part for readInterp.
	std::string text(data);
	const size_t caret = text.find('^');
	if (caret != std::string::npos) text.resize(caret);
	std::vector<std::string> words;
	char word[GG_MovieFormat::LINE_SIZE];
	for (char* p = text.data(); p && (p = GG_String::getWord(p, word, sizeof word));) words.push_back(word);
	return words;
}

// PLAY, PAUSE, MUTE, HIDE hold until the next event; SETPLAYMODE blends and truncates.
class GG_IntEvent : public GG_Event {
public:
	GG_IntEvent(int kind, bool blends) : GG_Event(kind), Blends(blends) {}

	int read(const char* data) override
	{
		const std::vector<std::string> words = DataWords(data);
		if (words.size() != 1) return GG_ERR_SYNTAX;
		if (Blends) {
			// A play mode may be given by name, whose index is the value, or as a plain number,
			// which is tried after the names.
			for (int mode = 0; mode < 3; ++mode) {
				if (words[0] == GG_MovieFormat::PLAYMODE_NAMES[mode]) {
					Value = mode;
					return 0;
				}
			}
		}
		return GG_MovieFormat::ParseInt(words[0].c_str(), &Value) ? 0 : GG_ERR_SYNTAX;
	}
	bool dataText(std::string* out) const override
	{
		*out = std::to_string(Value);
		return true;
	}
	unsigned int dataSize() const override { return sizeof Value; }
	void getData(void* out) const override { std::memcpy(out, &Value, sizeof Value); }
	void setData(const void* in) override { std::memcpy(&Value, in, sizeof Value); }
	void interpolate(int time, const GG_Event* next, void* out) const override
	{
		int value = Value;
		if (Blends) {
			// Only the blending kind looks at next, which must be an event of the same kind for
			// the cast to hold.
			const float u = blendFactor(time, next);
			const int target = static_cast<const GG_IntEvent*>(next)->Value;
			// The cast cuts towards zero: from 0 to 2 at u = 0.75 the blend is 1.5 and the result
			// 1, so 2 is not reached before the next event.
			value = static_cast<int>(static_cast<float>(Value) * (1 - u) + static_cast<float>(target) * u);
		}
		std::memcpy(out, &value, sizeof value);
	}

private:
	bool Blends;
	int Value = 0;
};

// SETTIMESCALE, SETROT, SETVOLUME (1), SETSPACING, SETPOS, SETSCALE (2), SETCOLOR (4).
template <int N> class GG_FloatsEvent : public GG_Event {
public:
	explicit GG_FloatsEvent(int kind) : GG_Event(kind) {}

	int read(const char* data) override
	{
		const std::vector<std::string> words = DataWords(data);
		if (words.size() != N) return GG_ERR_SYNTAX;
		// A bad number part way leaves the values before it already replaced.
		for (int i = 0; i < N; ++i) {
			if (!GG_MovieFormat::ParseFloat(words[i].c_str(), &Values[i])) return GG_ERR_SYNTAX;
		}
		return 0;
	}
	bool dataText(std::string* out) const override
	{
		out->clear();
		for (int i = 0; i < N; ++i) {
			if (!std::isfinite(Values[i])) return false;
			char number[64];
			// The longest float has 39 digits before the point; with a space, a sign, the point
			// and six decimals that is 48 characters, well inside the buffer.
			std::snprintf(number, sizeof number, i ? " %f" : "%f", static_cast<double>(Values[i]));
			*out += number;
		}
		return true;
	}
	unsigned int dataSize() const override { return sizeof Values; }
	void getData(void* out) const override { std::memcpy(out, Values, sizeof Values); }
	void setData(const void* in) override { std::memcpy(Values, in, sizeof Values); }
	void interpolate(int time, const GG_Event* next, void* out) const override
	{
		const float u = blendFactor(time, next);
		const float* target = static_cast<const GG_FloatsEvent*>(next)->Values;
		float values[N];
		for (int i = 0; i < N; ++i) values[i] = Values[i] * (1 - u) + target[i] * u;
		std::memcpy(out, values, sizeof values);
	}

private:
	float Values[N] = {};
};

} // namespace

// The kind is not checked here, so it must be a valid one.
void* GG_StateField(GG_ActorState* state, int kind)
{
	return reinterpret_cast<char*>(state) + FIELD_OFFSETS[kind];
}

int GG_Event::getEventID(const char* name)
{
	for (int kind = 0; kind < GG_EVENT_KIND_COUNT; ++kind) {
		if (std::strcmp(name, EVENT_NAMES[kind]) == 0) return kind;
	}
	return -1;
}

const char* GG_Event::getEventName(int kind)
{
	return kind >= 0 && kind < GG_EVENT_KIND_COUNT ? EVENT_NAMES[kind] : "";
}

unsigned int GG_Event::getDataSize(unsigned int kind)
{
	// The parameter is unsigned, so a negative kind arrives as a huge number and gives 0.
	return kind < GG_EVENT_KIND_COUNT ? DATA_SIZES[kind] : 0;
}

void GG_Event::readInterp(const char* text)
{
	// Resetting first means that every early return below leaves the event linear, even if it was
	// shaped before.
	Power = 1;
	Shaped = 0;
	const char* caret = std::strchr(text, '^');
	if (!caret) return;
	char word[GG_MovieFormat::LINE_SIZE];
	std::snprintf(word, sizeof word, "%s", caret + 1);
	char number[GG_MovieFormat::LINE_SIZE];
	float power = 0;
	// A power that is not a finite number would turn every blended value into NaN.
	if (!GG_String::getWord(word, number, sizeof number) || !GG_MovieFormat::ParseFloat(number, &power)) return;
	if (power <= -1 || power >= 1) {
		Power = power;
		Shaped = 1;
	}
}

float GG_Event::linToExpT(float u) const
{
	// A power of 2 starts slowly and turns u = 0.5 into 0.25; -2 ends slowly and gives 1 - 0.5 *
	// 0.5 = 0.75. Both keep 0 and 1 in place. Outside 0 ... 1 a fractional power can yield NaN.
	if (Power >= 0) return std::pow(u, Power);
	return 1 - std::pow(1 - u, -Power);
}

float GG_Event::blendFactor(int time, const GG_Event* next) const
{
	// The two events must have different times, or this divides by zero. With events at 1000 and
	// 3000, time 1500 gives 0.25, which a power of 2 shapes to 0.0625.
	const float u = static_cast<float>(time - Time) / static_cast<float>(next->Time - Time);
	return Shaped ? linToExpT(u) : u;
}

GG_Event* GG_EventCreate(int kind)
{
	// The caller owns the new event. The class chosen must store as many bytes as DATA_SIZES lists
	// for the kind, since state fields are filled from it.
	switch (kind) {
	case GG_EVENT_PLAY:
	case GG_EVENT_PAUSE:
	case GG_EVENT_MUTE:
	case GG_EVENT_HIDE: return new GG_IntEvent(kind, false);
	case GG_EVENT_SETPLAYMODE: return new GG_IntEvent(kind, true);
	case GG_EVENT_SETTIMESCALE:
	case GG_EVENT_SETROT:
	case GG_EVENT_SETVOLUME: return new GG_FloatsEvent<1>(kind);
	case GG_EVENT_SETSPACING:
	case GG_EVENT_SETPOS:
	case GG_EVENT_SETSCALE: return new GG_FloatsEvent<2>(kind);
	case GG_EVENT_SETCOLOR: return new GG_FloatsEvent<4>(kind);
	default: return nullptr;
	}
}
