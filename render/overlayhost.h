#pragma once

// What the overlay, text and UI modules take from the program above them: the GUI
// library instance, the bracket of flat GUI drawing, movie loading, the pause of the
// input sampler around file loads, whose turn it is, the loop's time and the pointer
// clicks. The game loop installs its own services when it opens; tests install
// fakes. Every entry may be null: the modules then do without (no GUI: nothing is
// drawn or measured).

class GG_Player;
class ZodoDIV;

struct OverlayHost {
	ZodoDIV* (*GUI)() = nullptr;
	// Flat GUI drawing: identity matrices (the GUI's -1 ... 1 square fills the
	// viewport), no depth test, no texture. GUIEnd restores the matrices.
	void (*GUIBegin)() = nullptr;
	void (*GUIEnd)() = nullptr;
	// A new player of a ".ggm" movie in play mode LOOP (2), owned by the caller; throws
	// Error when the movie cannot be loaded.
	GG_Player* (*LoadMovie)(const char* name) = nullptr;
	void (*PauseInputs)() = nullptr;
	void (*UnpauseInputs)() = nullptr;
	// The local player the program is acting for (0 ... 3).
	int (*CurrentPlayer)() = nullptr;
	// The game loop's ticks of the step under way (for actions from scripts).
	int (*CurrentTicks)() = nullptr;
	// Forgets the pointer clicks not yet handled (a screen is being left).
	void (*ClearMouseEvents)() = nullptr;
};

namespace Overlay {

void SetHost(const OverlayHost& host);
const OverlayHost& GetHost();

// The input sampler stays paused for the life of the object, also when a load throws.
class PausedInputs {
public:
	PausedInputs();
	~PausedInputs();
	PausedInputs(const PausedInputs&) = delete;
	PausedInputs& operator=(const PausedInputs&) = delete;
};

// The GUI bracket for the life of the object (nothing without the host's entries).
class GUIDrawing {
public:
	GUIDrawing();
	~GUIDrawing();
	GUIDrawing(const GUIDrawing&) = delete;
	GUIDrawing& operator=(const GUIDrawing&) = delete;
};

} // namespace Overlay
