#pragma once

// The frames the rider figure's eleven part meshes are modelled in, and the body
// measures they are modelled to. The figure code poses each part by the matrix its
// frame function below gives for the posed joints; velmora-modelgen models each mesh
// in the same frame, so the two meet at the joints. Every frame is orthonormal and
// right-handed (Z = X x Y), so matrix::Orient takes its axes as they are.
//
// Common to the limb segments: origin at the segment's midpoint (the part centre of
// the mass model), Y along the segment towards the body (ankle to knee, knee to hip,
// hand to elbow, elbow to shoulder), X the joint's bending axis negated and made
// perpendicular to Y, so that Z points to the front in the standing pose: kneecaps
// and the insides of the elbows face +Z. Part 0 and 1 of each pair (left and right)
// share the frame rule; their outer sides are +X and -X respectively.

#include "math/geometry.h"

#include <cmath>

namespace FigureFrames {

enum Part : int {
	BOARD = 0,    // board with bindings and boots
	LOWER_LEG_0,  // knee 0 to ankle 0 (left)
	LOWER_LEG_1,  // knee 1 to ankle 1 (right)
	UPPER_LEG_0,  // hip 0 to knee 0
	UPPER_LEG_1,  // hip 1 to knee 1
	LOWER_TORSO,  // seat and hips, at the figure origin
	UPPER_TORSO,  // pelvis to shoulders, with the head (helmet and goggles)
	LOWER_ARM_0,  // elbow 0 to hand 0 (left), with the glove
	LOWER_ARM_1,  // elbow 1 to hand 1 (right)
	UPPER_ARM_0,  // shoulder 0 to elbow 0
	UPPER_ARM_1,  // shoulder 1 to elbow 1
	PART_COUNT
};

// In part order, as the figure loads them.
inline constexpr const char* PART_FILES[PART_COUNT] = {
	"figure/board-and-feet.vmm",
	"figure/legll.vmm",
	"figure/leglr.vmm",
	"figure/legul.vmm",
	"figure/legur.vmm",
	"figure/torsol.vmm",
	"figure/torsou.vmm",
	"figure/armll.vmm",
	"figure/armlr.vmm",
	"figure/armul.vmm",
	"figure/armur.vmm",
};

// The kinematics' measures, metres.
inline constexpr float LEG_SEGMENT = 0.5f;            // thigh and shin
inline constexpr float ARM_SEGMENT = 0.325f;          // upper arm and forearm
inline constexpr float SPINE_LENGTH = 0.6f;           // pelvis to shoulder centre
inline constexpr float HEAD_ABOVE_SHOULDERS = 0.25f;  // shoulder centre to head point
inline constexpr float HIP_HALF_WIDTH = 0.11f;        // pelvis to each hip along the hip line
inline constexpr float SHOULDER_HALF_WIDTH = 0.15f;   // shoulder centre to each shoulder

// Board frame: origin at the board centre on the running base, X along the board
// towards foot 0 (the nose), Y the board's up normal, Z = X x Y towards the toe edge.
inline constexpr float BOARD_LENGTH = 1.65f;
inline constexpr float BOARD_WIDTH = 0.3f;        // at the widest, 0.4 of the length from the centre
inline constexpr float BOARD_WAIST_WIDTH = 0.27f; // at the centre
inline constexpr float BOARD_TIP_WIDTH = 0.21f;   // at either end
inline constexpr float FOOT_SPACING = 0.25f;      // foot centres at x = +0.25 (foot 0) and -0.25 (foot 1)
inline constexpr float ANKLE_HEIGHT = 0.15f;      // foot centres and ankles above the base
inline constexpr float ANKLE_TO_TOE = 0.25f;      // the foot centre lies half-way
inline constexpr float STANCE_ANGLE[2] = {0.3f, 0.18f}; // foot direction turned about Y from +Z

// Segment length of a limb part; 0 for the board and the lower torso, the spine for
// the upper torso.
inline constexpr float SegmentLength(Part part)
{
	switch (part) {
	case LOWER_LEG_0:
	case LOWER_LEG_1:
	case UPPER_LEG_0:
	case UPPER_LEG_1:
		return LEG_SEGMENT;
	case LOWER_ARM_0:
	case LOWER_ARM_1:
	case UPPER_ARM_0:
	case UPPER_ARM_1:
		return ARM_SEGMENT;
	case UPPER_TORSO:
		return SPINE_LENGTH;
	default:
		return 0.0f;
	}
}

// Side of the body: 0 left (+X of the figure), 1 right.
inline constexpr int Side(Part part)
{
	return part == LOWER_LEG_1 || part == UPPER_LEG_1 || part == LOWER_ARM_1 || part == UPPER_ARM_1 ? 1 : 0;
}

// Heel-to-toe direction of a foot in the board frame: +Z turned about Y by its stance.
inline vec3 FootDirection(int foot)
{
	return Geometry::Rotate(STANCE_ANGLE[foot != 0], YAxis, ZAxis);
}

inline vec3 FootCentre(int foot)
{
	return vec3(foot != 0 ? -FOOT_SPACING : FOOT_SPACING, ANKLE_HEIGHT, 0.0f);
}

// The ankle and toe points of the kinematics, in the board frame.
inline vec3 Ankle(int foot)
{
	return FootCentre(foot) - FootDirection(foot) * (0.5f * ANKLE_TO_TOE);
}
inline vec3 Toe(int foot)
{
	return FootCentre(foot) + FootDirection(foot) * (0.5f * ANKLE_TO_TOE);
}

// v made perpendicular to the unit vector axis and unit length; a v along axis
// gives some unit vector perpendicular to it instead.
inline vec3 PerpendicularTo(const vec3& axis, const vec3& v)
{
	vec3 p = v - axis * v.dot(axis);
	if (p.sqrmag() < 1e-10f) {
		// Any direction across the axis: the world axis least along it.
		const vec3 helper = std::fabs(axis.x) < 0.6f ? XAxis : ZAxis;
		p = helper - axis * helper.dot(axis);
	}
	p.normalize();
	return p;
}

inline matrix FrameOf(const vec3& xAxis, const vec3& yAxis, const vec3& origin)
{
	matrix m;
	m.Orient(xAxis, yAxis, origin);
	return m;
}

// Part 0: centre, board direction and board normal as posed (orthonormal).
inline matrix BoardFrame(const vec3& centre, const vec3& boardDir, const vec3& boardNormal)
{
	return FrameOf(boardDir, boardNormal, centre);
}

// Part 5: the figure frame itself (identity rotation, at the figure origin).
inline matrix LowerTorsoFrame()
{
	return matrix();
}

// Part 6: origin half-way from the pelvis to the shoulder centre, Y the spine, X the
// hip line made perpendicular to the spine (the two are not perpendicular once the
// torso leans while twisted, and an unorthogonal pair would shear the mesh).
inline matrix UpperTorsoFrame(const vec3& pelvis, const vec3& shoulderCentre, const vec3& hipLine)
{
	vec3 spine = shoulderCentre - pelvis;
	spine.normalize();
	return FrameOf(PerpendicularTo(spine, hipLine), spine, (pelvis + shoulderCentre) * 0.5f);
}

// Parts 1 to 4 and 7 to 10: the segment from the distal joint to the proximal one,
// with the joint's bending axis: the knee axis of that leg for both leg segments,
// the arm axis of that arm for both arm segments.
inline matrix SegmentFrame(const vec3& distal, const vec3& proximal, const vec3& bendAxis)
{
	vec3 along = proximal - distal;
	along.normalize();
	return FrameOf(PerpendicularTo(along, -bendAxis), along, (distal + proximal) * 0.5f);
}

} // namespace FigureFrames
