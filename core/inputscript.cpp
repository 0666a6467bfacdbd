/*
 * Turns input script text into checked events and back, and plays them into control states. Load
 * reads the file and hands its text to Parse, which resolves and checks each line and throws at
 * the first bad one. Control numbers below FIRST_BUTTON index AXIS_NAMES and the others, less
 * FIRST_BUTTON, index BUTTON_NAMES, so both tables must keep the order of their enums. The player
 * walks the events once with a single cursor and relies on the time order that Parse enforces.
 */
#include "core/inputscript.h"

#include "core/error.h"
#include "formats/regularfile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace InputScript {
namespace {

constexpr const char* AXIS_NAMES[] = {"pitch", "yaw", "tilt", "throttle", "mousex", "mousey", "mousebuttons"};
constexpr const char* BUTTON_NAMES[Input::BUTTON_COUNT] = {"control", "shift", "space", "alt", "up", "down",
	"right", "left", "e", "d", "f", "s", "i", "k", "l", "j", "g", "b", "n", "v", "enter", "escape", "f1", "f2", "f3",
	"f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"};
// A script can hold no more than this per line that matters.
constexpr size_t MAX_LINE = 1000;

int FindControl(const std::string& word)
{
	for (int i = 0; i < FIRST_BUTTON; i++) {
		if (word == AXIS_NAMES[i]) return i;
	}
	for (int i = 0; i < Input::BUTTON_COUNT; i++) {
		if (word == BUTTON_NAMES[i]) return FIRST_BUTTON + i;
	}
	// Accepts one or two digits, so n cannot overflow: "button7" gives button 7, while "button34"
	// falls through to -1.
	if (word.size() > 6 && word.compare(0, 6, "button") == 0 && word.size() <= 8) {
		int n = 0;
		for (size_t i = 6; i < word.size(); i++) {
			if (word[i] < '0' || word[i] > '9') return -1;
			n = n * 10 + (word[i] - '0');
		}
		if (n < Input::BUTTON_COUNT) return FIRST_BUTTON + n;
	}
	return -1;
}

bool ParseNumber(const std::string& word, double* out)
{
	if (word.empty()) return false;
	// strtod reports overflow through errno, which it never clears itself. The end test refuses
	// "1x", and isfinite refuses "nan" and "inf", which strtod accepts.
	errno = 0;
	char* end = nullptr;
	*out = std::strtod(word.c_str(), &end);
	return errno == 0 && end && *end == 0 && std::isfinite(*out);
}

// Why the value does not fit the control; null when it does.
const char* RangeProblem(int control, double value)
{
	// The tests climb in the order of Control, so each needs only an upper bound, and what remains
	// is a button.
	if (control <= THROTTLE) return value >= -1 && value <= 1 ? nullptr : "an axis runs from -1 to 1";
	if (control <= MOUSE_Y) return std::fabs(value) <= MAX_POINTER_SPEED ? nullptr : "pointer speed too large";
	if (control == MOUSE_BUTTONS) {
		return value >= 0 && value <= 7 && value == std::floor(value) ? nullptr : "mouse buttons are a mask 0 to 7";
	}
	return value == 0 || value == 1 ? nullptr : "a button is 0 (up) or 1 (down)";
}

} // namespace

std::string ControlName(int control)
{
	if (control >= 0 && control < FIRST_BUTTON) return AXIS_NAMES[control];
	if (control >= FIRST_BUTTON && control < CONTROL_COUNT) return BUTTON_NAMES[control - FIRST_BUTTON];
	return "?";
}

std::vector<Event> Parse(const std::string& text, const std::string& name)
{
	std::vector<Event> events;
	std::istringstream lines(text);
	std::string line;
	int number = 0;
	int last = 0;
	while (std::getline(lines, line)) {
		number++;
		// It always throws, so the code after a failed check never runs. The widths keep name,
		// line number, reason and word within the 299 characters of an Error.
		const auto fail = [&](const char* what, const std::string& word) {
			throw Error::Format("%.120s:%d: %.60s '%.60s'", name.c_str(), number, what, word.c_str());
		};
		if (line.size() > MAX_LINE) fail("line too long", line.substr(0, 20));
		if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
		std::istringstream words(line);
		std::string time, control, value, extra;
		if (!(words >> time)) continue;
		if (!(words >> control >> value) || (words >> extra)) fail("expected <milliseconds> <control> <value>", line);

		double ticks = 0;
		// The range is checked before the conversions to int below, which are undefined for a
		// double that int cannot hold.
		if (!ParseNumber(time, &ticks) || ticks != std::floor(ticks) || ticks < 0 || ticks > MAX_TICKS) {
			fail("time is not whole milliseconds from 0 to 86400000", time);
		}
		// Equal times are allowed, so several controls can change in the same millisecond.
		if (int(ticks) < last) fail("time goes back", time);
		last = int(ticks);
		const int id = FindControl(control);
		if (id < 0) fail("unknown control", control);
		double v = 0;
		if (!ParseNumber(value, &v)) fail("value is not a number", value);
		if (const char* problem = RangeProblem(id, v)) fail(problem, value);
		if (events.size() >= MAX_EVENTS) fail("too many lines", time);
		events.push_back({int(ticks), id, float(v)});
	}
	return events;
}

std::vector<Event> Load(const std::string& path)
{
	std::vector<uint8_t> bytes;
	const RegularFile::Outcome outcome = RegularFile::Read(path.c_str(), MAX_FILE_BYTES, &bytes);
	if (outcome.status == RegularFile::Status::MISSING) {
		throw Error::Format("Can't open the input script '%.200s'", path.c_str());
	}
	if (!outcome.ok()) throw Error(outcome.message.c_str());
	return Parse(std::string(bytes.begin(), bytes.end()), path);
}

std::string Format(const std::vector<Event>& events)
{
	std::string out = "# milliseconds control value\n";
	char line[120];
	for (const Event& e : events) {
		// Nine significant digits are enough for a float to read back as the same value.
		std::snprintf(line, sizeof line, "%d %s %.9g\n", e.Ticks, ControlName(e.Control).c_str(), double(e.Value));
		out += line;
	}
	return out;
}

void Player::Advance(int ticks, Input::InputState* state)
{
	// Events due together apply in list order, so the last value for a control wins. With a press
	// at 1000 and a release at 1010, a call for 990 followed by one for 1020 shows only the
	// release. Current carries the held values from call to call.
	for (; Next < Events.size() && Events[Next].Ticks <= ticks; Next++) {
		const Event& e = Events[Next];
		switch (e.Control) {
		case PITCH: Current.Pitch = e.Value; break;
		case YAW: Current.Yaw = e.Value; break;
		case TILT: Current.Tilt = e.Value; break;
		case THROTTLE: Current.Throttle = e.Value; break;
		case MOUSE_X: Current.MouseSpeedX = e.Value; break;
		case MOUSE_Y: Current.MouseSpeedY = e.Value; break;
		case MOUSE_BUTTONS: Current.MouseButtons = int(e.Value); break;
		default: Current.Buttons[e.Control - FIRST_BUTTON] = e.Value != 0; break;
		}
	}
	*state = Current;
}

} // namespace InputScript
