#pragma once

#include "objects/model.h"

#include <cstdint>
#include <string>

// The three records of a chair lift, joined by a lift number 1 .. MAX_LIFTS: one
// base (type 7, the bottom station with the lift's name), any number of supports
// (type 8, the towers) and one top (type 9). Each follows the object location record.
namespace LiftRecords {

constexpr int BASE_TYPE_ID = 7;
constexpr int SUPPORT_TYPE_ID = 8;
constexpr int TOP_TYPE_ID = 9;
constexpr int MAX_LIFTS = 20;
// The loader reads the name with a 256-byte buffer: 254 characters, the line end
// and the terminator.
constexpr size_t NAME_LINE_MAX = 254;
// A rider within this distance of a base boards the lift.
constexpr float BOARDING_RADIUS = 15.0f;
// The cable runs through this point of each station's and tower's own frame.
constexpr float CABLE_HEIGHT = 7.0f;
constexpr float CABLE_OFFSET = 7.0f; // along the object's Z axis

enum class Kind { Base, Support, Top };

struct LiftRecord {
	Kind Type = Kind::Support;
	LocationRecord Location;
	int32_t LiftID = 1;
	std::string Name; // bases only
	OrientationRecord Heading;

	int TypeId() const;
	// 0 .. MAX_LIFTS - 1 once Read has accepted the record.
	int LiftIndex() const { return LiftID - 1; }

	// After the type id; kind says which of the three records follows. Throws Error
	// for a LiftID outside 1 .. 20 ("Error loading lift base: LiftID must be between
	// 1 and 20", and the same for supports and tops), an over-long name, and a
	// location or heading that is not finite.
	void Read(BinaryReader& reader, Kind kind);
	void Write(BinaryWriter& writer) const;
};

// Kind of a lift object type id; false for any other id.
bool KindOfType(int typeId, Kind* kind);

} // namespace LiftRecords
