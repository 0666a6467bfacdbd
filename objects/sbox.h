#pragma once

#include "objects/model.h"

// An axis-aligned box solid centred on the model origin (Min = -Max).
class SBox : public SModel {
public:
	static constexpr uint8_t TYPE = 0;

	// Full size in x, y and z; throws Error for a negative or non-finite size.
	explicit SBox(const vec3& size);
	// Reads the record after the type byte: three floats, the full size.
	explicit SBox(BinaryReader& reader);
	static void WriteRecord(BinaryWriter& writer, const vec3& size);

	// The box grown by the mover's cylinder: four vertical edge cylinders and two
	// boxes, nearest hit wins.
	bool CheckForContact(Collide::ContactInfo* result, const Collide::SegmentInfo& segment,
		const Collide::CylinderInfo& mover) override;

	vec3 Min;
	vec3 Max;
};

struct InitSBox {
	static void Init();
	static SModel* LoadSBox(BinaryReader& reader);
};
