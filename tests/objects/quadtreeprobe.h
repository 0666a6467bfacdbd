#pragma once

#include "math/clip.h"
#include "math/view.h"
#include "math/viewsetup.h"
#include "objects/model.h"

#include <cmath>
#include <vector>

// A static object that draws nothing: it logs each Render call with the clip flags it
// was given and adds one triangle. Its visual's radius is its extent for placement.
class Probe : public MObject {
public:
	struct Drawn {
		const Probe* Object;
		int ClipFlags;
	};
	static inline std::vector<Drawn> Log;
	static inline int Destroyed = 0;

	Probe(const vec3& location, float radius, SModel* solid = nullptr) : Location(location)
	{
		Shape.Radius = radius;
		Visual = &Shape;
		Solid = solid;
	}
	~Probe() override { Destroyed++; }

	const vec3& GetLocation() const override { return Location; }
	void SetLocation(const vec3& location) override { Location = location; }
	void Update(const UpdateState&) override {}
	void Render(ViewState&, int clipFlags) override
	{
		Log.push_back({this, clipFlags});
		Model::AddToTriangleCount(1);
	}

	vec3 Location;
	GModel Shape;
};

// A view with a 90-degree horizontal field of view through a width x height viewport
// (the whole window) and the given depth range.
inline ViewState MakeTestView(const vec3& location, const vec3& dir, float farZ = 2000.0f, int frame = 1,
	int width = 640, int height = 480)
{
	ViewState view;
	vec3 forward = dir;
	forward.normalize();
	// The view matrix wants an up vector square to the direction.
	const vec3 hint = std::fabs(forward.y) > 0.99f ? ZAxis : YAxis;
	vec3 up = hint - forward * forward.dot(hint);
	up.normalize();
	ViewSetup::BuildView(&view, forward, up, location, 90.0f, width, height, width, height);
	ViewSetup::SetDepthRange(&view, 1.0f, farZ);
	view.FrameNumber = frame;
	return view;
}

// The view's frustum in world coordinates, as Model::Render hands it to the store.
inline std::vector<Plane> WorldPlanes(const ViewState& view)
{
	std::vector<Plane> planes(view.ClipPlane, view.ClipPlane + Clip::PLANE_COUNT);
	Clip::TransformFrustum(planes.data(), view.CameraMatrix);
	return planes;
}
