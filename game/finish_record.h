#pragma once

#include "objects/model.h"

#include <cstdint>

// The finish line record (object type 3): an end trigger of one run. The rider
// finishes by passing within TRIGGER_RADIUS of the location, in any direction.
struct FinishLineRecord {
	static constexpr int TYPE_ID = 3;
	static constexpr float TRIGGER_RADIUS = 10.0f;

	LocationRecord Location;
	int32_t RunNumber = 0; // 1-based, as the start location's
	OrientationRecord Heading;

	// -1 (no run) for any number below 1, as the start location's.
	int RunIndex() const { return RunNumber > 0 ? RunNumber - 1 : -1; }

	// After the type id. Throws Error for a location or heading that is not finite.
	void Read(BinaryReader& reader);
	void Write(BinaryWriter& writer) const;
};
