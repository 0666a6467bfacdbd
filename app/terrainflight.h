#pragma once

#include "math/geometry.h"
#include "math/path.h"
#include "math/viewpose.h"

#include <string>

// Looking at the terrain without a rider: a camera placed by settings or flown along
// a loop of viewpoints, and the drawing of one frame of sky and terrain through the
// game loop's depth passes. velmora-flight measures with it; the performance test
// flies the same way.
namespace TerrainFlight {

using Pose = ViewPose;

Path::Point PointFromPose(const Pose& pose);
Pose PoseOnPath(const Path& path, float t);

// The settings of a flight. The camera: "FlightCameraX", "FlightCameraZ" (world
// metres), "FlightCameraY" (height; absent: "FlightAltitude" above the terrain),
// "FlightCameraHeading", "FlightCameraPitch" (degrees). The path: the file named by
// "FlightPath" when set, else a loop of "FlightRadius" metres round the camera
// position at "FlightAltitude" above the terrain, looking ahead and in towards its
// centre; a radius of 0 keeps the camera still.
struct Settings {
	vec3 Camera;
	bool CameraHeightGiven = false;
	float Heading = 0, Pitch = -10;
	std::string PathFile;
	float Radius = 1500;
	float Altitude = 120;
	int PathPoints = 32;
};
Settings ReadSettings();

// A loop of points circling (centreX, centreZ) counter-clockwise seen from above, at
// altitude above the loaded terrain.
Path CirclePath(float centreX, float centreZ, float radius, float altitude, int points, float pitchDegrees);
// Where the still camera stands: the settings' point, at "FlightCameraY" or, when that
// is absent, at the altitude above the terrain. A height given below the ground (or
// less than a metre above it) would look at the underside of the terrain, so it is
// raised to the altitude above the ground, and *warning says so (else it is emptied).
vec3 StillCameraLocation(const Settings& settings, std::string* warning);
// The path the settings describe (a file's may throw Error); *warning as above.
Path MakePath(const Settings& settings, std::string* warning);

// Frame statistics of the terrain.
struct FrameStats {
	int Triangles = 0;
	int NodesActive = 0;
	int TilesBuilt = 0;
};

// Draws one frame into the whole window (width x height): the level-of-detail
// update, the sky and the terrain in the far pass, the terrain in the near pass.
// frameNumber must change every frame. The caller shows the frame.
FrameStats RenderFrame(const Pose& pose, int frameNumber, int width, int height);

} // namespace TerrainFlight
