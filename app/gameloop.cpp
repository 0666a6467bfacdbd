/*
 * Runs the game's clock, its input sampling and the drawing of its frames. A second thread adds
 * timed input states to Ring; on the main thread Update takes them out oldest first, runs one game
 * step for each, then draws a view per local player, captures the frame and shows it. The steps,
 * the drawing, the capture and the sampling go through CurrentHooks. Open starts the thread paused
 * and lets it go once the game is loaded, and Close stops it before any module is closed.
 */
#include "app/gameloop.h"

#include "app/framecapture.h"
#include "app/guimovies.h"
#include "app/input.h"
#include "app/mainmodule.h"
#include "app/modules.h"
#include "app/updatering.h"
#include "core/config.h"
#include "core/console.h"
#include "core/error.h"
#include "core/multiplayer.h"
#include "core/timer.h"
#include "math/view.h"
#include "math/viewsetup.h"
#include "render/glmatrix.h"
#include "render/render.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace GameLoop {
namespace {

UpdateRing Ring(&Input::GetInputState);
// Set and cleared by the thread itself, so Close can see whether it has really left its loop.
std::atomic<bool> InputsThreadActive{false};
std::atomic<bool> StopInputsThread{false};

// A process that exits without closing the loop (Xlib ends the process when the
// display goes away) must not destroy a running thread: stop and join it here.
struct SamplerThreadHolder : std::thread {
	using std::thread::operator=;
	~SamplerThreadHolder()
	{
		StopInputsThread.store(true);
		if (joinable()) join();
	}
};
// Declared after Ring, so at exit it is destroyed first and the thread has ended before the ring
// goes.
SamplerThreadHolder SamplerThread;
// A count and not a flag, so pauses may nest: sampling goes on when the last one is undone.
std::atomic<int> PauseInputsThread{0};

bool IsOpen = false;
bool DevicesOpen = false;
bool GameModulesOpen = false;
int StartTicks = 0;
int CurrentTicks = 0;
int LastTicks = 0;
int FrameNumber = 0;
int LastProcessedTicks = 0;
int MovieFrameNumber = 0;
int LastFrameMs = 0;
MOriented* Viewer = nullptr;
float SpeedScale = 1.0f;
FrameTime FrameTimeQueue[FRAME_TIME_SAMPLES];
// The next slot to overwrite, which is also the oldest entry once the queue has filled.
int NextFTSample = 0;
void (*InitFunctions[MAX_INIT_FUNCTIONS])() = {};
int InitFunctionCount = 0;

void DefaultDoUpdates(const UpdateState& state);
void DefaultRenderView(int playerIndex, const Viewport& viewport, int ticks);
void RecordFrameTime(int dt);

Hooks CurrentHooks = {&DefaultDoUpdates, &DefaultRenderView, &Render::ShowFrame, &CaptureFrame};

void ServiceInputsThreadFunction()
{
	InputsThreadActive.store(true);
	while (!StopInputsThread.load()) {
		if (PauseInputsThread.load() > 0) {
			Timer::Sleep(100);
			continue;
		}
		int wait = Ring.NextSampleTime() - Timer::GetTicks();
		// The sleep is cut to 100 ms so that a stop or a pause is noticed soon, however far off
		// the next sample is.
		if (wait > 0) Timer::Sleep(static_cast<unsigned>(std::min(wait, 100)));
		// The time and the due time are both read again, since the sleep may have been cut short
		// and the main thread may have sampled meanwhile.
		int now = Timer::GetTicks();
		if (now >= Ring.NextSampleTime()) Ring.TrySample(now);
	}
	InputsThreadActive.store(false);
}

// The oldest buffered state; when the ring is empty the main thread samples at once.
UpdateState TakeOldest()
{
	// The loop ends once a state has been taken, whichever thread added it.
	UpdateState state;
	while (!Ring.TakeOldest(&state)) SampleInputsAndAddToBuffer();
	return state;
}

void RunUpdate(const UpdateState& sampled)
{
	LastProcessedTicks = sampled.Ticks;
	// The speed scale and the step events are filled in when the step runs, not when its input was
	// sampled.
	UpdateState state = sampled;
	state.SpeedScale = SpeedScale;
	Input::GetStepEvents(&state.Events);
	CurrentHooks.DoUpdates(state);
}

void DefaultDoUpdates(const UpdateState& state)
{
	// An active console holds back the modules and the developer keys, but the input module is
	// still told that the step has ended.
	Console::Update(state);
	if (!Console::IsActive()) {
		Modules::Update(state);

		// Developer keys.
		bool control = Input::GetControlKeyState();
		// Update clears this after showing the frame, so the views drawn in the same pass can see
		// it.
		if (control && Input::CheckForEventDown(Input::F4)) Config::SetBool("F4Pressed", true);
		if (control && Input::CheckForEventDown(Input::F5)) Config::Toggle("Snowfall");
		if (Input::CheckForEventDown(Input::F5)) Config::Toggle("RecordMoviePause");
	}
	Input::EndFrameNotify();
}

// The depth range is part of the matrix, so this has to be called again after each change of MinZ
// or MaxZ. It leaves the modelview matrix current, as the calls that follow expect.
void LoadProjection(const ViewState& view, float aspect, float tanHalfAngle)
{
	float m[16];
	ViewSetup::ProjectionMatrix(tanHalfAngle, aspect, view.MinZ, view.MaxZ, m);
	glMatrixMode(GL_PROJECTION);
	glLoadMatrixf(m);
	glMatrixMode(GL_MODELVIEW);
}

void DefaultRenderView(int playerIndex, const Viewport& viewport, int ticks)
{
	ViewState view;
	view.FrameNumber = ++FrameNumber;
	view.Ticks = ticks;

	const ViewPose pose = Modules::GetViewPose(Viewer);
	const vec3 &dir = pose.Dir, &up = pose.Up, &location = pose.Location;

	const int windowWidth = Render::GetWindowWidth(), windowHeight = Render::GetWindowHeight();
	const float viewAngle = Config::GetFloat("ViewAngle");
	ViewSetup::BuildView(&view, dir, up, location, viewAngle, viewport.W, viewport.H, windowWidth, windowHeight);
	// The factor is pi / 360, which halves the angle and turns degrees into radians: 90 degrees
	// give tan 45 = 1.
	const float tanHalfAngle = std::tan(viewAngle * 0.008726647f);
	// Height over width, so 800 x 600 gives 0.75; a width of 0 counts as 1 to avoid dividing by
	// zero.
	const float aspect = float(viewport.H) / float(viewport.W > 0 ? viewport.W : 1);

	// Only the first view clears the frame; the later views of a split screen are added to what is
	// already drawn.
	if (playerIndex == 0) {
		Render::BeginFrame();
		Render::ClearFrame();
	}

	glEnable(GL_DEPTH_TEST);
	glDepthMask(GL_TRUE);
	glViewport(viewport.X, viewport.Y, viewport.W, viewport.H);
	LoadProjection(view, aspect, tanHalfAngle);
	glLoadIdentity();
	GLMatrix::OGLViewMatrix(dir, up, location);

	// The level of detail is chosen with the first clip setting.
	Modules::UpdateTerrainDetail(view);

	const float fade = Modules::GetFadeDistance();
	const bool fog = Config::GetBool("Fog");
	if (fog) {
		GLfloat color[4];
		Modules::GetFadeColor(color);
		glFogi(GL_FOG_MODE, GL_LINEAR);
		glFogf(GL_FOG_START, 0.0f);
		glFogf(GL_FOG_END, fade);
		glFogfv(GL_FOG_COLOR, color);
		glHint(GL_FOG_HINT, GL_NICEST);
		glEnable(GL_FOG);
	}

	const ViewSetup::PassPlan plan = ViewSetup::PlanPasses(fade, Config::GetBool("ZSinglePass"));
	// The distant part of the scene is drawn first with its own depth range and without fog. The
	// same scene is then drawn again with the near range, over the top of it.
	if (plan.FarPass) {
		ViewSetup::SetDepthRange(&view, plan.FarMinZ, plan.FarMaxZ);
		LoadProjection(view, aspect, tanHalfAngle);
		glDisable(GL_FOG);
		Modules::RenderBackdrop(view);
		Modules::RenderScene(view);
		if (fog) glEnable(GL_FOG);
	}

	// Depths from the far pass were made with another range and can't be compared with those of
	// the near pass, so they have to go first.
	Render::ClearZBuffer();
	ViewSetup::SetDepthRange(&view, plan.NearMinZ, plan.NearMaxZ);
	LoadProjection(view, aspect, tanHalfAngle);
	Modules::RenderScene(view);
	glDisable(GL_FOG);

	if (Config::GetBool("BoarderShadow")) Modules::RenderBoarderShadow(view);
	Modules::RenderEffects(view, playerIndex == 0);

	Render::EndFrame();
	Modules::RenderUI(view, playerIndex);
	// Recorded before the diagnostics, which take the newest entry as the frame just drawn. Each
	// view adds an entry of its own.
	RecordFrameTime(LastFrameMs);
	Modules::RenderDiagnostics(view);
}

void RecordFrameTime(int dt)
{
	FrameTimeQueue[NextFTSample] = {CurrentTicks, dt};
	NextFTSample = (NextFTSample + 1) % FRAME_TIME_SAMPLES;
}

} // namespace

void Open()
{
	if (IsOpen) return;
	DevicesOpen = true; // a device that fails to open throws; Close still closes the rest
	Modules::OpenDevices();
	OpenGUI(Render::GetWindowWidth(), Render::GetWindowHeight());
	PlayShortMovie("preintro.ggm");

	StartTicks = Timer::GetTicks();
	LastTicks = 0;
	Ring.Reset(Timer::GetTicks());

	StopInputsThread.store(false);
	// The thread starts paused, so it doesn't sample while the modules and the mountain load; the
	// matching call is at the end of Open.
	PauseInputs();
	try {
		SamplerThread = std::thread(&ServiceInputsThreadFunction);
	} catch (const std::system_error&) {
		throw Error("Can't create thread to poll input.");
	}

	// Set before the call, so that Close also cleans up after an opening that throws halfway.
	GameModulesOpen = true;
	Modules::OpenGame();
	// The functions run in the order they were added, with the game modules open but no mountain
	// loaded yet.
	for (int i = 0; i < InitFunctionCount; i++) InitFunctions[i]();
	Modules::LoadDefaultMountain();

	IsOpen = true;
	UnpauseInputs();
}

void Close()
{
	// An Open that failed partway leaves IsOpen false, so the devices and the thread are looked at
	// too.
	if (!IsOpen && !DevicesOpen && !SamplerThread.joinable()) return;

	CloseMovieCapture(); // the movie finished while the console can still say so
	StopInputsThread.store(true);
	// Waits up to 21 * 50 = 1050 ms. The thread's own sleeps last at most 100 ms, so it normally
	// ends well within that; if it doesn't, it is detached so that closing can't hang on it.
	for (int i = 0; i < 21 && InputsThreadActive.load(); i++) Timer::Sleep(50);
	if (SamplerThread.joinable()) {
		if (InputsThreadActive.load()) SamplerThread.detach();
		else SamplerThread.join();
	}

	if (GameModulesOpen) Modules::CloseGame();
	CloseGUI(); // its textures belong to the window's context
	if (DevicesOpen) Modules::CloseDevices();
	GameModulesOpen = DevicesOpen = false;
	// An Open that threw never undid its pause, so the count is put back to 0 for the next one.
	PauseInputsThread.store(0);
	// The list is emptied, so init functions must be added again before another Open.
	InitFunctionCount = 0;
	IsOpen = false;
}

void Update()
{
	CurrentTicks = Timer::GetTicks() - StartTicks;
	int dt = CurrentTicks - LastTicks;

	const bool capturing = Config::Get("RecordMoviePath") != nullptr;
	if (capturing) {
		// A fixed 30 frames per second: 100 ms per three frames.
		dt = (MovieFrameNumber % 3 == 0) ? 34 : 33;
		// The clock moves by the movie's step and not by real time, however long the frame takes
		// to draw and write.
		CurrentTicks = LastTicks + dt;
		UpdateState state = TakeOldest();
		// Each buffered state overwrites the one before, so a single step runs with the newest
		// input.
		while (Ring.TakeOldest(&state)) {
		}
		state.Ticks = CurrentTicks;
		state.DeltaTicks = dt;
		// The step the movie shows, in seconds as well, so the game runs on it.
		state.DeltaT = float(dt) * 0.001f;
		RunUpdate(state);
	} else {
		int processed = 0;
		UpdateState state;
		// The cap keeps a long backlog from holding up drawing; states left over wait in the ring
		// for the next pass.
		while (processed < MAX_UPDATES_PER_CALL && Ring.TakeOldest(&state)) {
			RunUpdate(state);
			processed++;
		}
		if (Config::GetBool("LimitUpdateRate")) {
			// No step ran, so there is nothing new to draw. LastTicks hasn't moved, and the next
			// pass's dt therefore covers this time as well.
			if (processed == 0) return;
			Config::SetBool("LastUpdateBeforeRender", true);
		} else {
			// Every frame is preceded by at least one update with a fresh sample.
			Config::SetBool("LastUpdateBeforeRender", true);
			RunUpdate(TakeOldest());
		}
	}

	LastTicks = CurrentTicks;
	LastFrameMs = dt;
	// A step may have asked to quit; then no further frame is drawn.
	if (Main::GetQuit()) return;

	Viewport viewports[MultiPlayer::MAX_LOCAL_PLAYERS];
	const int views = SetWindowCoordinates(MultiPlayer::NumberOfLocalPlayers(), Render::GetWindowWidth(),
		Render::GetWindowHeight(), viewports);
	for (int i = 0; i < views; i++) {
		MultiPlayer::SetCurrentPlayerIndex(i);
		CurrentHooks.RenderView(i, viewports[i], LastProcessedTicks);
	}
	// Once per displayed frame, whatever the number of views.
	if (CurrentHooks.CaptureFrame && CurrentHooks.CaptureFrame()) MovieFrameNumber++;
	CurrentHooks.ShowFrame();
	Config::SetBool("F4Pressed", false);
}

void AddInitFunction(void (*function)())
{
	if (InitFunctionCount >= MAX_INIT_FUNCTIONS) throw Error("InitFunctionCount exceeded.");
	InitFunctions[InitFunctionCount++] = function;
}

bool GetIsOpen() { return IsOpen; }
void SetViewer(MOriented* viewer) { Viewer = viewer; }
MOriented* GetViewer() { return Viewer; }
float GetSpeedScale() { return SpeedScale; }
void SetSpeedScale(float scale) { SpeedScale = scale; }
int GetFrameNumber() { return FrameNumber; }
int GetCurrentTicks() { return CurrentTicks; }
ZodoDIV* GetGUI() { return GUIInstance(); }

void PauseInputs()
{
	PauseInputsThread.fetch_add(1);
}

void UnpauseInputs()
{
	// fetch_sub gives the count before the subtraction: 1 is the last matching call, while 0 means
	// a call without its pause and ends the program.
	if (PauseInputsThread.fetch_sub(1) <= 0) {
		std::fputs("Assertion failed: PauseInputsThread >= 0\n", stderr);
		std::abort();
	}
}

bool SampleInputsAndAddToBuffer()
{
	return Ring.TrySample(Timer::GetTicks());
}

void GetFrameTimes(FrameTime* out)
{
	// Starts at the oldest entry and wraps round: with NextFTSample at 5, out[0] is entry 5 and
	// out[199] is entry 4.
	for (int i = 0; i < FRAME_TIME_SAMPLES; i++) out[i] = FrameTimeQueue[(NextFTSample + i) % FRAME_TIME_SAMPLES];
}

// The origin is at the bottom, so the upper views are those that start at h2. At 800 x 600 two
// players get {0, 300, 800, 300} above and {0, 0, 800, 300} below; with three, the first has the
// whole upper half.
int SetWindowCoordinates(int count, int w, int h, Viewport* out)
{
	const int w2 = w / 2, h2 = h / 2;
	switch (count) {
	case 1:
		out[0] = {0, 0, w, h};
		return 1;
	case 2:
		out[0] = {0, h2, w, h2};
		out[1] = {0, 0, w, h2};
		return 2;
	case 3:
		out[0] = {0, h2, w, h2};
		out[1] = {0, 0, w2, h2};
		out[2] = {w2, 0, w2, h2};
		return 3;
	case 4:
		out[0] = {0, h2, w2, h2};
		out[1] = {w2, h2, w2, h2};
		out[2] = {0, 0, w2, h2};
		out[3] = {w2, 0, w2, h2};
		return 4;
	default:
		return 0;
	}
}

Hooks DefaultHooks()
{
	return {&DefaultDoUpdates, &DefaultRenderView, &Render::ShowFrame, &CaptureFrame};
}

void SetHooks(const Hooks& hooks)
{
	// The hooks are copied, so the caller's object needn't outlive the call.
	CurrentHooks = hooks;
	Ring.SetSampler(hooks.Sample ? hooks.Sample : &Input::GetInputState);
}

void Restart()
{
	StartTicks = Timer::GetTicks();
	// Both are set to 0 together, so the first step's dt is counted from the restart.
	CurrentTicks = LastTicks = 0;
	FrameNumber = 0;
	MovieFrameNumber = 0;
	NextFTSample = 0;
	Ring.Reset(Timer::GetTicks());
}

} // namespace GameLoop
