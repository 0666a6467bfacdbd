/*
 * Feeds hand-built SDL events to ProcessEvent and reads the outcome back from the Input module:
 * typed characters, button events, held buttons, the control key state and the pointer status.
 * Button events become readable only once Input::EndFrameNotify has ended the step, which also
 * drops characters still waiting, so tests read Typed before NextStepEvents. The second half moves
 * the pointer directly in Input and calls MouseSpeedSampler with explicit times in milliseconds,
 * comparing the speed with a formula worked out here. Input and the quit flag are shared by the
 * whole process, so the fixture resets them around each test.
 */
#include "core/config.h"
#include "app/eventpump.h"
#include "app/input.h"
#include "app/mainmodule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE)
{
	SDL_Event e;
	// The union is zeroed first so that fields left unset below read as 0 and not as whatever was
	// on the stack.
	std::memset(&e, 0, sizeof(e));
	e.type = type;
	e.key.type = type;
	e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
	e.key.keysym.sym = sym;
	e.key.keysym.mod = mod;
	return e;
}

SDL_Event TextEvent(const char* text)
{
	SDL_Event e;
	std::memset(&e, 0, sizeof(e));
	e.type = SDL_TEXTINPUT;
	// Copies at most one byte less than the array holds; the zero fill above then supplies the
	// terminator.
	std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
	return e;
}

SDL_Event MotionEvent(int x, int y, Uint32 mask)
{
	SDL_Event e;
	std::memset(&e, 0, sizeof(e));
	e.type = SDL_MOUSEMOTION;
	e.motion.x = x;
	e.motion.y = y;
	// A motion event carries a mask of all buttons held, whereas a button event names a single
	// button by its number.
	e.motion.state = mask;
	return e;
}

SDL_Event ButtonEvent(Uint32 type, int x, int y, Uint8 button)
{
	SDL_Event e;
	std::memset(&e, 0, sizeof(e));
	e.type = type;
	e.button.x = x;
	e.button.y = y;
	e.button.button = button;
	return e;
}

void Send(const SDL_Event& e)
{
	ProcessEvent(&e);
}

void Press(SDL_Keycode sym, Uint16 mod = KMOD_NONE)
{
	Send(KeyEvent(SDL_KEYDOWN, sym, mod));
}

struct PointerStatus {
	float X = 0;
	float Y = 0;
	int Buttons = 0;
};

PointerStatus Pointer()
{
	PointerStatus p;
	Input::GetMouseStatus(&p.X, &p.Y, &p.Buttons);
	return p;
}

class EventPumpTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		Config::Open();
		Input::Open();
		// Two tests raise the quit flag, and keys are handled differently while it is up.
		Main::SetQuit(false);
	}

	void TearDown() override
	{
		Main::SetQuit(false);
		Input::Close();
	}

	static std::vector<unsigned char> Typed()
	{
		unsigned char buf[32];
		const int count = Input::GetAlphaInput(buf, sizeof(buf));
		return std::vector<unsigned char>(buf, buf + count);
	}

	// The events of this step, after ending it.
	static std::vector<Input::EventInfo> NextStepEvents()
	{
		Input::EndFrameNotify();
		std::vector<Input::EventInfo> events;
		Input::EventInfo e;
		// GetNextEvent takes the position the previous call returned; 0 both starts the walk and
		// marks its end.
		for (int i = Input::GetNextEvent(0, &e); i != 0; i = Input::GetNextEvent(i, &e))
			events.push_back(e);
		return events;
	}

	static bool Held(Input::ButtonID id)
	{
		Input::InputState state;
		// Reads the present button state, so a press shows here even before the step is ended.
		Input::GetInputState(&state, 0.001f);
		return state.Buttons[id];
	}
};

} // namespace

TEST_F(EventPumpTest, KeyPressDeliversButtonEditingCodeAndCharacter)
{
	struct Row {
		SDL_Keycode Key;
		Uint16 Mod;
		int Button; // -1: none
		std::vector<unsigned char> Typed;
	};
	// Typed lists the bytes in the order they arrive. Delete gives two, the editing code 138 and
	// then the ASCII character 127. Control with a letter gives the letter's place in the
	// alphabet: c is 3, e is 5.
	const Row rows[] = {
		{SDLK_DELETE, KMOD_NONE, -1, {138, 127}},
		{SDLK_LEFT, KMOD_NONE, Input::LEFT, {132}},
		{SDLK_UP, KMOD_NONE, Input::UP, {136}},
		{SDLK_KP_2, KMOD_NONE, Input::DOWN, {130}},
		{SDLK_RETURN, KMOD_NONE, Input::ENTER, {13}},
		{SDLK_ESCAPE, KMOD_NONE, Input::ESCAPE, {27}},
		{SDLK_BACKSPACE, KMOD_NONE, -1, {8}},
		{SDLK_TAB, KMOD_NONE, -1, {9}},
		{SDLK_F5, KMOD_NONE, Input::F5, {145}},
		{SDLK_HOME, KMOD_NONE, -1, {135}},
		{SDLK_c, KMOD_LCTRL, -1, {3}},
		{SDLK_e, KMOD_RCTRL, Input::KEY_E, {5}},
		// Printable keys type through text input only.
		{SDLK_e, KMOD_NONE, Input::KEY_E, {}},
		{SDLK_a, KMOD_NONE, -1, {}},
		{SDLK_SPACE, KMOD_NONE, Input::SPACE, {}},
	};
	for (const Row& row : rows) {
		SCOPED_TRACE(row.Key);
		// No key is released in this loop and KEY_E occurs in two rows, so each row starts from a
		// reopened module.
		Input::Open();
		Press(row.Key, row.Mod);
		// Has to come before NextStepEvents, because ending the step discards unread characters.
		EXPECT_EQ(Typed(), row.Typed);
		const std::vector<Input::EventInfo> events = NextStepEvents();
		if (row.Button < 0) {
			EXPECT_TRUE(events.empty());
			continue;
		}
		// Fatal on purpose: the lines below index the first event.
		ASSERT_EQ(events.size(), 1u);
		EXPECT_EQ(events[0].ID, row.Button);
		EXPECT_TRUE(events[0].Down);
		EXPECT_TRUE(Held(static_cast<Input::ButtonID>(row.Button)));
		EXPECT_EQ(Input::GetPressCount(static_cast<Input::ButtonID>(row.Button)), 1);
	}
}

TEST_F(EventPumpTest, KeyReleaseFreesTheButtonAndTypesNothing)
{
	for (SDL_Keycode key : {SDLK_LEFT, SDLK_DELETE, SDLK_RETURN}) {
		SCOPED_TRACE(key);
		Press(key);
		// Drops the characters the press typed, such as 132 for Left, so anything Typed finds
		// afterwards can only come from the release.
		Input::EndFrameNotify();
		Send(KeyEvent(SDL_KEYUP, key));
		EXPECT_TRUE(Typed().empty());
	}
	// The release of Return is still pending from the loop; left there, it would make three events
	// below instead of two.
	Input::ClearEvents();
	Press(SDLK_g);
	Send(KeyEvent(SDL_KEYUP, SDLK_g));
	EXPECT_FALSE(Held(Input::KEY_G));
	const std::vector<Input::EventInfo> events = NextStepEvents();
	ASSERT_EQ(events.size(), 2u);
	EXPECT_TRUE(events[0].Down);
	EXPECT_FALSE(events[1].Down);
	EXPECT_EQ(Input::GetPressCount(Input::KEY_G), 1); // a release is no press
}

TEST_F(EventPumpTest, ControlKeysFollowTheControlKeyState)
{
	// Left and right control share one button, so each key is released before the other is tried.
	for (SDL_Keycode key : {SDLK_LCTRL, SDLK_RCTRL}) {
		Press(key);
		EXPECT_TRUE(Input::GetControlKeyState());
		EXPECT_TRUE(Held(Input::CONTROL));
		Send(KeyEvent(SDL_KEYUP, key));
		EXPECT_FALSE(Input::GetControlKeyState());
		EXPECT_FALSE(Held(Input::CONTROL));
	}
}

TEST_F(EventPumpTest, WhileQuittingAKeyOnlyTypesItsCharacter)
{
	Main::SetQuit(true);
	Press(SDLK_DELETE);
	Press(SDLK_LEFT);
	Press(SDLK_LCTRL);
	Send(TextEvent("y"));
	// Compared with the table above, Delete loses its editing code 138 and keeps 127. Left has
	// nothing but an editing code and so leaves no byte, while text input still gets through.
	EXPECT_EQ(Typed(), (std::vector<unsigned char>{127, 'y'}));
	EXPECT_TRUE(NextStepEvents().empty());
	EXPECT_FALSE(Held(Input::LEFT));
	EXPECT_FALSE(Input::GetControlKeyState());
}

TEST_F(EventPumpTest, TextInputDeliversItsAsciiCharacters)
{
	struct Row {
		const char* Text;
		std::string Typed;
	};
	// In the last row 31 characters meet a buffer that keeps 19, so the oldest twelve, the ten
	// digits with a and b, are lost.
	const Row rows[] = {
		{"Hi!", "Hi!"},
		{"a\xC3\xA9 b", "a b"},           // a two-byte letter is dropped
		{"\xE2\x82\xAC", ""},              // so is a three-byte one
		{"0123456789abcdefghijklmnopqrstu", "cdefghijklmnopqrstu"}, // 31 bytes; the last 19 remain
	};
	for (const Row& row : rows) {
		SCOPED_TRACE(row.Text);
		Input::ClearEvents();
		Send(TextEvent(row.Text));
		const std::vector<unsigned char> typed = Typed();
		EXPECT_EQ(std::string(typed.begin(), typed.end()), row.Typed);
	}
	EXPECT_TRUE(NextStepEvents().empty());
}

TEST_F(EventPumpTest, TextWithoutTerminatorStopsAtTheEventsEnd)
{
	SDL_Event e = TextEvent("");
	// Overwrites the terminator too, so only the size of the array can end the reading; 19 is
	// again what the buffer keeps.
	std::memset(e.text.text, 'z', sizeof(e.text.text));
	Send(e);
	EXPECT_EQ(Typed().size(), 19u);
}

TEST_F(EventPumpTest, PointerMotionAndButtonsReachTheInputModule)
{
	struct MotionRow {
		Uint32 Mask;
		int Buttons;
	};
	// The input module's bits differ from SDL's: right is 2 and middle is 4 here, while SDL's
	// masks have them the other way round. The extra button has no bit at all.
	const MotionRow motions[] = {
		{0, 0},
		{SDL_BUTTON_LMASK, 1},
		{SDL_BUTTON_RMASK, 2},
		{SDL_BUTTON_MMASK, 4},
		{SDL_BUTTON_LMASK | SDL_BUTTON_RMASK | SDL_BUTTON_MMASK, 7},
		{SDL_BUTTON_X1MASK, 0},
	};
	for (const MotionRow& row : motions) {
		Send(MotionEvent(300, 200, row.Mask));
		const PointerStatus p = Pointer();
		EXPECT_EQ(p.X, 300.0f);
		EXPECT_EQ(p.Y, 200.0f);
		EXPECT_EQ(p.Buttons, row.Buttons) << row.Mask;
	}

	struct ButtonRow {
		Uint8 Button;
		int Buttons;
	};
	const ButtonRow buttons[] = {
		{SDL_BUTTON_LEFT, 1}, {SDL_BUTTON_RIGHT, 2}, {SDL_BUTTON_MIDDLE, 4}, {SDL_BUTTON_X1, 0},
	};
	for (const ButtonRow& row : buttons) {
		SCOPED_TRACE(int(row.Button));
		Send(ButtonEvent(SDL_MOUSEBUTTONDOWN, 10, 20, row.Button));
		PointerStatus p = Pointer();
		EXPECT_EQ(p.X, 10.0f);
		EXPECT_EQ(p.Y, 20.0f);
		EXPECT_EQ(p.Buttons, row.Buttons);
		// The release comes from another position, which shows that button events move the pointer
		// as well.
		Send(ButtonEvent(SDL_MOUSEBUTTONUP, 11, 21, row.Button));
		p = Pointer();
		EXPECT_EQ(p.X, 11.0f);
		EXPECT_EQ(p.Buttons, 0);
	}
	// The pointer is reported through the status only; its ring stays empty.
	Input::MouseEvent e;
	EXPECT_FALSE(Input::ConsumeMouseEvent(&e));
	EXPECT_TRUE(NextStepEvents().empty());
}

TEST_F(EventPumpTest, QuitEventSetsQuitAndOtherEventsAreIgnored)
{
	SDL_Event e;
	std::memset(&e, 0, sizeof(e));
	for (Uint32 type : {Uint32(SDL_WINDOWEVENT), Uint32(SDL_JOYAXISMOTION), Uint32(SDL_JOYBUTTONDOWN), Uint32(SDL_MOUSEWHEEL)}) {
		e.type = type;
		Send(e);
	}
	// A null event counts as one to ignore and must not be read.
	ProcessEvent(nullptr);
	EXPECT_FALSE(Main::GetQuit());
	EXPECT_TRUE(Typed().empty());
	EXPECT_TRUE(NextStepEvents().empty());

	e.type = SDL_QUIT;
	Send(e);
	EXPECT_TRUE(Main::GetQuit());
}

namespace {

class MouseSpeedSamplerTest : public EventPumpTest {
protected:
	void SetUp() override
	{
		EventPumpTest::SetUp();
		// Puts the pointer at the origin, so that the first sample in each test sees no movement.
		MoveTo(0, 0);
		Input::NotifyMouseSpeed(0, 0);
	}

	// Sets the pointer in Input directly, without the event pump and with no buttons held.
	void MoveTo(int x, int y) { Input::NotifyMouseStatus(x, y, 0); }

	static float SpeedX()
	{
		float x = 0, y = 0;
		Input::GetMouseSpeed(&x, &y);
		return x;
	}

	static float SpeedY()
	{
		float x = 0, y = 0;
		Input::GetMouseSpeed(&x, &y);
		return y;
	}

	MouseSpeedSampler Sampler;
};

// The old speed keeps the weight f, and the rest goes to the newly measured speed in pixels per
// second. From rest, 10 pixels in 10 ms give f = exp(-0.05) = 0.951 and a result of 0.049 * 1000,
// about 49.
float Smoothed(float speed, float delta, int dt)
{
	const float f = std::exp(-0.005f * dt);
	return f * speed + (1 - f) * delta * 1000.0f / dt;
}

} // namespace

TEST_F(MouseSpeedSamplerTest, SmoothsTheSpeedWithA200msTimeConstant)
{
	Sampler.Sample(1000); // from (0, 0) at 0 to (0, 0): speed 0
	MoveTo(10, -20);
	Sampler.Sample(1010);
	const float x1 = Smoothed(0, 10, 10);
	EXPECT_NEAR(SpeedX(), x1, 1e-3f);
	EXPECT_NEAR(SpeedY(), Smoothed(0, -20, 10), 1e-3f);
	MoveTo(40, -20);
	Sampler.Sample(1030);
	EXPECT_NEAR(SpeedX(), Smoothed(x1, 30, 20), 1e-3f);
	EXPECT_FLOAT_EQ(Sampler.GetSpeedX(), SpeedX());
}

TEST_F(MouseSpeedSamplerTest, SkipsSamplesThatCarryNoNews)
{
	Sampler.Sample(1000);
	MoveTo(100, 0);
	Sampler.Sample(1020);
	const float moving = SpeedX();
	ASSERT_GT(moving, 0);

	// Time standing still or running backwards: no sample.
	Sampler.Sample(1020);
	Sampler.Sample(1010);
	EXPECT_EQ(SpeedX(), moving);
	// Up to 50 ms the unmoved pointer is skipped and the sample time stays.
	Sampler.Sample(1060);
	// 1070 is exactly 50 ms after the sample taken at 1020, the longest pause still skipped.
	Sampler.Sample(1070);
	EXPECT_EQ(SpeedX(), moving);
	// A move 40 ms after the last taken sample is measured over those 40 ms.
	MoveTo(120, 0);
	// 1060 is earlier than the 1070 just passed in but still counts, since skipped samples leave
	// the reference time at 1020.
	Sampler.Sample(1060);
	EXPECT_NEAR(SpeedX(), Smoothed(moving, 20, 40), 1e-3f);
}

TEST_F(MouseSpeedSamplerTest, StillPointerDecaysEvery51ms)
{
	Sampler.Sample(1000);
	MoveTo(500, 250);
	Sampler.Sample(1016);
	float previous = SpeedX();
	ASSERT_GT(previous, 0);
	int now = 1016;
	for (int pass = 0; pass < 60; pass++) {
		// One more than the 50 ms limit, so every pass takes a sample. With no movement only the
		// old speed's share remains, about 0.775 of it per pass; sixty passes bring some 2400 down
		// to about 0.0005.
		now += 51;
		Sampler.Sample(now);
		EXPECT_LT(SpeedX(), previous) << pass;
		EXPECT_NEAR(SpeedX(), previous * std::exp(-0.005f * 51), 1e-4f * previous) << pass;
		previous = SpeedX();
	}
	EXPECT_LT(std::fabs(SpeedX()), 1e-2f);
	EXPECT_LT(std::fabs(SpeedY()), 1e-2f);
}

TEST_F(MouseSpeedSamplerTest, WarpedPointerReadsAsNoSpeed)
{
	Sampler.Sample(1000);
	MoveTo(320, 240);
	// Tells the sampler about the jump. Otherwise 320 pixels in 100 ms would be measured as 3200
	// pixels per second.
	Sampler.SetPosition(320, 240);
	Sampler.Sample(1100);
	EXPECT_EQ(SpeedX(), 0.0f);
	EXPECT_EQ(SpeedY(), 0.0f);
}
