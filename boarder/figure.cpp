#include "boarder/figure.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Figure {

using namespace FigureFrames;

const float PartMass[PART_COUNT] = {5, 7, 7, 9, 9, 12, 20, 2.75f, 2.75f, 3.5f, 3.5f};
const vec3 PartBox[PART_COUNT] = {
	{1.65f, 0.3f, 0.1f},    // board
	{0.12f, 0.5f, 0.12f},   // lower legs
	{0.12f, 0.5f, 0.12f},
	{0.15f, 0.5f, 0.15f},   // upper legs
	{0.15f, 0.5f, 0.15f},
	{0.37f, 0.198f, 0.22f}, // lower torso
	{0.4f, 0.402f, 0.22f},  // upper torso
	{0.07f, 0.325f, 0.07f}, // lower arms
	{0.07f, 0.325f, 0.07f},
	{0.08f, 0.325f, 0.1f},  // upper arms
	{0.08f, 0.325f, 0.1f},
};

namespace {

// The arms' forearm fold: reach / segment - 1 is the cosine of the elbow's bend.
constexpr float ONE_OVER_ARM_SEGMENT = 3.0769231f;

struct PartMoments {
	matrix33 Moment[PART_COUNT];
	float Total = 0;

	PartMoments()
	{
		for (int i = 0; i < PART_COUNT; i++) {
			Moment[i] = BoxMoment(PartMass[i], PartBox[i].x, PartBox[i].y, PartBox[i].z);
			Total += PartMass[i];
		}
	}
};

const PartMoments& Moments()
{
	static const PartMoments moments;
	return moments;
}

// v turned by angle about the unit axis (Rodrigues' formula): the same rotation as
// Geometry::Rotate for a fraction of the work, which the foot placement's rounds of
// kinematics notice.
vec3 Rotate(float angle, const vec3& axis, const vec3& v)
{
	const float c = std::cos(angle), s = std::sin(angle);
	return v * c + axis.cross(v) * s + axis * (axis.dot(v) * (1 - c));
}

// The parallel-axis term m P(d): the inertia of a point mass at d about the origin.
matrix33 PointMassInertia(float m, const vec3& d)
{
	matrix33 p;
	p.X = vec3(d.y * d.y + d.z * d.z, -d.x * d.y, -d.x * d.z) * m;
	p.Y = vec3(-d.x * d.y, d.z * d.z + d.x * d.x, -d.y * d.z) * m;
	p.Z = vec3(-d.x * d.z, -d.y * d.z, d.x * d.x + d.y * d.y) * m;
	return p;
}

matrix33 Symmetric(const matrix33& m)
{
	const float xy = 0.5f * (m.X.y + m.Y.x), xz = 0.5f * (m.X.z + m.Z.x), yz = 0.5f * (m.Y.z + m.Z.y);
	matrix33 s;
	s.X = vec3(m.X.x, xy, xz);
	s.Y = vec3(xy, m.Y.y, yz);
	s.Z = vec3(xz, yz, m.Z.z);
	return s;
}

} // namespace

float TotalMass()
{
	return Moments().Total;
}

matrix33 BoxMoment(float mass, float x, float y, float z)
{
	const float k = mass * 0.083333336f;
	matrix33 m;
	m.X = vec3((y * y + z * z) * k, 0, 0);
	m.Y = vec3(0, (z * z + x * x) * k, 0);
	m.Z = vec3(0, 0, (x * x + y * y) * k);
	return m;
}

void ConstructionPose(float params[Boarder::DOF_COUNT])
{
	std::fill(params, params + Boarder::DOF_COUNT, 0.0f);
	params[4] = 0.9f;
	params[6] = 1.0f;
	params[7] = params[8] = 0.585f;
	params[9] = params[10] = -1.0f;
	params[13] = params[14] = 0.1f;
}

namespace {

// Pelvis, hips, spine, shoulders, arms and head: everything degrees of freedom 0 to 5
// (the board's placement) do not move.
void ComputeUpperBody(const float* p, FigureRenderInfo* out)
{
	FigureRenderInfo& f = *out;
	const float twist = std::sin(p[6]);
	f.Pelvis = ZAxis * -(0.3f * p[14] + 0.06f) - XAxis * (0.21f * twist * twist);
	f.HipLine = Rotate(0.55f * p[6], YAxis, XAxis);
	f.Hips[0] = f.Pelvis + f.HipLine * HIP_HALF_WIDTH;
	f.Hips[1] = f.Pelvis - f.HipLine * HIP_HALF_WIDTH;

	f.Spine = Rotate(p[14], XAxis, Rotate(p[13], ZAxis, YAxis));
	f.ShoulderCenter = f.Pelvis + f.Spine * SPINE_LENGTH;
	f.ShoulderLine = Rotate(p[6], f.Spine, Rotate(p[14], XAxis, Rotate(p[13], ZAxis, XAxis)));
	f.Shoulders[0] = f.ShoulderCenter + f.ShoulderLine * SHOULDER_HALF_WIDTH;
	f.Shoulders[1] = f.ShoulderCenter - f.ShoulderLine * SHOULDER_HALF_WIDTH;

	const vec3 front = f.ShoulderLine.cross(f.Spine);
	for (int i = 0; i < 2; i++) {
		const float swing = p[9 + i], raise = p[11 + i], reach = p[7 + i];
		const float outward = i == 0 ? std::cos(swing) : -std::cos(swing);
		const vec3 a = f.ShoulderLine * outward + f.Spine * std::sin(swing);
		f.ArmAxes[i] = a.cross(front);
		const vec3 upper = Rotate(raise, f.ArmAxes[i], a);
		f.Elbows[i] = f.Shoulders[i] + upper * ARM_SEGMENT;
		// Clamped so a reach outside the limits folds the arm fully rather than
		// making the hand NaN.
		const float fold = std::acos(std::clamp(reach * ONE_OVER_ARM_SEGMENT - 1.0f, -1.0f, 1.0f));
		f.Hands[i] = f.Elbows[i] + Rotate(fold, f.ArmAxes[i], upper) * ARM_SEGMENT;
	}
	f.Head = f.ShoulderCenter + f.Spine * HEAD_ABOVE_SHOULDERS;
}

// The board, feet and knees, from the placement and the hips of the upper body.
void ComputeLowerBody(const float* p, FigureRenderInfo* out)
{
	FigureRenderInfo& f = *out;
	f.BoardCenter = vec3(p[3], -p[4], p[5]);

	// Board frame: yaw about the body's up axis, pitch about the board's side, roll
	// about its long axis.
	const vec3 d = Rotate(p[1], YAxis, XAxis);
	const vec3 o = d.cross(YAxis);
	f.BoardDir = Rotate(p[2], o, d);
	const vec3 side = Rotate(p[0], f.BoardDir, o);
	f.BoardNormal = side.cross(f.BoardDir);

	for (int i = 0; i < 2; i++) {
		const float stance = STANCE_ANGLE[i];
		const vec3 foot = Rotate(stance, f.BoardNormal, side);
		const float along = i == 0 ? FOOT_SPACING : -FOOT_SPACING;
		f.Ankles[i] = f.BoardCenter + f.BoardDir * along + f.BoardNormal * ANKLE_HEIGHT - foot * (0.5f * ANKLE_TO_TOE);
		f.Toes[i] = f.Ankles[i] + foot * ANKLE_TO_TOE;

		// The knee sits where thigh and shin, both LEG_SEGMENT long, meet; a hip to
		// ankle distance of 1 or more straightens the leg.
		const vec3 hipToAnkle = f.Hips[i] - f.Ankles[i];
		const float e = std::clamp(hipToAnkle.magnitude(), 0.0f, 1.0f);
		f.KneeAxes[i] = Rotate((stance + p[1]) * 0.5f, YAxis, ZAxis).cross(YAxis);
		vec3 bend = hipToAnkle.cross(f.KneeAxes[i]);
		bend.normalize();
		f.Knees[i] = (f.Hips[i] + f.Ankles[i]) * 0.5f + bend * (LEG_SEGMENT * std::sin(std::acos(e)));
	}
}

// Mass times centre of the parts the placement moves (board and legs) and of the rest;
// the origin offset adds the two in this order, so the placement solver, which keeps
// the second, agrees with it bit for bit.
vec3 LowerMoment(const FigureRenderInfo& f)
{
	return f.BoardCenter * PartMass[BOARD] + (f.Knees[0] + f.Ankles[0]) * (0.5f * PartMass[LOWER_LEG_0]) +
		(f.Knees[1] + f.Ankles[1]) * (0.5f * PartMass[LOWER_LEG_1]) +
		(f.Hips[0] + f.Knees[0]) * (0.5f * PartMass[UPPER_LEG_0]) +
		(f.Hips[1] + f.Knees[1]) * (0.5f * PartMass[UPPER_LEG_1]);
}

vec3 UpperMoment(const FigureRenderInfo& f)
{
	// The lower torso sits at the origin and adds nothing.
	return (f.Pelvis + f.ShoulderCenter) * (0.5f * PartMass[UPPER_TORSO]) +
		(f.Elbows[0] + f.Hands[0]) * (0.5f * PartMass[LOWER_ARM_0]) +
		(f.Elbows[1] + f.Hands[1]) * (0.5f * PartMass[LOWER_ARM_1]) +
		(f.Shoulders[0] + f.Elbows[0]) * (0.5f * PartMass[UPPER_ARM_0]) +
		(f.Shoulders[1] + f.Elbows[1]) * (0.5f * PartMass[UPPER_ARM_1]);
}

vec3 OffsetFromMoments(const vec3& lower, const vec3& upper)
{
	return (lower + upper) * (-1.0f / TotalMass());
}

} // namespace

FigureRenderInfo ComputeRenderInfo(const float* p)
{
	FigureRenderInfo f;
	ComputeUpperBody(p, &f);
	ComputeLowerBody(p, &f);
	return f;
}

PlacementSolver::PlacementSolver(const float* params)
{
	ComputeUpperBody(params, &Pose);
	Upper = UpperMoment(Pose);
}

vec3 PlacementSolver::OriginOffset(const float* params)
{
	ComputeLowerBody(params, &Pose);
	return OffsetFromMoments(LowerMoment(Pose), Upper);
}

void PartCentres(const FigureRenderInfo& f, vec3 c[PART_COUNT])
{
	c[BOARD] = f.BoardCenter;
	c[LOWER_LEG_0] = (f.Knees[0] + f.Ankles[0]) * 0.5f;
	c[LOWER_LEG_1] = (f.Knees[1] + f.Ankles[1]) * 0.5f;
	c[UPPER_LEG_0] = (f.Hips[0] + f.Knees[0]) * 0.5f;
	c[UPPER_LEG_1] = (f.Hips[1] + f.Knees[1]) * 0.5f;
	c[LOWER_TORSO] = ZeroVector;
	c[UPPER_TORSO] = (f.Pelvis + f.ShoulderCenter) * 0.5f;
	c[LOWER_ARM_0] = (f.Elbows[0] + f.Hands[0]) * 0.5f;
	c[LOWER_ARM_1] = (f.Elbows[1] + f.Hands[1]) * 0.5f;
	c[UPPER_ARM_0] = (f.Shoulders[0] + f.Elbows[0]) * 0.5f;
	c[UPPER_ARM_1] = (f.Shoulders[1] + f.Elbows[1]) * 0.5f;
}

vec3 OriginOffset(const FigureRenderInfo& pose)
{
	return OffsetFromMoments(LowerMoment(pose), UpperMoment(pose));
}

vec3 OriginOffset(const float* params)
{
	return OriginOffset(ComputeRenderInfo(params));
}

MassProperties GetMassProperties(const float* params)
{
	const FigureRenderInfo pose = ComputeRenderInfo(params);
	vec3 centres[PART_COUNT];
	PartCentres(pose, centres);
	MassProperties out;
	out.OriginOffset = OriginOffset(pose);
	out.InverseMass = 1.0f / TotalMass();

	matrix33 sum;
	sum.X = sum.Y = sum.Z = ZeroVector;
	for (int i = 0; i < PART_COUNT; i++) {
		const matrix rotation = PartFrame(pose, Part(i));
		sum += PointMassInertia(PartMass[i], centres[i] + out.OriginOffset);
		sum += Geometry::RotateTensor(rotation.GetRotation(), Moments().Moment[i]);
	}
	// Rounding in the rotated part tensors leaves the sum a hair off symmetric.
	out.Inertia = Symmetric(sum);
	out.InverseInertia = out.Inertia;
	out.InverseInertia.Invert();
	out.InverseInertia = Symmetric(out.InverseInertia);
	return out;
}

vec3 HandLocation(const float* params, int hand)
{
	const FigureRenderInfo pose = ComputeRenderInfo(params);
	return pose.Hands[hand != 0 ? 1 : 0] + OriginOffset(pose);
}

matrix PartFrame(const FigureRenderInfo& f, Part part)
{
	const int s = Side(part);
	switch (part) {
	case BOARD:
		return BoardFrame(f.BoardCenter, f.BoardDir, f.BoardNormal);
	case LOWER_LEG_0:
	case LOWER_LEG_1:
		return SegmentFrame(f.Ankles[s], f.Knees[s], f.KneeAxes[s]);
	case UPPER_LEG_0:
	case UPPER_LEG_1:
		return SegmentFrame(f.Knees[s], f.Hips[s], f.KneeAxes[s]);
	case LOWER_TORSO:
		return LowerTorsoFrame();
	case UPPER_TORSO:
		return UpperTorsoFrame(f.Pelvis, f.ShoulderCenter, f.HipLine);
	case LOWER_ARM_0:
	case LOWER_ARM_1:
		return SegmentFrame(f.Hands[s], f.Elbows[s], f.ArmAxes[s]);
	case UPPER_ARM_0:
	case UPPER_ARM_1:
		return SegmentFrame(f.Elbows[s], f.Shoulders[s], f.ArmAxes[s]);
	default:
		return matrix();
	}
}

void ShiftPoints(FigureRenderInfo* f, const vec3& offset)
{
	for (vec3* p : {&f->Pelvis, &f->Hips[0], &f->Hips[1], &f->BoardCenter, &f->Ankles[0], &f->Ankles[1], &f->Toes[0],
			 &f->Toes[1], &f->Knees[0], &f->Knees[1], &f->ShoulderCenter, &f->Shoulders[0], &f->Shoulders[1],
			 &f->Elbows[0], &f->Elbows[1], &f->Hands[0], &f->Hands[1], &f->Head}) {
		*p += offset;
	}
}

} // namespace Figure
