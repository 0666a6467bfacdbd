// Timed input scripts: written and read back to the same events, every malformed line
// refused with the script's name, the line and the reason, and played into control
// states that hold until changed.
#include "core/error.h"
#include "core/inputscript.h"

#include "support/hostilefiles.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using InputScript::Event;

TEST(InputScript, FormatReadsBackToTheSameEvents)
{
	// The fixed seed makes each run check the same events.
	std::mt19937 random(7);
	std::uniform_int_distribution<int> control(0, InputScript::CONTROL_COUNT - 1), step(0, 40);
	std::uniform_real_distribution<float> axis(-1, 1), pointer(-500, 500);
	std::vector<Event> events;
	int ticks = 0;
	for (int i = 0; i < 2000; i++) {
		Event e;
		// Adding a step of 0 or more keeps the times from going back, which the parser refuses,
		// and gives some events the same time.
		e.Ticks = ticks += step(random);
		e.Control = control(random);
		// Relies on the order of the control numbers: axes first, then pointer speeds, the mouse
		// button mask, and single buttons. Each range stays within what the parser accepts for
		// that kind.
		if (e.Control <= InputScript::THROTTLE) e.Value = axis(random);
		else if (e.Control <= InputScript::MOUSE_Y) e.Value = pointer(random);
		else if (e.Control == InputScript::MOUSE_BUTTONS) e.Value = float(step(random) % 8);
		else e.Value = float(step(random) % 2);
		events.push_back(e);
	}
	// The comparison includes the float values, so Format has to write enough digits for each to
	// read back unchanged.
	EXPECT_EQ(InputScript::Parse(InputScript::Format(events), "round trip"), events);
	EXPECT_TRUE(InputScript::Parse("", "empty").empty());
	EXPECT_TRUE(InputScript::Parse("# only a comment\n\n   \n", "comments").empty());
}

TEST(InputScript, NamesAndNumbersOfButtonsAreTheSame)
{
	// A button can be written by name or by number: control is button0 and f12 is button33.
	const std::vector<Event> events = InputScript::Parse("0 control 1\n0 button0 0\n5 f12 1\n5 button33 0\n", "t");
	ASSERT_EQ(events.size(), 4u);
	EXPECT_EQ(events[0].Control, events[1].Control);
	EXPECT_EQ(events[2].Control, events[3].Control);
	EXPECT_EQ(events[2].Control, InputScript::FIRST_BUTTON + Input::F12);
}

TEST(InputScript, MalformedLinesNameTheScriptAndTheLine)
{
	const struct {
		const char* Text;
		const char* Message;
	} cases[] = {
		{"0 tilt", "ride.txt:1: expected <milliseconds> <control> <value>"},
		{"0 tilt 0.5 extra", "ride.txt:1: expected"},
		{"0 tilt 0.5\n# fine\n10 wobble 1", "ride.txt:3: unknown control 'wobble'"},
		{"10 tilt 0\n5 tilt 1", "ride.txt:2: time goes back '5'"},
		{"-1 tilt 0", "time is not whole milliseconds"},
		{"1.5 tilt 0", "time is not whole milliseconds"},
		{"99999999999 tilt 0", "time is not whole milliseconds"},
		{"0 tilt 1.5", "an axis runs from -1 to 1"},
		{"0 pitch nan", "value is not a number"},
		{"0 yaw 1e40", "an axis runs from -1 to 1"},
		{"0 mousey 1e300", "pointer speed too large"},
		{"0 mousey 1e400", "value is not a number"},
		{"0 tilt 0.5x", "value is not a number"},
		{"0 control 2", "a button is 0 (up) or 1 (down)"},
		{"0 mousebuttons 8", "mouse buttons are a mask 0 to 7"},
		{"0 mousebuttons 1.5", "mouse buttons are a mask 0 to 7"},
		{"0 mousex 20000", "pointer speed too large"},
		{"0 button34 1", "unknown control 'button34'"},
		{"0 button 1", "unknown control 'button'"},
		{"0 button-1 1", "unknown control"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.Text);
		try {
			InputScript::Parse(c.Text, "ride.txt");
			// Reached only if Parse did not throw; without it an accepted line would pass
			// unnoticed.
			ADD_FAILURE() << "accepted";
		} catch (const Error& e) {
			// Looks for a part of the message, so rows may leave out the script name and line.
			EXPECT_NE(std::string(e.GetMessage()).find(c.Message), std::string::npos) << e.GetMessage();
		}
	}
	// An overlong line must be refused as an error, not cut and read as something else.
	EXPECT_THROW(InputScript::Parse(std::string(2000, '1') + " tilt 0", "long"), Error);
	EXPECT_THROW(InputScript::Load("/nonexistent/ride.txt"), Error);
	const HostileFiles files("txt");
	for (const HostileFiles::Entry& e : files.Entries()) {
		// Covers the FIFO entry, where a plain open for reading could wait forever.
		FifoRescue rescue(e.path);
		try {
			InputScript::Load(e.path);
			ADD_FAILURE() << e.name << " accepted";
		} catch (const Error& error) {
			EXPECT_NE(std::string(error.GetMessage()).find(e.message), std::string::npos) << error.GetMessage();
		}
	}
}

// Values hold until changed; lines of one time apply in order; nothing happens
// before its time.
TEST(InputScript, PlayerHoldsEachValueUntilItChanges)
{
	InputScript::Player player(InputScript::Parse("0 tilt -0.5\n100 control 1\n100 control 0\n100 control 1\n"
												  "250 tilt 0\n250 mousebuttons 3\n400 control 0\n", "t"));
	// The same state goes into each call, because the player changes just the controls whose
	// events have come due.
	Input::InputState state;
	player.Advance(50, &state);
	EXPECT_EQ(state.Tilt, -0.5f);
	EXPECT_FALSE(state.Buttons[Input::CONTROL]);
	// An event applies once its time is reached, so 100 itself is included.
	player.Advance(100, &state);
	EXPECT_TRUE(state.Buttons[Input::CONTROL]) << "the last of three lines at 100 wins";
	// One millisecond before the next events, the tilt must still be the old one.
	player.Advance(249, &state);
	EXPECT_EQ(state.Tilt, -0.5f);
	// The call jumps over 250 and must apply both lines of that time.
	player.Advance(300, &state);
	EXPECT_EQ(state.Tilt, 0);
	EXPECT_EQ(state.MouseButtons, 3);
	EXPECT_TRUE(state.Buttons[Input::CONTROL]);
	// A jump far beyond the script still applies what is left, here the release at 400.
	player.Advance(10000, &state);
	EXPECT_FALSE(state.Buttons[Input::CONTROL]);
}
