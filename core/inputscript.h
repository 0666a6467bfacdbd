#pragma once

#include "core/inputstate.h"

#include <cstdint>
#include <string>
#include <vector>

// A timed input script: the controls a rider is driven by, as a small text file. Each
// line is "<milliseconds> <control> <value>"; a control keeps its value until a later
// line changes it, and everything starts released and centred. '#' starts a comment.
//
//     # a jump after a second of steering left
//     0     tilt     -0.6
//     1000  tilt     0
//     1000  control  1      # the jump button: held ...
//     1400  control  0      # ... and released
//
// Controls: the axes pitch, yaw, tilt and throttle (-1 .. 1), the pointer speeds
// mousex and mousey, mousebuttons (a bit mask 0 .. 7), and the 34 buttons by name
// (control, shift, space, alt, up, down, right, left, e, d, f, s, i, k, l, j, g, b, n,
// v, enter, escape, f1 .. f12) or as button0 .. button33, held with 1 and released
// with 0. Times are whole milliseconds from the start, in order.
namespace InputScript {

constexpr int MAX_TICKS = 24 * 3600 * 1000;
constexpr size_t MAX_EVENTS = 1000000;
// Every event on a line of its own with room for a comment: a larger file is refused
// unread, as is one that is no regular file.
constexpr uint64_t MAX_FILE_BYTES = uint64_t(64) << 20;
constexpr float MAX_POINTER_SPEED = 10000;

enum Control : int {
	PITCH = 0,
	YAW,
	TILT,
	THROTTLE,
	MOUSE_X,
	MOUSE_Y,
	MOUSE_BUTTONS,
	FIRST_BUTTON, // FIRST_BUTTON + Input::ButtonID
	CONTROL_COUNT = FIRST_BUTTON + Input::BUTTON_COUNT
};

struct Event {
	int Ticks = 0;
	int Control = PITCH;
	float Value = 0;

	bool operator==(const Event&) const = default;
};

// The name a script writes for a control.
std::string ControlName(int control);

// Throws Error naming the script and the line for anything it cannot read: an
// unknown control, a value outside its range, a time that goes back, a line that is
// not three words.
std::vector<Event> Parse(const std::string& text, const std::string& name);
std::vector<Event> Load(const std::string& path);
// The script text of the events; Parse reads it back to the same events.
std::string Format(const std::vector<Event>& events);

// Plays a script into control states, tick by tick.
class Player {
public:
	explicit Player(std::vector<Event> events) : Events(std::move(events)) {}
	// Applies every event up to and including ticks (which must not go back) and
	// writes the resulting control state.
	void Advance(int ticks, Input::InputState* state);

private:
	std::vector<Event> Events;
	size_t Next = 0;
	Input::InputState Current;
};

} // namespace InputScript
