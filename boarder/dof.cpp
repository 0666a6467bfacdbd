#include "boarder/dof.h"

namespace Boarder {

const DOFLimit DOFLimits[DOF_COUNT] = {
	{-1.5f, 1.5f, 4.0f},     // board roll
	{-1.0f, 1.0f, 4.0f},     // board yaw
	{-0.7f, 0.7f, 4.0f},     // board pitch
	{-0.25f, 0.25f, 3.5f},   // board offset x
	{0.4f, 0.95f, 4.0f},     // body height
	{-0.25f, 0.25f, 3.5f},   // board offset z
	{-1.0f, 2.0f, 4.0f},     // torso twist
	{0.25f, 0.63f, 1.0f},    // arm reach 0
	{0.25f, 0.63f, 1.0f},    // arm reach 1
	{-1.5f, 1.5f, 8.0f},     // arm swing 0
	{-1.5f, 1.5f, 8.0f},     // arm swing 1
	{-1.5f, 3.0f, 8.0f},     // arm raise 0
	{-1.5f, 3.0f, 8.0f},     // arm raise 1
	{-0.4f, 0.4f, 2.0f},     // torso lean
	{-0.45f, 1.2f, 3.0f},    // torso bend
	{0.2f, 0.95f, 2.0f},     // leg length 0
	{0.2f, 0.96f, 2.0f},     // leg length 1
	{0.0f, 3000.0f, 1000000.0f}, // leg force 0
	{0.0f, 3000.0f, 1000000.0f}, // leg force 1
	{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, // assist force (command only)
	{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, // assist torque (command only)
};

void SetMidpoints(float dof[DOF_COUNT])
{
	for (int i = 0; i < DOF_COUNT; i++) dof[i] = Midpoint(i);
}

} // namespace Boarder
