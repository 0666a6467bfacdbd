#pragma once

#include "objects/lift.h"

#include <vector>

// What a lift shows besides its stations and towers: both cables and the chairs on
// them. One per rideable lift, added after the load as a dynamic object so that it
// moves its chairs every tick and is drawn whenever any part of the lift may be in
// view (its bounds hold the whole lift).
class LiftLine : public MOriented {
public:
	explicit LiftLine(int liftIndex);

	// Moves the chair loop on by CHAIR_SPEED.
	void Update(const UpdateState& state) override;
	// Both cables as lines through the stations' and towers' cable points, then the
	// chairs near enough to the viewer and in view.
	void Render(ViewState& state, int clipFlags) override;

	// The frames of the chairs (X along the travel, flattened; Y up; origin at the
	// grip): the rising cable's, less those within CHAIR_CLEARANCE of a riding player,
	// the returning cable's, and one under each player riding this lift.
	void ChairFrames(std::vector<matrix>* out) const;

	const int LiftIndex;

private:
	GModel Bounds; // draws nothing; its radius is the lift's
	std::vector<matrix> Frames;
};

namespace Lift {
// The chair model every lift line draws; null for none.
void SetChairModel(GModel* model);
GModel* GetChairModel();
} // namespace Lift
