#pragma once

#include "objects/model.h"

// The contact rounds of MDynamic::Update, split out so that they can be driven
// with any contact search.
namespace DynamicContact {

using ContactSearch = bool (*)(Collide::ContactInfo* result, const Collide::SegmentInfo& segment,
	const Collide::CylinderInfo& mover);

// RunDynamics for the step, then for what remains of it after each contact (both
// DeltaT and DeltaTicks shrink), pushing the velocity away from each contact
// surface. A mover that starts inside a solid is moved out by the shortest way along
// an axis rather than held at its start.
void ResolveStep(MDynamic& object, const UpdateState& state, ContactSearch search);

} // namespace DynamicContact
