#pragma once

#include "objects/model.h"

// A static-object store that counts placements instead of keeping the objects:
// the checkers read object sections without building a world.
class CountingStore : public Model::StaticObjectStore {
public:
	void Add(MObject* object) override
	{
		Count++;
		delete object;
	}
	void Render(ViewState&, const Plane*) override {}
	bool CheckForContact(Collide::ContactInfo*, const Collide::SegmentInfo&, const Collide::CylinderInfo&) override
	{
		return false;
	}
	void Clear() override {}
	int Count = 0;
};
