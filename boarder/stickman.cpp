/*
 * Adapts the figure's kinematics to the model interface and draws the result. The mass, hand and
 * shadow queries work on the pose the caller passes in, while Render uses the pose stored through
 * SetParameter.
 */
#include "boarder/stickman.h"

#include "core/config.h"
#include "boarder/figure.h"
#include "render/render.h"
#include "math/view.h"

#include <GL/gl.h>

using namespace FigureFrames;

StickMan::StickMan(bool loadParts)
{
	Radius = RADIUS;
	// Gives the stored pose valid values, so the figure can be drawn before the first
	// SetParameter.
	Figure::ConstructionPose(Params);
	if (!loadParts) return;
	for (int i = 0; i < PART_COUNT; i++) Parts[i].reset(Model::LoadGModel(PART_FILES[i]));
}

StickMan::~StickMan() = default;

void StickMan::SetParameter(int index, float value)
{
	// The cast turns a negative index into a huge one, so a single comparison rejects both ends.
	if (static_cast<unsigned>(index) < static_cast<unsigned>(Boarder::DOF_COUNT)) Params[index] = value;
}

void StickMan::GetDynamicsParameters(const float* pose, vec3* originOffset, float* inverseMass,
	matrix33* inverseInertia) const
{
	const Figure::MassProperties mass = Figure::GetMassProperties(pose);
	*originOffset = mass.OriginOffset;
	*inverseMass = mass.InverseMass;
	*inverseInertia = mass.InverseInertia;
}

vec3 StickMan::GetOriginOffset(const float* pose) const
{
	return Figure::OriginOffset(pose);
}

vec3 StickMan::GetHandLocation(const float* pose, int hand) const
{
	return Figure::HandLocation(pose, hand);
}

void StickMan::PaintShadow(const float* pose, bitmap32* image, float size, const vec3& light, const vec3& up,
	bool boardAboveSnow) const
{
	Figure::PaintShadow(image, size, light, up, boardAboveSnow, pose);
}

void StickMan::RenderWireframe(const float* params)
{
	Figure::FigureRenderInfo f = Figure::ComputeRenderInfo(params);
	Figure::ShiftPoints(&f, Figure::OriginOffset(f));
	Render::SetTexture(nullptr);
	Render::CommitRenderState();
	glColor3f(0, 1, 0);
	// One unbroken line, so each limb is walked out and back again, as in elbow, hand, elbow.
	// Neighbours in the list must be joined in the body, or a stray line appears.
	const vec3 strip[] = {f.Toes[0], f.Ankles[0], f.BoardCenter, f.Ankles[1], f.Toes[1], f.Ankles[1], f.Knees[1],
		f.Hips[1], f.Pelvis, f.Hips[0], f.Knees[0], f.Ankles[0], f.Knees[0], f.Hips[0], f.Pelvis, f.ShoulderCenter,
		f.Shoulders[0], f.Elbows[0], f.Hands[0], f.Elbows[0], f.Shoulders[0], f.Shoulders[1], f.Elbows[1],
		f.Hands[1], f.Elbows[1], f.Shoulders[1], f.ShoulderCenter, f.Head};
	glBegin(GL_LINE_STRIP);
	for (const vec3& p : strip) glVertex3f(p.x, p.y, p.z);
	glEnd();
	glColor3f(1, 1, 1);
}

void StickMan::Render(ViewState& view, int clipFlags)
{
	if (!HasParts() || Config::GetBool("FigureWireframe")) {
		RenderWireframe(Params);
		return;
	}
	Figure::FigureRenderInfo f = Figure::ComputeRenderInfo(Params);
	const vec3 offset = Figure::OriginOffset(f);
	const matrix saved = view.ViewMatrix;
	for (int i = 0; i < PART_COUNT; i++) {
		if (!Parts[i]) continue;
		matrix frame = Figure::PartFrame(f, Part(i));
		frame.Origin += offset;
		glPushMatrix();
		Render::MultMatrix(frame);
		// Composed from the saved matrix each time, because the frames are not chained from part
		// to part. The view matrix must match the GL stack while the part draws.
		Compose(&view.ViewMatrix, saved, frame);
		Parts[i]->Render(view, clipFlags);
		glPopMatrix();
	}
	view.ViewMatrix = saved;
}
