#pragma once

#include "objects/model.h"

#include <cstdint>
#include <string>

// The start location record (object type 2): where a run starts, with the run's
// texts and par time. The location record's model indices name the rider's figure
// and solid. The loader comes with the rider; this is the record it reads.
struct StartLocationRecord {
	static constexpr int TYPE_ID = 2;
	// The loader reads each text with a 5000-byte line buffer: 4998 characters, the
	// line end and the terminator.
	static constexpr size_t TEXT_LINE_MAX = 4998;
	// Par ticks are par seconds x 1000 in an int.
	static constexpr int32_t MAX_PAR_SECONDS = 2147483;

	LocationRecord Location;
	int32_t RunNumber = 0; // 1-based; 0 or below: placed but no run
	std::string Name;
	std::string Description;
	OrientationRecord Heading;
	int32_t ParSeconds = 0;

	// Run index as the game keeps it: RunNumber - 1, -1 for no run (any number below
	// 1, the smallest 32-bit value included, without overflowing).
	int RunIndex() const { return RunNumber > 0 ? RunNumber - 1 : -1; }

	// After the type id. Throws Error for texts that are too long or hold line breaks,
	// a location or heading that is not finite, and a par time outside
	// 0 .. MAX_PAR_SECONDS (a larger one would overflow the par ticks).
	void Read(BinaryReader& reader);
	void Write(BinaryWriter& writer) const;
};
