// The GL side of a lift line: the two cables and the chairs.
#include "objects/liftline.h"

#include "math/clip.h"
#include "math/view.h"
#include "render/render.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

constexpr float CABLE_GREY = 0.12f;
// The chair's middle, half-way down its hanger, for culling.
constexpr vec3 CHAIR_CENTRE(0, -1.3f, 0);

void DrawCable(const Lift::Entry& lift, const vec3& attachment)
{
	glBegin(GL_LINE_STRIP);
	auto point = [&](const MOriented& object) {
		const vec3 p = object.Orientation * attachment;
		glVertex3f(p.x, p.y, p.z);
	};
	// The line bends at the same points CableAt interpolates between, so chairs and riders stay on
	// it. Supports must already be in measured order, or the line would double back.
	point(*lift.Base);
	for (const Lift::SupportSpan& span : lift.Supports) point(*span.Support);
	point(*lift.Top);
	glEnd();
}

} // namespace

void LiftLine::Render(ViewState& state, int clipFlags)
{
	const Lift::Entry* lift = Lift::Get(LiftIndex);
	if (!lift || !lift->Rideable()) return;

	Render::SetTexture(nullptr);
	Render::CommitRenderState();
	glColor3f(CABLE_GREY, CABLE_GREY, CABLE_GREY);
	DrawCable(*lift, Lift::RISING_CABLE);
	DrawCable(*lift, Lift::RETURN_CABLE);
	glColor3f(1, 1, 1);

	GModel* chair = Lift::GetChairModel();
	if (!chair) return;
	Plane worldPlanes[Clip::PLANE_COUNT];
	// TransformFrustum changes the planes in place, so it works on a copy; the chair centres
	// tested below are in world space.
	std::copy(std::begin(state.ClipPlane), std::end(state.ClipPlane), worldPlanes);
	Clip::TransformFrustum(worldPlanes, state.CameraMatrix);
	// ChairFrames only appends, so last frame's chairs must go first.
	Frames.clear();
	ChairFrames(&Frames);
	const matrix saved = state.ViewMatrix;
	for (const matrix& frame : Frames) {
		const vec3 centre = frame * CHAIR_CENTRE;
		if ((centre - state.Viewpoint).magnitude() > Lift::CHAIR_DRAW_DISTANCE) continue;
		const int flags = Clip::ComputeSphereVisibility(centre, Lift::CHAIR_RADIUS, worldPlanes, clipFlags);
		if (flags == Clip::OUTSIDE) continue;
		glPushMatrix();
		Render::MultMatrix(frame);
		// Composed from the saved view each time; building on the previous chair's matrix would
		// add up the frames. The GL matrix gets the same treatment through push and pop.
		Compose(&state.ViewMatrix, saved, frame);
		chair->Render(state, flags);
		glPopMatrix();
	}
	state.ViewMatrix = saved;
}
