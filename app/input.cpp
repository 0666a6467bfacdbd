#include "app/input.h"

#include "core/config.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

// Threads: the main thread notifies (event pump, mouse-event ring) and reads the
// step's events; the sampler thread runs GetInputState, which reads the held flags,
// the mouse values and the joystick and appends joystick presses to the event ring.
// Every value both threads touch is atomic or written under EventBufferMutex.
// LastState and the mouse-event ring belong to one thread each and stay plain.

namespace Input {

namespace {

constexpr int EVENT_RING_SIZE = 100;
constexpr int KEY_INPUT_SIZE = StepEvents::MAX_TYPED;
constexpr int MOUSE_RING_SIZE = 8;

constexpr float DEAD_ZONE = 0.1f;
constexpr float TILT_RETURN_RATE = 3.0f; // per second towards 0
constexpr float TILT_KEY_RATE = 6.0f;    // per second while an arrow is held

struct KeyStateRecord {
	std::atomic<bool> Held{false};
	std::atomic<int> Presses{0};
};
KeyStateRecord KeyState[BUTTON_COUNT];

// The ring: writers append at EventNext while the next index is not EventLast; the
// current step's window is [EventLast, EventFrameMarker). Only the main thread moves
// EventLast and EventFrameMarker, so it reads the window without the lock: writers
// never touch a slot inside it.
EventInfo EventBuffer[EVENT_RING_SIZE];
std::atomic<int> EventNext{0};
std::atomic<int> EventLast{0};
std::atomic<int> EventFrameMarker{0};
std::mutex EventBufferMutex;

std::atomic<unsigned char> KeyInputBuffer[KEY_INPUT_SIZE];
std::atomic<int> KeyInputCount{0};

std::atomic<bool> ControlKeyDown{false};

std::atomic<float> WinMouseX{0};
std::atomic<float> WinMouseY{0};
std::atomic<int> WinMouseButtons{0};
std::atomic<float> WinMouseSpeedX{0};
std::atomic<float> WinMouseSpeedY{0};

std::atomic<JoystickSource*> Joystick{nullptr};
std::atomic<float> JoystickAxes[JOYSTICK_AXES];
std::atomic<int> JoystickButtons{0};
std::atomic<bool> RudderActive{false};

// Sampler-thread state (reset by Open before the sampler starts).
std::atomic<float> KeyboardTilt{0};
InputState LastState;
std::atomic<bool> FirstTime{true};

// Main-thread state: the mouse-event ring.
MouseEvent MQ[MOUSE_RING_SIZE];
int MQFront = 0;
int MQRear = 0;

class SdlJoystick final : public JoystickSource {
public:
	explicit SdlJoystick(SDL_Joystick* joy) : Joy(joy) {}
	~SdlJoystick() override { SDL_JoystickClose(Joy); }
	SdlJoystick(const SdlJoystick&) = delete;
	SdlJoystick& operator=(const SdlJoystick&) = delete;

	void Read(float axes[JOYSTICK_AXES], int* buttons) override
	{
		SDL_JoystickUpdate();
		// A device with fewer axes or buttons reads 0 for the missing ones.
		const int axisCount = SDL_JoystickNumAxes(Joy);
		for (int i = 0; i < JOYSTICK_AXES; i++)
			axes[i] = i < axisCount ? SDL_JoystickGetAxis(Joy, i) * (1.0f / 32767.0f) : 0.0f;
		const int buttonCount = SDL_JoystickNumButtons(Joy);
		*buttons = 0;
		for (int i = 0; i < JOYSTICK_BUTTONS && i < buttonCount; i++)
			if (SDL_JoystickGetButton(Joy, i))
				*buttons |= 1 << i;
	}

private:
	SDL_Joystick* Joy;
};

std::unique_ptr<SdlJoystick> OpenedJoystick;

bool IsButton(int id)
{
	return id >= 0 && id < BUTTON_COUNT;
}

int Wrap(int index)
{
	return (index + EVENT_RING_SIZE) % EVENT_RING_SIZE;
}

int WindowSize()
{
	return Wrap(EventFrameMarker.load() - EventLast.load());
}

EventInfo WindowEvent(int i)
{
	return EventBuffer[Wrap(EventLast.load() + i)];
}

// A writer that finds the ring busy or full drops its event.
void AppendEvent(int id, bool down)
{
	std::unique_lock<std::mutex> lock(EventBufferMutex, std::try_to_lock);
	if (!lock.owns_lock())
		return;
	const int next = EventNext.load();
	if (Wrap(next + 1) == EventLast.load())
		return;
	EventBuffer[next] = EventInfo{id, down};
	EventNext.store(Wrap(next + 1));
}

void ClearKeyInput()
{
	KeyInputCount.store(0);
}

void ClearJoystickReading()
{
	for (std::atomic<float>& axis : JoystickAxes)
		axis.store(0);
	JoystickButtons.store(0);
}

float Clamp(float v)
{
	return std::clamp(v, -1.0f, 1.0f);
}

float Controlled(float axis)
{
	return Clamp(DeadZone(axis, DEAD_ZONE));
}

void OpenJoystick(int port)
{
	OpenedJoystick.reset();
	Joystick.store(nullptr);
	// Without the joystick subsystem (tests, a failed SDL_Init) there is no device.
	if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0)
		return;
	if (SDL_Joystick* joy = SDL_JoystickOpen(port)) {
		OpenedJoystick = std::make_unique<SdlJoystick>(joy);
		Joystick.store(OpenedJoystick.get());
	}
}

} // namespace

void Open()
{
	RudderActive.store(Config::GetBool("JoystickRudder"));
	ClearKeyInput();
	for (KeyStateRecord& key : KeyState) {
		key.Held.store(false);
		key.Presses.store(0);
	}
	ControlKeyDown.store(false);
	OpenJoystick(Config::GetInt("JoystickPort"));
	ClearJoystickReading();
	KeyboardTilt.store(0);
	LastState = InputState();
	FirstTime.store(true);
	ClearEvents();
	ClearMouseEvents();
}

void Close()
{
	Joystick.store(nullptr);
	OpenedJoystick.reset();
	ClearJoystickReading();
}

void SetJoystickSource(JoystickSource* source)
{
	Joystick.store(source);
	ClearJoystickReading();
}

void NotifyKeyEvent(ButtonID id, bool down, bool countPress)
{
	if (!IsButton(id))
		return;
	KeyState[id].Held.store(down);
	if (countPress)
		KeyState[id].Presses.fetch_add(1);
	AppendEvent(id, down);
}

int GetPressCount(ButtonID id)
{
	return IsButton(id) ? KeyState[id].Presses.load() : 0;
}

void NotifyControlKey(bool down)
{
	ControlKeyDown.store(down);
}

bool GetControlKeyState()
{
	return ControlKeyDown.load();
}

void NotifyAlphaKeyClick(unsigned char c)
{
	int count = KeyInputCount.load();
	if (count == KEY_INPUT_SIZE) {
		for (int i = 1; i < KEY_INPUT_SIZE; i++)
			KeyInputBuffer[i - 1].store(KeyInputBuffer[i].load());
		count--;
	}
	KeyInputBuffer[count].store(c);
	KeyInputCount.store(count + 1);
}

int GetAlphaInput(unsigned char* buf, int size)
{
	if (buf == nullptr || size < 1)
		return 0;
	const int count = std::min(KeyInputCount.load(), size - 1);
	for (int i = 0; i < count; i++)
		buf[i] = KeyInputBuffer[i].load();
	buf[count] = 0;
	return count;
}

void GetStepEvents(StepEvents* out)
{
	*out = StepEvents();
	const int count = WindowSize();
	for (int i = 0; i < count; i++) {
		const EventInfo e = WindowEvent(i);
		if (!IsButton(e.ID)) continue;
		(e.Down ? out->Down : out->Up) |= uint64_t(1) << e.ID;
		if (e.Down && out->PressCount < StepEvents::MAX_PRESSES) {
			out->Presses[out->PressCount++] = static_cast<unsigned char>(e.ID);
		}
	}
	out->TypedCount = std::min(KeyInputCount.load(), KEY_INPUT_SIZE);
	for (int i = 0; i < out->TypedCount; i++)
		out->Typed[i] = KeyInputBuffer[i].load();
}

void NotifyMouseStatus(int x, int y, int buttons)
{
	WinMouseX.store(static_cast<float>(x));
	WinMouseY.store(static_cast<float>(y));
	WinMouseButtons.store(buttons);
}

void GetMouseStatus(float* x, float* y, int* buttons)
{
	*x = WinMouseX.load();
	*y = WinMouseY.load();
	*buttons = WinMouseButtons.load();
}

void NotifyMouseSpeed(float x, float y)
{
	WinMouseSpeedX.store(x);
	WinMouseSpeedY.store(y);
}

void GetMouseSpeed(float* x, float* y)
{
	*x = WinMouseSpeedX.load();
	*y = WinMouseSpeedY.load();
}

bool CheckForEventDown(ButtonID id)
{
	return CheckForEvent(EventInfo{id, true});
}

bool CheckForEvent(EventInfo e)
{
	const int count = WindowSize();
	for (int i = 0; i < count; i++) {
		const EventInfo held = WindowEvent(i);
		if (held.ID == e.ID && held.Down == e.Down)
			return true;
	}
	return false;
}

int GetNextEvent(int i, EventInfo* e)
{
	if (i < 0 || i >= WindowSize())
		return 0;
	*e = WindowEvent(i);
	return i + 1;
}

void EndFrameNotify()
{
	ClearKeyInput();
	std::unique_lock<std::mutex> lock(EventBufferMutex, std::try_to_lock);
	if (!lock.owns_lock())
		return; // the window moves on next step
	EventLast.store(EventFrameMarker.load());
	EventFrameMarker.store(EventNext.load());
}

void ClearEvents()
{
	ClearKeyInput();
	// Discarding must not fail; the sampler holds the lock only for a few instructions.
	const std::lock_guard<std::mutex> lock(EventBufferMutex);
	EventLast.store(EventNext.load());
	EventFrameMarker.store(EventNext.load());
}

void Update()
{
	JoystickSource* const joystick = Joystick.load();
	if (joystick == nullptr)
		return;
	float axes[JOYSTICK_AXES] = {};
	int buttons = 0;
	joystick->Read(axes, &buttons);
	for (int i = 0; i < JOYSTICK_AXES; i++)
		JoystickAxes[i].store(axes[i]);
	JoystickButtons.store(buttons);
}

float DeadZone(float a, float c)
{
	if (a < -c)
		return (a + c) / (1 - c);
	if (a < c)
		return 0;
	return (a - c) / (1 - c);
}

float GetPitch()
{
	const float keys = (KeyState[UP].Held.load() ? 1.0f : 0.0f) - (KeyState[DOWN].Held.load() ? 1.0f : 0.0f);
	return Clamp(keys + DeadZone(-JoystickAxes[1].load(), DEAD_ZONE));
}

float GetYaw(float)
{
	return RudderActive.load() ? Controlled(JoystickAxes[2].load()) : 0.0f;
}

float GetThrottle()
{
	return Controlled(JoystickAxes[3].load());
}

float GetTilt(float dt)
{
	float k = KeyboardTilt.load();
	const float back = TILT_RETURN_RATE * dt;
	k = k > 0 ? std::max(k - back, 0.0f) : std::min(k + back, 0.0f);
	if (KeyState[LEFT].Held.load())
		k -= TILT_KEY_RATE * dt;
	if (KeyState[RIGHT].Held.load())
		k += TILT_KEY_RATE * dt;
	k = Clamp(k);
	KeyboardTilt.store(k);
	return Clamp(k + DeadZone(JoystickAxes[0].load(), DEAD_ZONE));
}

bool GetButtonStatus(int i)
{
	return i >= 0 && i < JOYSTICK_BUTTONS && (JoystickButtons.load() & (1 << i)) != 0;
}

void GetInputState(InputState* state, float dt)
{
	Update();

	InputState next;
	GetMouseSpeed(&next.MouseSpeedX, &next.MouseSpeedY);
	next.MouseButtons = WinMouseButtons.load();
	next.Pitch = GetPitch();
	next.Yaw = GetYaw(dt);
	next.Tilt = GetTilt(dt);
	next.Throttle = GetThrottle();

	const bool firstTime = FirstTime.load();
	for (int i = 0; i < BUTTON_COUNT; i++) {
		const bool joystickDown = GetButtonStatus(i);
		next.Buttons[i] = joystickDown || KeyState[i].Held.load();
		// Joystick presses become events here; releases produce none.
		if (joystickDown && !firstTime && !LastState.Buttons[i])
			AppendEvent(i, true);
	}

	LastState = next;
	FirstTime.store(false);
	*state = next;
}

void NotifyMouseEvent(MouseEvent e)
{
	if ((MQFront + 1) % MOUSE_RING_SIZE == MQRear)
		MQRear = (MQRear + 1) % MOUSE_RING_SIZE;
	MQ[MQFront] = e;
	MQFront = (MQFront + 1) % MOUSE_RING_SIZE;

	if (e.Type >= 1 && e.Type <= 3)
		NotifyKeyEvent(static_cast<ButtonID>(e.Type - 1), true, true);
	else if (e.Type >= 253 && e.Type <= 255)
		NotifyKeyEvent(static_cast<ButtonID>(255 - e.Type), false, false);
}

bool ConsumeMouseEvent(MouseEvent* e)
{
	if (MQRear == MQFront)
		return false;
	*e = MQ[MQRear];
	MQRear = (MQRear + 1) % MOUSE_RING_SIZE;
	return true;
}

void ClearMouseEvents()
{
	MQFront = MQRear = 0;
}

} // namespace Input
