#pragma once

#include "objects/model.h"

// A vertical cylinder solid centred on the model origin.
class SCylinder : public SModel {
public:
	static constexpr uint8_t TYPE = 1;

	// Throws Error for a negative or non-finite radius or height.
	SCylinder(float radius, float height);
	// Reads the record after the type byte: radius, then height.
	explicit SCylinder(BinaryReader& reader);
	static void WriteRecord(BinaryWriter& writer, float radius, float height);

	bool CheckForContact(Collide::ContactInfo* result, const Collide::SegmentInfo& segment,
		const Collide::CylinderInfo& mover) override;

	Collide::CylinderInfo Shape;

private:
	void SetShape(float radius, float height);
};

struct InitSCylinder {
	static void Init();
	static SModel* LoadSCylinder(BinaryReader& reader);
};
