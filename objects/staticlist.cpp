// The plain list that holds static objects until an object quadtree is installed:
// every object is visited for drawing and for contacts.
#include "objects/model.h"

#include "math/clip.h"
#include "math/view.h"

namespace Model {
namespace {

class StaticObjectList : public StaticObjectStore {
public:
	void Add(MObject* object) override
	{
		object->Prev = nullptr;
		object->Next = Head;
		if (Head) Head->Prev = object;
		Head = object;
	}

	void Render(ViewState& state, const Plane* worldPlanes) override
	{
		constexpr float rangeSquared = STATIC_MAX_RENDER_DISTANCE * STATIC_MAX_RENDER_DISTANCE;
		for (MObject* object = Head; object; object = object->Next) {
			if ((object->GetLocation() - state.Viewpoint).sqrmag() >= rangeSquared) continue;
			const int flags = Clip::ComputeSphereVisibility(object->GetLocation(), object->GetRadius(), worldPlanes, 0);
			if (flags != Clip::OUTSIDE) object->Render(state, flags);
		}
	}

	bool CheckForContact(Collide::ContactInfo* result, const Collide::SegmentInfo& segment,
		const Collide::CylinderInfo& mover) override
	{
		// Each hit shortens the segment, so a later object can only report a nearer one.
		Collide::SegmentInfo remaining = segment;
		bool hit = false;
		for (MObject* object = Head; object; object = object->Next) {
			if (object->CheckForContact(result, remaining, mover)) {
				hit = true;
				remaining.Length = result->Distance;
			}
		}
		return hit;
	}

	void Clear() override
	{
		while (Head) {
			MObject* next = Head->Next;
			delete Head;
			Head = next;
		}
	}

private:
	MObject* Head = nullptr;
};

} // namespace

StaticObjectStore& DefaultStaticObjectStore()
{
	static StaticObjectList list;
	return list;
}

} // namespace Model
