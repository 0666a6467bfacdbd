#pragma once

// The rider figure's forward kinematics as the model tools use them: for looking at
// the part meshes together (turntable pictures) and for testing that they meet at the
// joints. The kinematics themselves are the game's (boarder/figure.h).

#include "boarder/dof.h"
#include "boarder/figure.h"
#include "boarder/figureframes.h"

#include <array>

namespace FigurePose {

constexpr int PARAMETER_COUNT = Boarder::DOF_COUNT;
using Parameters = std::array<float, PARAMETER_COUNT>;
using Joints = Figure::FigureRenderInfo;

// The figure's own start values.
inline Parameters ConstructionPose()
{
	Parameters p{};
	Figure::ConstructionPose(p.data());
	return p;
}

// The midpoints of the rider's degree-of-freedom limits: the pose of a reset.
inline Parameters ResetPose()
{
	Parameters p{};
	Boarder::SetMidpoints(p.data());
	return p;
}

inline Joints Solve(const Parameters& p)
{
	return Figure::ComputeRenderInfo(p.data());
}

// Where each part mesh is drawn, in the figure frame.
inline matrix PartFrame(const Joints& j, FigureFrames::Part part)
{
	return Figure::PartFrame(j, part);
}

} // namespace FigurePose
