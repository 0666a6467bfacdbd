#include "app/startonrun.h"

#include "app/gameloop.h"
#include "boarder/boarders.h"
#include "boarder/snowboarder.h"
#include "core/config.h"
#include "core/console.h"
#include "core/updatestate.h"
#include "game/game.h"
#include "math/viewpose.h"
#include "terrain/terrainmodel.h"
#include "ui/ridelift.h"

#include <algorithm>
#include <cmath>

namespace StartOnRun {
namespace {

class FollowView : public MOriented {
public:
	void Update(const UpdateState&) override {}

	// Behind the rider's direction of travel (its facing when it barely moves),
	// looking at it.
	void Follow(const Snowboarder& rider)
	{
		vec3 back = rider.Velocity;
		back.y = 0;
		if (back.sqrmag() < 1.0f) {
			back = rider.Orientation.X;
			back.y = 0;
		}
		if (back.sqrmag() < 1e-6f) back = XAxis;
		back.normalize();
		const vec3 target = rider.GetLocation() + YAxis * LOOK_ABOVE;
		vec3 eye = rider.GetLocation() - back * BEHIND + YAxis * ABOVE;
		// Behind a rider going down a steep slope the snow is higher than the rider:
		// stay above it.
		float ground = TerrainModel::GetHeight(eye);
		for (const vec3& step : {XAxis, -XAxis, ZAxis, -ZAxis}) ground = std::max(ground, TerrainModel::GetHeight(eye + step));
		eye.y = std::max(eye.y, ground + GROUND_CLEARANCE);
		// Built from the heading and pitch of the look, as every view is: upright even
		// looking straight down.
		float heading = 0, pitch = 0;
		ViewPose::AnglesOf(target - eye, &heading, &pitch);
		Orientation = ViewPose::FromAngles(eye, heading, pitch).ToMatrix();
	}
};

FollowView View;
bool InUse = false;
int HoldLeft = 0;

// "StartX" and "StartZ" (with "Heading" in degrees): the rider on the snow there.
bool PutAtGivenPlace(Snowboarder* rider)
{
	if (!Config::Get("StartX") || !Config::Get("StartZ")) return false;
	vec3 at(Config::GetFloat("StartX"), 0, Config::GetFloat("StartZ"));
	at.y = TerrainModel::GetHeight(at) + PLACE_ABOVE_SNOW;
	const float a = Config::GetFloat("Heading") * OrientationRecord::DEGREES_TO_RADIANS;
	rider->Reset(at, vec3(std::cos(a), 0, -std::sin(a)), ZeroVector);
	return true;
}

} // namespace

void Begin()
{
	const int run = Config::GetInt("StartOnRun");
	const bool place = Config::Get("StartX") && Config::Get("StartZ");
	if (run <= 0 && !place) return;
	Snowboarder* rider = Boarder::GetInstance(0);
	if (!rider || (!place && run > Game::GetRunCount())) {
		Console::Printf("StartOnRun=%d: %s\n", run, rider ? "no such run" : "no rider on this mountain");
		return;
	}
	if (!PutAtGivenPlace(rider)) {
		Game::SetCurrentRun(run - 1);
		Game::ResetRun(run - 1);
	}
	rider->SolveFeet();
	rider->SetActive(false);
	HoldLeft = HOLD_TICKS;
	View.Follow(*rider);
	InUse = true;
	GameLoop::SetViewer(&View);
}

void Update(const UpdateState& state)
{
	if (!InUse) return;
	Snowboarder* rider = Boarder::GetInstance(0);
	if (!rider) return;
	if (HoldLeft > 0) {
		HoldLeft -= state.DeltaTicks;
		// A rider that boarded a lift meanwhile waits on; the ride's end lets it go.
		if (HoldLeft <= 0 && !RideLift::GetRideView(0)) rider->SetActive(true);
	}
	View.Follow(*rider);
}

MOriented* GetView()
{
	return InUse ? &View : nullptr;
}

} // namespace StartOnRun
