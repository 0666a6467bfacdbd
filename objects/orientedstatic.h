#pragma once

#include "objects/model.h"

// Static oriented scenery (object type 4): a location record and a heading.
class OrientedStatic : public MOriented {
public:
	static constexpr int TYPE_ID = 4;

	void Update(const UpdateState&) override {}

	// The record after the type id.
	static void WriteRecord(BinaryWriter& writer, const LocationRecord& location, const OrientationRecord& heading);
};

struct InitOrientedStatic {
	static void Init();
	static void OrientedStaticLoader(BinaryReader& reader);
};
