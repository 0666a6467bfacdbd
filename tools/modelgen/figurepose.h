#pragma once

// The rider figure's forward kinematics, for looking at the part meshes together
// (turntable pictures) and for testing that they meet at the joints. Header only, so
// the asset tests can use it without linking the tool.

#include "boarder/figureframes.h"
#include "math/geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace FigurePose {

constexpr int PARAMETER_COUNT = 25;
using Parameters = std::array<float, PARAMETER_COUNT>;

// The figure's own start values.
inline Parameters ConstructionPose()
{
	Parameters p{};
	p[4] = 0.9f;
	p[6] = 1.0f;
	p[7] = p[8] = 0.585f;
	p[9] = p[10] = -1.0f;
	p[13] = p[14] = 0.1f;
	return p;
}

// The midpoints of the rider's degree-of-freedom limits: the pose of a reset.
inline Parameters ResetPose()
{
	Parameters p{};
	p[4] = 0.675f;
	p[6] = 0.5f;
	p[7] = p[8] = 0.44f;
	p[11] = p[12] = 0.75f;
	p[14] = 0.375f;
	return p;
}

struct Joints {
	vec3 Pelvis, HipLine, Hips[2];
	vec3 BoardDir, BoardNormal, BoardCentre;
	vec3 Ankles[2], Toes[2], KneeAxes[2], Knees[2];
	vec3 Spine, ShoulderCentre, ShoulderLine, Shoulders[2];
	vec3 Elbows[2], ArmAxes[2], Hands[2], Head;
};

inline vec3 Unit(vec3 v)
{
	v.normalize();
	return v;
}

inline Joints Solve(const Parameters& p)
{
	using Geometry::Rotate;
	Joints j;
	const float twist = std::sin(p[6]);
	j.Pelvis = ZAxis * -(0.3f * p[14] + 0.06f) - XAxis * (0.21f * twist * twist);
	j.HipLine = Rotate(0.55f * p[6], YAxis, XAxis);
	j.Hips[0] = j.Pelvis + j.HipLine * FigureFrames::HIP_HALF_WIDTH;
	j.Hips[1] = j.Pelvis - j.HipLine * FigureFrames::HIP_HALF_WIDTH;
	j.BoardCentre = vec3(p[3], -p[4], p[5]);

	const vec3 d = Rotate(p[1], YAxis, XAxis);
	const vec3 o = d.cross(YAxis);
	j.BoardDir = Rotate(p[2], o, d);
	const vec3 side = Rotate(p[0], j.BoardDir, o);
	j.BoardNormal = side.cross(j.BoardDir);

	for (int i = 0; i < 2; i++) {
		const float stance = FigureFrames::STANCE_ANGLE[i];
		const vec3 foot = Rotate(stance, j.BoardNormal, side);
		const float along = i == 0 ? FigureFrames::FOOT_SPACING : -FigureFrames::FOOT_SPACING;
		j.Ankles[i] = j.BoardCentre + j.BoardDir * along + j.BoardNormal * FigureFrames::ANKLE_HEIGHT
			- foot * (0.5f * FigureFrames::ANKLE_TO_TOE);
		j.Toes[i] = j.Ankles[i] + foot * FigureFrames::ANKLE_TO_TOE;

		const vec3 hipToAnkle = j.Hips[i] - j.Ankles[i];
		const float e = std::clamp(hipToAnkle.magnitude(), 0.0f, 1.0f);
		j.KneeAxes[i] = Rotate((stance + p[1]) * 0.5f, YAxis, ZAxis).cross(YAxis);
		const vec3 bend = Unit(hipToAnkle.cross(j.KneeAxes[i]));
		j.Knees[i] = (j.Hips[i] + j.Ankles[i]) * 0.5f + bend * (0.5f * std::sin(std::acos(e)));
	}

	j.Spine = Rotate(p[14], XAxis, Rotate(p[13], ZAxis, YAxis));
	j.ShoulderCentre = j.Pelvis + j.Spine * FigureFrames::SPINE_LENGTH;
	j.ShoulderLine = Rotate(p[6], j.Spine, Rotate(p[14], XAxis, Rotate(p[13], ZAxis, XAxis)));
	j.Shoulders[0] = j.ShoulderCentre + j.ShoulderLine * FigureFrames::SHOULDER_HALF_WIDTH;
	j.Shoulders[1] = j.ShoulderCentre - j.ShoulderLine * FigureFrames::SHOULDER_HALF_WIDTH;

	const vec3 front = j.ShoulderLine.cross(j.Spine);
	for (int i = 0; i < 2; i++) {
		const float swing = p[9 + i], raise = p[11 + i], reach = p[7 + i];
		const float outward = i == 0 ? std::cos(swing) : -std::cos(swing);
		const vec3 a = j.ShoulderLine * outward + j.Spine * std::sin(swing);
		j.ArmAxes[i] = a.cross(front);
		const vec3 upper = Rotate(raise, j.ArmAxes[i], a);
		j.Elbows[i] = j.Shoulders[i] + upper * FigureFrames::ARM_SEGMENT;
		const float fold = std::acos(std::clamp(reach / FigureFrames::ARM_SEGMENT - 1.0f, -1.0f, 1.0f));
		j.Hands[i] = j.Elbows[i] + Rotate(fold, j.ArmAxes[i], upper) * FigureFrames::ARM_SEGMENT;
	}
	j.Head = j.ShoulderCentre + j.Spine * FigureFrames::HEAD_ABOVE_SHOULDERS;
	return j;
}

// Where each part mesh is drawn, in the figure frame.
inline matrix PartFrame(const Joints& j, FigureFrames::Part part)
{
	using namespace FigureFrames;
	const int s = Side(part);
	switch (part) {
	case BOARD:
		return BoardFrame(j.BoardCentre, j.BoardDir, j.BoardNormal);
	case LOWER_LEG_0:
	case LOWER_LEG_1:
		return SegmentFrame(j.Ankles[s], j.Knees[s], j.KneeAxes[s]);
	case UPPER_LEG_0:
	case UPPER_LEG_1:
		return SegmentFrame(j.Knees[s], j.Hips[s], j.KneeAxes[s]);
	case LOWER_TORSO:
		return LowerTorsoFrame();
	case UPPER_TORSO:
		return UpperTorsoFrame(j.Pelvis, j.ShoulderCentre, j.HipLine);
	case LOWER_ARM_0:
	case LOWER_ARM_1:
		return SegmentFrame(j.Hands[s], j.Elbows[s], j.ArmAxes[s]);
	case UPPER_ARM_0:
	case UPPER_ARM_1:
		return SegmentFrame(j.Elbows[s], j.Shoulders[s], j.ArmAxes[s]);
	default:
		return matrix();
	}
}

} // namespace FigurePose
