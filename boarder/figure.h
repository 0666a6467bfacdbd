#pragma once

#include "boarder/dof.h"
#include "boarder/figureframes.h"
#include "image/bitmap.h"
#include "math/geometry.h"

#include <cstdint>

// The rider's articulated figure as pure functions of a pose (the first 15 degrees
// of freedom): forward kinematics of the joints, the mass model of its eleven parts,
// and the silhouette the shadow is painted from. No state, so any number of riders
// can share the figure model while each hands in its own pose.
namespace Figure {

// The posed figure in its own frame: X along the board when the board yaw is 0, Y
// up, origin at the figure's reference point (the lower torso).
struct FigureRenderInfo {
	vec3 Pelvis;
	vec3 HipLine;          // unit
	vec3 Hips[2];
	vec3 BoardDir;         // the board's long axis
	vec3 BoardNormal;      // the board's up axis
	vec3 BoardCenter;
	vec3 Ankles[2];
	vec3 Toes[2];
	vec3 KneeAxes[2];
	vec3 Knees[2];
	vec3 Spine;            // unit
	vec3 ShoulderCenter;
	vec3 ShoulderLine;     // unit
	vec3 Shoulders[2];
	vec3 Elbows[2];
	vec3 ArmAxes[2];
	vec3 Hands[2];
	vec3 Head;
};

// The part masses (kg) in part order (boarder/figureframes.h) and the box each
// part's moment of inertia is taken from.
extern const float PartMass[FigureFrames::PART_COUNT];
extern const vec3 PartBox[FigureFrames::PART_COUNT];
float TotalMass();
// Inertia of a solid box of mass m and sides x, y, z about its centre.
matrix33 BoxMoment(float mass, float x, float y, float z);

// The figure's own pose before a rider poses it.
void ConstructionPose(float params[Boarder::DOF_COUNT]);

// Forward kinematics; only params[0..14] enter.
FigureRenderInfo ComputeRenderInfo(const float* params);
// The centre of each part, in part order.
void PartCentres(const FigureRenderInfo& pose, vec3 centres[FigureFrames::PART_COUNT]);
// The figure origin as seen from the centre of mass: -(sum m_i c_i) / M.
vec3 OriginOffset(const FigureRenderInfo& pose);
vec3 OriginOffset(const float* params);

// The foot placement's rounds change only the board's placement (degrees of freedom
// 0 to 5): the solver keeps the rest of the pose and recomputes only the board and the
// legs. For poses that agree with the one it was made from in 6 to 14, OriginOffset
// gives the bits Figure::OriginOffset gives.
class PlacementSolver {
public:
	explicit PlacementSolver(const float* params);
	vec3 OriginOffset(const float* params);

private:
	FigureRenderInfo Pose;
	vec3 Upper;
};

struct MassProperties {
	vec3 OriginOffset;        // as OriginOffset
	float InverseMass = 0;
	matrix33 InverseInertia;  // body frame, about the centre of mass
	matrix33 Inertia;
};
MassProperties GetMassProperties(const float* params);

// Hand 0 or hand 1 (any other index), relative to the centre of mass.
vec3 HandLocation(const float* params, int hand);

// Where each part mesh is drawn, in the figure frame (origin not shifted).
matrix PartFrame(const FigureRenderInfo& pose, FigureFrames::Part part);
// The pose with every point moved by offset (directions kept): the figure drawn with
// its centre of mass at the rider's origin.
void ShiftPoints(FigureRenderInfo* pose, const vec3& offset);

// The shadow pixel: bytes 0x20, 0x20, 0x60, 0xFF in memory order.
constexpr uint32_t SHADOW_PIXEL = MakePixel(0x20, 0x20, 0x60, 0xFF);
// Clears the image and paints the silhouette seen along light, with up the image's
// rows; size is the image's width in metres. Both directions are in the figure's
// frame. Only the front half of the board (and no feet) is painted while the board
// rests in the snow. Nothing is written outside the image, and a pose or a direction
// that is not finite paints nothing.
void PaintShadow(bitmap32* image, float size, const vec3& light, const vec3& up, bool boardAboveSnow,
	const float* params);

} // namespace Figure
