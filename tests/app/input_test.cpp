/*
 * Feeds key, mouse, text and joystick input to the Input module and checks what one game step may
 * see of it. Events queue as pending when they are notified; EndFrameNotify then makes them the
 * window that GetNextEvent and CheckForEvent read, and the call after it drops them. Held states
 * bypass that queue and show in the next sample at once. Input keeps its state outside the
 * fixture, so each fixture test starts with Input::Open and ends with Input::Close.
 */
#include "core/config.h"
#include "app/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Hands Input whatever axes and button bits a test last stored. It is polled from within
// GetInputState, so a change takes effect at the next Sample, not when it is assigned.
class FakeJoystick final : public Input::JoystickSource {
public:
	void Read(float axes[Input::JOYSTICK_AXES], int* buttons) override
	{
		for (int i = 0; i < Input::JOYSTICK_AXES; i++)
			axes[i] = Axes[i];
		*buttons = Buttons;
		// Counting the polls lets a test prove that Close stopped them, which unchanged axis
		// values alone could not show.
		Reads++;
	}

	float Axes[Input::JOYSTICK_AXES] = {};
	int Buttons = 0;
	int Reads = 0;
};

class InputTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		Config::Open();
		Config::SetBool("JoystickRudder", false);
		Input::Open();
	}

	// gtest destroys the fixture after TearDown, so Close has ended the polling before the
	// Joystick member goes away.
	void TearDown() override { Input::Close(); }

	// Walks the window the way game code does: 0 asks for the first event, each returned index is
	// passed back for the next one, and a returned 0 ends the walk. Reading consumes nothing, so
	// the same window can be walked again.
	static std::vector<Input::EventInfo> WindowEvents()
	{
		std::vector<Input::EventInfo> events;
		Input::EventInfo e;
		for (int i = Input::GetNextEvent(0, &e); i != 0; i = Input::GetNextEvent(i, &e))
			events.push_back(e);
		return events;
	}

	static std::vector<unsigned char> TypedCharacters()
	{
		// 64 bytes are ample: Input keeps at most 19 characters a step, and GetAlphaInput adds a
		// terminating zero that its count leaves out.
		unsigned char buf[64];
		const int count = Input::GetAlphaInput(buf, sizeof(buf));
		return std::vector<unsigned char>(buf, buf + count);
	}

	// Taking a sample is not a pure read. It moves the keyboard tilt on by dt seconds, polls the
	// joystick and may append joystick presses to the pending events, so the number and place of
	// Sample calls matter in a test.
	static Input::InputState Sample(float dt = 0.016f)
	{
		Input::InputState state;
		Input::GetInputState(&state, dt);
		return state;
	}

	// Attached on request only, so that the other tests run with no joystick at all.
	void UseJoystick()
	{
		Input::SetJoystickSource(&Joystick);
	}

	FakeJoystick Joystick;
};

// Order counts as well as content. The sizes are compared first because the loop indexes b by the
// length of a.
bool SameEvents(const std::vector<Input::EventInfo>& a, const std::vector<Input::EventInfo>& b)
{
	if (a.size() != b.size())
		return false;
	for (size_t i = 0; i < a.size(); i++)
		if (a[i].ID != b[i].ID || a[i].Down != b[i].Down)
			return false;
	return true;
}

} // namespace

TEST_F(InputTest, KeyPressedAndReleasedWithinOneStepIsSeenByTheNextStepOnly)
{
	Input::NotifyKeyEvent(Input::KEY_E, true, true);
	Input::NotifyKeyEvent(Input::KEY_E, false, false);
	// Still arriving: the current step does not see it.
	EXPECT_FALSE(Input::CheckForEventDown(Input::KEY_E));
	EXPECT_TRUE(WindowEvents().empty());

	Input::EndFrameNotify();
	EXPECT_TRUE(Input::CheckForEventDown(Input::KEY_E));
	EXPECT_TRUE(Input::CheckForEvent({Input::KEY_E, false}));
	EXPECT_FALSE(Input::CheckForEventDown(Input::KEY_D));
	EXPECT_TRUE(SameEvents(WindowEvents(), {{Input::KEY_E, true}, {Input::KEY_E, false}}));
	// The event list still shows the press, but the held state follows the latest notification,
	// which was the release. The press count is what keeps so short a tap from being lost.
	EXPECT_FALSE(Sample().Buttons[Input::KEY_E]);
	EXPECT_EQ(Input::GetPressCount(Input::KEY_E), 1);

	// An event arriving during this step waits for the next one.
	Input::NotifyKeyEvent(Input::SPACE, true, true);
	EXPECT_FALSE(Input::CheckForEventDown(Input::SPACE));

	Input::EndFrameNotify();
	EXPECT_FALSE(Input::CheckForEventDown(Input::KEY_E));
	EXPECT_TRUE(SameEvents(WindowEvents(), {{Input::SPACE, true}}));
	EXPECT_TRUE(Sample().Buttons[Input::SPACE]);

	Input::EndFrameNotify();
	EXPECT_TRUE(WindowEvents().empty());
}

TEST_F(InputTest, GetNextEventOutsideTheWindowReturnsZero)
{
	Input::NotifyKeyEvent(Input::UP, true, true);
	Input::EndFrameNotify();
	// The ID -7 belongs to no button, so finding it again after a call that returned 0 shows that
	// the output was left untouched.
	Input::EventInfo e{-7, false};
	EXPECT_EQ(Input::GetNextEvent(0, &e), 1);
	EXPECT_EQ(e.ID, Input::UP);
	e = {-7, false};
	// With one event in the window, index 1 is already just past the end; the others lie further
	// out or below zero.
	for (int i : {1, 2, 99, 100, -1}) {
		EXPECT_EQ(Input::GetNextEvent(i, &e), 0) << i;
		EXPECT_EQ(e.ID, -7) << i;
	}
}

TEST_F(InputTest, ButtonIdsOutsideTheRangeAreIgnored)
{
	// BUTTON_COUNT itself is the first invalid ID on the upper side, so this pins the exact bound.
	for (int id : {-1, int(Input::BUTTON_COUNT), 1000})
		Input::NotifyKeyEvent(static_cast<Input::ButtonID>(id), true, true);
	Input::EndFrameNotify();
	EXPECT_TRUE(WindowEvents().empty());
	EXPECT_EQ(Input::GetPressCount(static_cast<Input::ButtonID>(-1)), 0);
	const Input::InputState state = Sample();
	for (bool held : state.Buttons)
		EXPECT_FALSE(held);
}

TEST_F(InputTest, RingKeepsAtMost99PendingEventsButHeldStatesStayRight)
{
	// 120 presses and releases over all 34 buttons; the last event of each button
	// decides its held state.
	bool expectHeld[Input::BUTTON_COUNT] = {};
	for (int n = 0; n < 120; n++) {
		const int id = n % Input::BUTTON_COUNT;
		// The state flips with each round over the buttons: n 0 to 33 press, 34 to 67 release, 68
		// to 101 press and 102 to 119 release. Buttons 0 to 17 thus end released and 18 to 33
		// held.
		const bool down = (n / Input::BUTTON_COUNT) % 2 == 0;
		Input::NotifyKeyEvent(static_cast<Input::ButtonID>(id), down, down);
		expectHeld[id] = down;
	}
	Input::EndFrameNotify();
	const std::vector<Input::EventInfo> events = WindowEvents();
	// A full ring refuses new events and keeps the oldest, here n 0 to 98. Button 0's final
	// release, n = 102, is among those refused, yet its held state must still come out as
	// released.
	ASSERT_EQ(events.size(), 99u);
	for (int n = 0; n < 99; n++) {
		EXPECT_EQ(events[n].ID, n % Input::BUTTON_COUNT);
		EXPECT_EQ(events[n].Down, (n / Input::BUTTON_COUNT) % 2 == 0);
	}
	const Input::InputState state = Sample();
	for (int id = 0; id < Input::BUTTON_COUNT; id++)
		EXPECT_EQ(state.Buttons[id], expectHeld[id]) << id;

	// Once the window moves past them the ring takes events again, wrapping around.
	Input::EndFrameNotify();
	// Five steps of 30 make 150 events, more than the ring holds, so the positions must wrap while
	// no single step overfills it.
	for (int step = 0; step < 5; step++) {
		for (int n = 0; n < 30; n++)
			Input::NotifyKeyEvent(Input::KEY_G, n % 2 == 0, false);
		Input::EndFrameNotify();
		EXPECT_EQ(WindowEvents().size(), 30u) << step;
	}
}

TEST_F(InputTest, ClearEventsDiscardsTheWindowThePendingEventsAndTypedText)
{
	// Puts one event in the window, one among the pending events and one character in the typed
	// text, so that each store has something to lose.
	Input::NotifyKeyEvent(Input::ESCAPE, true, true);
	Input::EndFrameNotify();
	Input::NotifyKeyEvent(Input::ENTER, true, true);
	Input::NotifyAlphaKeyClick('x');

	Input::ClearEvents();
	EXPECT_TRUE(WindowEvents().empty());
	EXPECT_TRUE(TypedCharacters().empty());
	// Moving the window on shows that the pending ENTER was really discarded and not just hidden
	// until the next step.
	Input::EndFrameNotify();
	EXPECT_TRUE(WindowEvents().empty());
	// Held states are not events: they survive.
	EXPECT_TRUE(Sample().Buttons[Input::ENTER]);
}

TEST_F(InputTest, TwentyCharactersInOneStepKeepTheLast19)
{
	for (int i = 0; i < 20; i++)
		Input::NotifyAlphaKeyClick(static_cast<unsigned char>('a' + i));
	const std::vector<unsigned char> typed = TypedCharacters();
	// The oldest character gives way: of 'a' to 't' the 'a' is dropped and 'b' to 't' remain. The
	// event ring does the opposite and refuses the newest.
	ASSERT_EQ(typed.size(), 19u);
	for (int i = 0; i < 19; i++)
		EXPECT_EQ(typed[i], 'b' + i);
	// The step record holds the same characters.
	Input::StepEvents events;
	Input::GetStepEvents(&events);
	ASSERT_EQ(events.TypedCount, 19);
	EXPECT_TRUE(std::equal(typed.begin(), typed.end(), events.Typed));
	// Reading does not clear; the end of the step does.
	EXPECT_EQ(TypedCharacters().size(), 19u);
	Input::EndFrameNotify();
	EXPECT_TRUE(TypedCharacters().empty());
}

TEST_F(InputTest, GetAlphaInputRespectsTheCallersBufferSize)
{
	const unsigned char typed[] = {'h', Input::EDIT_DELETE, 152, 'i'};
	for (unsigned char c : typed)
		Input::NotifyAlphaKeyClick(c);

	struct Row {
		int Size;
		int Count;
	};
	// One byte is reserved for the terminating zero, so size 4 yields 3 characters and size 1
	// yields none but still writes the zero. Size 0 has no room even for that.
	for (const Row& row : {Row{0, 0}, Row{1, 0}, Row{2, 1}, Row{4, 3}, Row{5, 4}, Row{40, 4}}) {
		SCOPED_TRACE(row.Size);
		unsigned char buf[41];
		std::memset(buf, 0xEE, sizeof(buf));
		EXPECT_EQ(Input::GetAlphaInput(buf, row.Size), row.Count);
		if (row.Size == 0) {
			EXPECT_EQ(buf[0], 0xEE); // nothing written
			continue;
		}
		EXPECT_EQ(std::memcmp(buf, typed, row.Count), 0);
		EXPECT_EQ(buf[row.Count], 0);
		// The 0xEE fill shows that nothing is written behind the terminator, even when the buffer
		// has room left.
		EXPECT_EQ(buf[row.Count + 1], 0xEE);
	}
	EXPECT_EQ(Input::GetAlphaInput(nullptr, 10), 0);
}

TEST_F(InputTest, DeadZone)
{
	struct Row {
		float Axis;
		float Result;
	};
	// What lies beyond the dead zone is stretched back to the full range: 0.55 gives (0.55 - 0.1)
	// / (1 - 0.1) = 0.5. The output therefore starts from 0 at the edge without a jump and still
	// reaches 1.
	const Row rows[] = {
		{0.0f, 0.0f}, {0.05f, 0.0f}, {0.1f, 0.0f}, {-0.1f, 0.0f}, {0.55f, 0.5f},
		{-0.55f, -0.5f}, {1.0f, 1.0f}, {-1.0f, -1.0f},
	};
	for (const Row& row : rows)
		EXPECT_NEAR(Input::DeadZone(row.Axis, 0.1f), row.Result, 1e-6f) << row.Axis;
}

TEST_F(InputTest, JoystickAxesDriveTheAnalogueControlsThroughTheDeadZone)
{
	Config::SetBool("JoystickRudder", true);
	Input::Open();
	UseJoystick();

	struct Row {
		float Axis;
		float Control;
	};
	// -1.00003 is SDL's -32768 scaled by 1/32767: the result stays within -1...1.
	const Row rows[] = {{0.1f, 0.0f}, {0.55f, 0.5f}, {1.0f, 1.0f}, {-0.55f, -0.5f}, {-1.00003f, -1.0f}};
	for (const Row& row : rows) {
		SCOPED_TRACE(row.Axis);
		// Every axis gets the same value, so one row checks all four controls and the sign flip of
		// pitch.
		for (float& axis : Joystick.Axes)
			axis = row.Axis;
		const Input::InputState state = Sample();
		EXPECT_NEAR(state.Tilt, row.Control, 1e-6f);
		EXPECT_NEAR(state.Pitch, -row.Control, 1e-6f); // the y axis points down
		EXPECT_NEAR(state.Yaw, row.Control, 1e-6f);
		EXPECT_NEAR(state.Throttle, row.Control, 1e-6f);
	}
}

TEST_F(InputTest, RudderOffLeavesYawAtZero)
{
	UseJoystick();
	Joystick.Axes[2] = 1.0f;
	EXPECT_EQ(Sample().Yaw, 0.0f);
}

TEST_F(InputTest, PitchAddsArrowsAndJoystickAndClamps)
{
	UseJoystick();
	struct Row {
		bool Up;
		bool Down;
		float AxisY;
		float Pitch;
	};
	// The joystick part is negated and added to the arrows before clamping. Up with axis 0.55
	// gives 1 - 0.5 = 0.5, Up with -1 gives 2 and is cut to 1, and Down with 0.55 gives -1.5 and
	// is cut to -1.
	const Row rows[] = {
		{true, false, 0.0f, 1.0f},
		{false, true, 0.0f, -1.0f},
		{true, true, 0.0f, 0.0f},
		{true, false, -1.0f, 1.0f},
		{true, false, 0.55f, 0.5f},
		{false, true, 0.55f, -1.0f},
	};
	for (const Row& row : rows) {
		// Both arrows are sent for each row, so no held key carries over from the row before.
		Input::NotifyKeyEvent(Input::UP, row.Up, false);
		Input::NotifyKeyEvent(Input::DOWN, row.Down, false);
		Joystick.Axes[1] = row.AxisY;
		EXPECT_NEAR(Sample().Pitch, row.Pitch, 1e-6f) << row.Up << row.Down << row.AxisY;
	}
}

TEST_F(InputTest, LeftArrowHeldTiltsFullyAfterAboutAThirdOfASecond)
{
	Input::NotifyKeyEvent(Input::LEFT, true, true);
	float previous = 0;
	for (int step = 1; step * 16 <= 500; step++) {
		const float tilt = Sample(0.016f).Tilt;
		// Step 19 ends at 0.304 s and must fall short of full tilt; step 20 ends at 0.32 s and
		// must be exactly there. Until then the tilt has to grow with each sample.
		if (step < 20) {
			EXPECT_LT(tilt, previous) << step;
			EXPECT_GT(tilt, -1.0f) << step;
		} else {
			EXPECT_EQ(tilt, -1.0f) << step; // reached at 0.32 s, then held
		}
		previous = tilt;
	}
}

TEST_F(InputTest, KeyboardTiltReversesAndReturnsAtItsRates)
{
	// Full right, then the left arrow reverses at 9 per second.
	Input::NotifyKeyEvent(Input::RIGHT, true, true);
	// 40 samples make 0.64 s, well past the time needed for full tilt.
	for (int i = 0; i < 40; i++)
		Sample(0.016f);
	EXPECT_EQ(Sample(0.016f).Tilt, 1.0f);
	Input::NotifyKeyEvent(Input::RIGHT, false, false);
	Input::NotifyKeyEvent(Input::LEFT, true, true);
	// 1 - 9 * 0.1 = 0.1, still on the right side after a tenth of a second.
	EXPECT_NEAR(Sample(0.1f).Tilt, 0.1f, 1e-5f);

	// Released, it returns to 0 at 3 per second and does not overshoot.
	Input::NotifyKeyEvent(Input::LEFT, false, false);
	// 0.1 - 3 * 0.02 = 0.04. The next 0.1 s would allow a move of 0.3, so the tilt has to stop at
	// 0 rather than cross it.
	EXPECT_NEAR(Sample(0.02f).Tilt, 0.04f, 1e-5f);
	EXPECT_EQ(Sample(0.1f).Tilt, 0.0f);
	EXPECT_EQ(Sample(0.1f).Tilt, 0.0f);

	// Both arrows cancel.
	Input::NotifyKeyEvent(Input::LEFT, true, true);
	Input::NotifyKeyEvent(Input::RIGHT, true, true);
	EXPECT_EQ(Sample(0.1f).Tilt, 0.0f);
}

TEST_F(InputTest, WithoutJoystickOnlyKeysCount)
{
	Input::NotifyKeyEvent(Input::SHIFT, true, true);
	const Input::InputState state = Sample();
	EXPECT_EQ(state.Pitch, 0.0f);
	EXPECT_EQ(state.Yaw, 0.0f);
	EXPECT_EQ(state.Tilt, 0.0f);
	EXPECT_EQ(state.Throttle, 0.0f);
	for (int id = 0; id < Input::BUTTON_COUNT; id++)
		EXPECT_EQ(state.Buttons[id], id == Input::SHIFT) << id;
	// GetButtonStatus reports the joystick alone: the held SHIFT key sets Buttons[1] but not
	// status 1.
	for (int i = 0; i < Input::JOYSTICK_BUTTONS; i++)
		EXPECT_FALSE(Input::GetButtonStatus(i));
}

TEST_F(InputTest, JoystickPressesBecomeEventsReleasesDoNot)
{
	UseJoystick();
	// Held from the first sample: held, but no press is invented.
	Joystick.Buttons = 1 << 0;
	EXPECT_TRUE(Sample().Buttons[Input::CONTROL]);
	Input::EndFrameNotify();
	EXPECT_TRUE(WindowEvents().empty());

	struct Step {
		int Buttons;
		std::vector<Input::EventInfo> Events;
	};
	// Each row is compared with the one before it, as only a bit that goes from 0 to 1 makes an
	// event. In the last row bits 1 and 3 drop silently and bit 2 alone is reported.
	const Step steps[] = {
		{1 << 0, {}},                                     // still held
		{0, {}},                                          // release: no event
		{1 << 1 | 1 << 3, {{Input::SHIFT, true}, {Input::ALT, true}}},
		{1 << 1 | 1 << 3 | 1 << 4, {}},                   // bit 4 is no button
		{1 << 2, {{Input::SPACE, true}}},
	};
	for (const Step& step : steps) {
		SCOPED_TRACE(step.Buttons);
		Joystick.Buttons = step.Buttons;
		const Input::InputState state = Sample();
		for (int i = 0; i < Input::JOYSTICK_BUTTONS; i++) {
			EXPECT_EQ(state.Buttons[i], (step.Buttons & (1 << i)) != 0) << i;
			EXPECT_EQ(Input::GetButtonStatus(i), (step.Buttons & (1 << i)) != 0) << i;
		}
		EXPECT_FALSE(state.Buttons[4]);
		Input::EndFrameNotify();
		EXPECT_TRUE(SameEvents(WindowEvents(), step.Events));
	}
	EXPECT_FALSE(Input::GetButtonStatus(4));
	EXPECT_FALSE(Input::GetButtonStatus(-1));
}

TEST_F(InputTest, JoystickPressWhileTheKeyIsHeldAddsNoEvent)
{
	UseJoystick();
	Input::NotifyKeyEvent(Input::CONTROL, true, true);
	Sample();
	// The first call brings the key press into the window and the second moves past it, so an
	// event found later could only come from the joystick.
	Input::EndFrameNotify();
	Input::EndFrameNotify();
	Joystick.Buttons = 1;
	EXPECT_TRUE(Sample().Buttons[Input::CONTROL]);
	Input::EndFrameNotify();
	EXPECT_TRUE(WindowEvents().empty());
}

TEST_F(InputTest, CloseDropsTheJoystickReading)
{
	UseJoystick();
	Joystick.Buttons = 1;
	Joystick.Axes[0] = 1.0f;
	// This sample makes Input take in the reading, so that Close has a held button and a tilted
	// axis to forget.
	Sample();
	Input::Close();
	const int reads = Joystick.Reads;
	const Input::InputState state = Sample();
	EXPECT_EQ(Joystick.Reads, reads);
	EXPECT_FALSE(state.Buttons[Input::CONTROL]);
	EXPECT_EQ(state.Tilt, 0.0f);
}

TEST_F(InputTest, OpenClearsHeldStatesTypedTextAndEvents)
{
	Input::NotifyKeyEvent(Input::KEY_V, true, true);
	Input::NotifyControlKey(true);
	Input::NotifyAlphaKeyClick('q');
	Input::EndFrameNotify();
	Input::NotifyKeyEvent(Input::KEY_N, true, true);
	Input::NotifyAlphaKeyClick('r');

	Input::Open();
	EXPECT_TRUE(WindowEvents().empty());
	Input::EndFrameNotify();
	EXPECT_TRUE(WindowEvents().empty());
	EXPECT_TRUE(TypedCharacters().empty());
	EXPECT_FALSE(Input::GetControlKeyState());
	EXPECT_EQ(Input::GetPressCount(Input::KEY_V), 0);
	EXPECT_FALSE(Sample().Buttons[Input::KEY_V]);
}

TEST_F(InputTest, SampleCarriesThePointerSpeedAndButtons)
{
	Input::NotifyMouseStatus(12, 34, 5);
	Input::NotifyMouseSpeed(-3.5f, 7.25f);
	float x = 0, y = 0;
	int buttons = 0;
	Input::GetMouseStatus(&x, &y, &buttons);
	EXPECT_EQ(x, 12.0f);
	EXPECT_EQ(y, 34.0f);
	EXPECT_EQ(buttons, 5);
	const Input::InputState state = Sample();
	EXPECT_EQ(state.MouseSpeedX, -3.5f);
	EXPECT_EQ(state.MouseSpeedY, 7.25f);
	EXPECT_EQ(state.MouseButtons, 5);
}

TEST_F(InputTest, MouseEventRingKeepsTheNewestSevenAndDrivesButtons)
{
	// Nine events go in and the two oldest are overwritten, leaving i = 2 to 8.
	for (int i = 0; i < 9; i++)
		Input::NotifyMouseEvent({i, -i, 0});
	Input::MouseEvent e;
	for (int i = 2; i < 9; i++) {
		ASSERT_TRUE(Input::ConsumeMouseEvent(&e));
		EXPECT_EQ(e.X, i);
		EXPECT_EQ(e.Y, -i);
	}
	EXPECT_FALSE(Input::ConsumeMouseEvent(&e));

	struct Row {
		int Type;
		int Button;
		bool Down;
	};
	// Types 1 to 3 press buttons 0 to 2, and 256 minus the type releases the same button: 255
	// undoes 1, 254 undoes 2 and 253 undoes 3.
	const Row rows[] = {{1, 0, true}, {2, 1, true}, {3, 2, true}, {255, 0, false}, {254, 1, false}, {253, 2, false}};
	for (const Row& row : rows) {
		SCOPED_TRACE(row.Type);
		Input::NotifyMouseEvent({5, 6, row.Type});
		Input::EndFrameNotify();
		EXPECT_TRUE(SameEvents(WindowEvents(), {{row.Button, row.Down}}));
		EXPECT_EQ(Sample().Buttons[row.Button], row.Down);
	}
	// Other types only queue.
	Input::NotifyMouseEvent({5, 6, 4});
	Input::EndFrameNotify();
	EXPECT_TRUE(WindowEvents().empty());

	// The seven events sent since the queue was last emptied were never consumed, so there is
	// something here to clear.
	Input::ClearMouseEvents();
	EXPECT_FALSE(Input::ConsumeMouseEvent(&e));
}

// The sampler thread samples while the main thread notifies and ends steps; under a
// thread sanitizer this proves the shared state race-free, and in any build the
// held states and the events must come out consistent.
TEST_F(InputTest, SamplingOnAnotherThreadKeepsStateConsistent)
{
	// Joystick button 1 toggles with every read, so the sampler appends presses too.
	class TogglingJoystick final : public Input::JoystickSource {
	public:
		void Read(float axes[Input::JOYSTICK_AXES], int* buttons) override
		{
			for (int i = 0; i < Input::JOYSTICK_AXES; i++)
				axes[i] = 0;
			Down = !Down;
			*buttons = Down ? 1 << Input::SHIFT : 0;
		}
		bool Down = false;
	} joystick;
	Input::SetJoystickSource(&joystick);
	std::atomic<bool> stop{false};
	std::thread sampler([&] {
		while (!stop.load()) {
			Input::InputState state;
			Input::GetInputState(&state, 0.001f);
		}
	});
	// Presses and releases alternate, and a step ends at every seventh round, so notifying, moving
	// the window and reading it all overlap with the sampling.
	for (int n = 0; n < 2000; n++) {
		const bool down = n % 2 == 0;
		Input::NotifyKeyEvent(Input::KEY_S, down, down);
		Input::NotifyAlphaKeyClick('k');
		Input::NotifyMouseStatus(n, n, 1);
		if (n % 7 == 0) {
			Input::EndFrameNotify();
			for (const Input::EventInfo& e : WindowEvents())
				EXPECT_TRUE(e.ID == Input::KEY_S || (e.ID == Input::SHIFT && e.Down)) << e.ID;
		}
	}
	// The loop ends on a release (n = 1999), so this last press gives the held state one known
	// outcome, however the threads interleaved.
	Input::NotifyKeyEvent(Input::KEY_S, true, true);
	stop.store(true);
	// The sampler must have finished before the joystick is detached. The detaching in turn has to
	// come before the end of the test, where the local joystick is destroyed while Input is still
	// open.
	sampler.join();
	Input::SetJoystickSource(nullptr);
	EXPECT_TRUE(Sample().Buttons[Input::KEY_S]);
}
