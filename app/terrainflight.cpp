/*
 * Turns configuration settings into a camera path and draws terrain frames along it. ReadSettings
 * fills a Settings, MakePath builds a path from it, PoseOnPath samples that path at t, and
 * RenderFrame draws a pose. Circle and still paths take ground heights from TerrainMesh, so the
 * terrain has to be loaded first. A frame has up to two depth passes, which share one view matrix
 * and differ in projection.
 */
#include "app/terrainflight.h"

#include "core/config.h"
#include "math/view.h"
#include "math/viewsetup.h"
#include "render/glmatrix.h"
#include "render/render.h"
#include "render/weather.h"
#include "terrain/surface.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmeshrender.h"

#include <SDL_opengl.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace TerrainFlight {
namespace {

constexpr float DEGREES = 0.017453292f;

// Leaves the modelview matrix mode current, so the view matrix loaded once per frame stays in
// force while the passes swap projections.
void LoadProjection(const ViewState& view, float tanHalfAngle, float aspect)
{
	float m[16];
	ViewSetup::ProjectionMatrix(tanHalfAngle, aspect, view.MinZ, view.MaxZ, m);
	glMatrixMode(GL_PROJECTION);
	glLoadMatrixf(m);
	glMatrixMode(GL_MODELVIEW);
}

// A setting that may be absent.
bool GetOptionalFloat(const char* name, float* out)
{
	// An absent setting leaves *out alone, so the default in Settings stands.
	if (!Config::Get(name)) return false;
	*out = Config::GetFloat(name);
	return true;
}

} // namespace

Path::Point PointFromPose(const Pose& pose)
{
	return {pose.Location, pose.ToMatrix().GetOrientation()};
}

Pose PoseOnPath(const Path& path, float t)
{
	Path::Point point;
	path.GetInterpolatedPoint(&point, t);
	matrix m;
	m.SetOrientation(point.Orientation);
	m.SetOrigin(point.Location);
	return Pose::FromMatrix(m);
}

Settings ReadSettings()
{
	Settings s;
	s.Camera.x = Config::GetFloat("FlightCameraX");
	s.Camera.z = Config::GetFloat("FlightCameraZ");
	s.CameraHeightGiven = GetOptionalFloat("FlightCameraY", &s.Camera.y);
	GetOptionalFloat("FlightCameraHeading", &s.Heading);
	GetOptionalFloat("FlightCameraPitch", &s.Pitch);
	if (const char* file = Config::Get("FlightPath")) s.PathFile = file;
	GetOptionalFloat("FlightRadius", &s.Radius);
	GetOptionalFloat("FlightAltitude", &s.Altitude);
	return s;
}

Path CirclePath(float centreX, float centreZ, float radius, float altitude, int points, float pitchDegrees)
{
	std::vector<Path::Point> loop;
	for (int i = 0; i < points; i++) {
		// With 32 points, i = 8 gives a = 90 degrees: the point lies one radius from the centre
		// towards -z and the heading is -120. The last point is at 348.75 degrees, so the first is
		// not repeated.
		const float a = 6.2831853f * float(i) / float(points);
		const float x = centreX + radius * std::cos(a), z = centreZ - radius * std::sin(a);
		// Along the loop (heading -a) and 30 degrees in towards its centre (at -a - 90),
		// so the view holds the middle.
		const float heading = -a / DEGREES - 30.0f;
		const vec3 location(x, TerrainMesh::GetHeight(x, z) + altitude, z);
		loop.push_back(PointFromPose(Pose::FromAngles(location, heading, pitchDegrees)));
	}
	return Path(std::move(loop));
}

vec3 StillCameraLocation(const Settings& s, std::string* warning)
{
	// With the ground at 1500 and Altitude 120, a given height of 1500.5 becomes 1620, while 1501
	// is kept.
	constexpr float LEAST_CLEARANCE = 1.0f;
	warning->clear();
	const float ground = TerrainMesh::GetHeight(s.Camera.x, s.Camera.z);
	vec3 location = s.Camera;
	if (!s.CameraHeightGiven) {
		location.y = ground + s.Altitude;
	} else if (location.y < ground + LEAST_CLEARANCE) {
		location.y = ground + s.Altitude;
		char text[240];
		std::snprintf(text, sizeof text,
			"FlightCameraY=%.1f is not above the terrain (%.1f m at %.0f, %.0f): the camera stands "
			"FlightAltitude=%.0f m above the ground, at %.1f",
			s.Camera.y, ground, s.Camera.x, s.Camera.z, s.Altitude, location.y);
		*warning = text;
	}
	return location;
}

// A path file wins over a radius, and a radius over the still camera, whose path is a single
// point. Only that last case can leave a warning; the circle ignores a given camera height.
Path MakePath(const Settings& s, std::string* warning)
{
	warning->clear();
	if (!s.PathFile.empty()) return Path(s.PathFile);
	if (s.Radius > 0) return CirclePath(s.Camera.x, s.Camera.z, s.Radius, s.Altitude, s.PathPoints, s.Pitch);
	return Path({PointFromPose(Pose::FromAngles(StillCameraLocation(s, warning), s.Heading, s.Pitch))});
}

FrameStats RenderFrame(const Pose& pose, int frameNumber, int width, int height)
{
	ViewState view;
	view.FrameNumber = frameNumber;
	const float viewAngle = Config::GetFloat("ViewAngle");
	ViewSetup::BuildView(&view, pose.Dir, pose.Up, pose.Location, viewAngle, width, height, width, height);
	// The factor is pi/360, which halves the angle and turns it into radians: 90 degrees gives a
	// tangent of 1. Aspect is height over width, 0.75 for 1024x768.
	const float tanHalfAngle = std::tan(viewAngle * 0.008726647f);
	const float aspect = float(height) / float(width > 0 ? width : 1);

	Render::BeginFrame();
	Render::ClearFrame();
	glEnable(GL_DEPTH_TEST);
	glDepthMask(GL_TRUE);
	glViewport(0, 0, width, height);
	LoadProjection(view, tanHalfAngle, aspect);
	glLoadIdentity();
	GLMatrix::OGLViewMatrix(pose.Dir, pose.Up, pose.Location);
	TerrainMesh::Update(view);

	const float fade = Config::GetFloat("FogDistance");
	const bool fog = Config::GetBool("Fog");
	if (fog) {
		glFogi(GL_FOG_MODE, GL_LINEAR);
		glFogf(GL_FOG_START, 0.0f);
		glFogf(GL_FOG_END, fade);
		glFogfv(GL_FOG_COLOR, Weather::GetFadeColor().rgba);
		glEnable(GL_FOG);
	}
	const ViewSetup::PassPlan plan = ViewSetup::PlanPasses(fade, Config::GetBool("ZSinglePass"));
	if (plan.FarPass) {
		ViewSetup::SetDepthRange(&view, plan.FarMinZ, plan.FarMaxZ);
		LoadProjection(view, tanHalfAngle, aspect);
		// Fog is off for the backdrop alone, so the sky keeps its own colours, and comes back for
		// the far terrain.
		glDisable(GL_FOG);
		Weather::RenderBackdrop(view);
		if (fog) glEnable(GL_FOG);
		TerrainMesh::Render(view);
	}
	// The far pass wrote its depths under another projection, so they can't be compared with the
	// near ones. Clearing them lets near terrain draw over the far picture.
	Render::ClearZBuffer();
	ViewSetup::SetDepthRange(&view, plan.NearMinZ, plan.NearMaxZ);
	LoadProjection(view, tanHalfAngle, aspect);
	TerrainMesh::Render(view);
	glDisable(GL_FOG);
	Render::EndFrame();

	FrameStats stats;
	stats.Triangles = TerrainMesh::GetRenderedTriangleCount();
	stats.NodesActive = TerrainMesh::GetNodesActiveCount();
	stats.TilesBuilt = Surface::GetNodesBuilt();
	return stats;
}

} // namespace TerrainFlight
