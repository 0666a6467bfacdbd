/*
 * Turns SDL events into calls on the input module and, apart from that, derives a smoothed pointer
 * speed. ProcessEvent sends a key down two routes, as a button and as a character, while typed
 * text comes in as an event of its own. MouseSpeedSampler sees no events: it reads back the
 * position that the motion and button events left in the input module, so events should be pumped
 * before Sample is called.
 */
#include "app/eventpump.h"

#include "app/input.h"
#include "app/keymap.h"
#include "app/mainmodule.h"

#include <cmath>

namespace {

// Pointer buttons as the input module counts them: 1 left, 2 right, 4 middle.
constexpr int POINTER_LEFT = 1;
constexpr int POINTER_RIGHT = 2;
constexpr int POINTER_MIDDLE = 4;

// Past this gap a sample is taken even when the pointer stands still, so the speed
// decays towards 0.
constexpr int STILL_SAMPLE_MS = 50;
constexpr float SPEED_DECAY_PER_MS = 0.005f; // time constant 200 ms

// Motion events carry a mask of held buttons, so the results add up: left and middle together give
// 5.
int PointerButtonsOfMask(Uint32 mask)
{
	int buttons = 0;
	if (mask & SDL_BUTTON_LMASK)
		buttons |= POINTER_LEFT;
	if (mask & SDL_BUTTON_RMASK)
		buttons |= POINTER_RIGHT;
	if (mask & SDL_BUTTON_MMASK)
		buttons |= POINTER_MIDDLE;
	return buttons;
}

// Button events carry a button number instead of a mask, and SDL numbers the middle button 2 and
// the right one 3, so the number can't be passed on as it is. Other buttons give 0.
int PointerButtonOf(Uint8 button)
{
	switch (button) {
	case SDL_BUTTON_LEFT: return POINTER_LEFT;
	case SDL_BUTTON_RIGHT: return POINTER_RIGHT;
	case SDL_BUTTON_MIDDLE: return POINTER_MIDDLE;
	default: return 0;
	}
}

void ProcessKey(const SDL_KeyboardEvent& key)
{
	const bool down = key.type == SDL_KEYDOWN;
	const SDL_Keycode sym = key.keysym.sym;

	// While quitting a key only types its character, so no screen acts on it.
	if (!Main::GetQuit()) {
		if (sym == SDLK_LCTRL || sym == SDLK_RCTRL)
			Input::NotifyControlKey(down);
		const int id = KeyMap::ButtonForKey(sym);
		if (id >= 0)
			Input::NotifyKeyEvent(static_cast<Input::ButtonID>(id), down, down);
		if (down) {
			if (const unsigned char code = KeyMap::EditCodeForKey(sym))
				Input::NotifyAlphaKeyClick(code);
		}
	}

	if (down) {
		// The modifier comes from the event itself, so it is the state at the time of the key
		// press.
		const bool controlHeld = (key.keysym.mod & KMOD_CTRL) != 0;
		if (const unsigned char c = KeyMap::ControlCharacterForKey(sym, controlHeld))
			Input::NotifyAlphaKeyClick(c);
	}
}

// Typed text arrives as UTF-8; only its ASCII characters reach the key-input buffer.
void ProcessText(const SDL_TextInputEvent& text)
{
	for (size_t i = 0; i < sizeof(text.text) && text.text[i] != 0; i++) {
		const unsigned char c = static_cast<unsigned char>(text.text[i]);
		// In UTF-8 each byte of a character beyond ASCII is 128 or more, so such a character is
		// dropped whole and leaves no stray bytes.
		if (c <= 127)
			Input::NotifyAlphaKeyClick(c);
	}
}

} // namespace

void ProcessEvent(const SDL_Event* event)
{
	if (event == nullptr)
		return;
	switch (event->type) {
	case SDL_KEYDOWN:
	case SDL_KEYUP:
		ProcessKey(event->key);
		break;
	case SDL_TEXTINPUT:
		ProcessText(event->text);
		break;
	case SDL_MOUSEMOTION:
		Input::NotifyMouseStatus(event->motion.x, event->motion.y, PointerButtonsOfMask(event->motion.state));
		break;
	case SDL_MOUSEBUTTONDOWN:
		Input::NotifyMouseStatus(event->button.x, event->button.y, PointerButtonOf(event->button.button));
		break;
	case SDL_MOUSEBUTTONUP:
		Input::NotifyMouseStatus(event->button.x, event->button.y, 0);
		break;
	case SDL_QUIT:
		Main::SetQuit(true);
		break;
	default:
		break;
	}
}

void MouseSpeedSampler::Sample(int nowTicks)
{
	float x = 0;
	float y = 0;
	int buttons = 0;
	Input::GetMouseStatus(&x, &y, &buttons);

	const int dt = nowTicks - LastMouseSampleTicks;
	// Two samples in the same millisecond would divide by zero below.
	if (dt <= 0)
		return;
	// The sample time is left alone here, so dt keeps growing while the pointer rests until it
	// passes the gap.
	if (dt <= STILL_SAMPLE_MS && x == MouseX && y == MouseY)
		return;

	// The older the last sample, the less the old speed counts. From rest, 10 units in 20 ms are
	// 500 per second; f is about 0.905, so the speed becomes about 48.
	const float f = std::exp(-SPEED_DECAY_PER_MS * static_cast<float>(dt));
	MouseSpeedX = f * MouseSpeedX + (1 - f) * (x - MouseX) * 1000.0f / static_cast<float>(dt);
	MouseSpeedY = f * MouseSpeedY + (1 - f) * (y - MouseY) * 1000.0f / static_cast<float>(dt);
	Input::NotifyMouseSpeed(MouseSpeedX, MouseSpeedY);
	LastMouseSampleTicks = nowTicks;
	MouseX = x;
	MouseY = y;
}

void MouseSpeedSampler::SetPosition(float x, float y)
{
	MouseX = x;
	MouseY = y;
}
