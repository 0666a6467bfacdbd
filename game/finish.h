#pragma once

#include "objects/model.h"

// Where a run ends: the game switches on exactly the triggers of the current run.
class RunEndTrigger : public virtual MOriented {
public:
	virtual void SetActive(bool active) = 0;
};

// The finish line of object type 3: a point with a radius. A rider passing within
// TRIGGER_RADIUS of it, in any direction, while the line is active and the current
// player is playing, finishes the run. Its heading and models are only its look.
class FinishLine : public RunEndTrigger {
public:
	static constexpr float TRIGGER_RADIUS = 10.0f;

	void SetActive(bool active) override { Active = active; }
	void Update(const UpdateState& state) override;

	bool Active = false;
};

struct InitFinishLine {
	// Registers the finish line loader for object type 3 (game-loop init).
	static void Init();
	// Reads the record, adds the line as a dynamic object (it is updated every step)
	// and registers it as an end trigger of its run.
	static void FinishLineLoader(BinaryReader& reader);
};
