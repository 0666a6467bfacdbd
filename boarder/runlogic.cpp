// The rider's run logic around its dynamics: a recording played into the rider or
// written from it, the region triggers of each step, crashes by hard hits, the camera
// button and the debug path.
#include "boarder/boarderhooks.h"
#include "boarder/recordingport.h"
#include "boarder/riderchunks.h"
#include "boarder/snowboarder.h"
#include "core/config.h"
#include "core/multiplayer.h"
#include "core/updatestate.h"
#include "render/particle.h"
#include "terrain/polygonregion.h"

using namespace Boarder;

namespace {

// A recording holds one rider's chunks: those of the first local player's rider.
bool IsRecordedPlayer()
{
	return MultiPlayer::CurrentPlayerIndex() == 0;
}

bool CameraCanSwitch(int mode)
{
	return mode == MODE_PLAYING || mode == MODE_COUNTDOWN || mode == MODE_RESUME || mode == MODE_SHOW_CRASH ||
		mode == MODE_SHOW_FINISH;
}

Particle::SourceInfo Emitter(const SprayChunk::DecodedSource& d)
{
	Particle::SourceInfo source;
	source.Position = d.Position;
	source.Velocity = d.Velocity;
	source.PositionSpread = d.PositionSpread;
	source.VelocitySpread = d.VelocitySpread;
	return source;
}

} // namespace

void Snowboarder::PlayBack(const UpdateState& state)
{
	if (!IsRecordedPlayer() || !RecordingPort::ShowsRecording()) return;
	RiderStateChunk a, b;
	float f = 0;
	if (RecordingPort::ReadRiderFrames(&a, &b, &f)) {
		const RiderStateSample sample = InterpolateRiderState(a, b, f);
		SetLocation(sample.Location);
		Orientation.SetOrientation(sample.Orientation);
		for (int i = 0; i < RiderStateChunk::DOF_COUNT; i++) {
			const DOFLimit& limit = DOFLimits[i];
			DOF[i] = limit.Minimum + (limit.Maximum - limit.Minimum) * sample.DOFFraction[i];
		}
		// Enough for the camera to know the way of travel.
		Velocity = sample.VelocityHint();
		BoardAboveSnow = sample.BoardAboveSnow;
		PlayBackSpray(state, a.Location, b.Location);
	} else {
		PlayBackSpray(state, GetLocation(), GetLocation());
	}
}

// The spray sources of each frame are kept relative to that frame's rider.
void Snowboarder::PlayBackSpray(const UpdateState& state, const vec3& locationA, const vec3& locationB)
{
	SprayChunk a, b;
	float f = 0;
	if (!RecordingPort::ReadSpray(&a, &b, &f)) return;
	const float seconds = state.DeltaT * state.SpeedScale;
	const int ticks = int(float(state.DeltaTicks) * state.SpeedScale);
	if (!(ticks > 0 && seconds > 0)) return;
	const int count = ParticleCount(seconds * (a.Rate + (float(b.Rate) - float(a.Rate)) * f));
	Particle::LineSource(Particle::SNOW, Emitter(a.DecodeSource(0, locationA)), Emitter(b.DecodeSource(0, locationB)),
		Emitter(a.DecodeSource(1, locationA)), Emitter(b.DecodeSource(1, locationB)), count, ticks);
}

void Snowboarder::ToggleCameraMode(const UpdateState& state)
{
	if (!state.Events.WentDown(Input::ButtonID(CAMERA_BUTTON)) || !CameraCanSwitch(GetUIMode())) return;
	const GameHooks& hooks = GetGameHooks();
	if (!hooks.GetPlayerCameraMode || !hooks.SetPlayerCameraMode) return;
	hooks.SetPlayerCameraMode(hooks.GetPlayerCameraMode() == 0 ? 1 : 0);
}

void Snowboarder::RecordPath(const UpdateState& state)
{
	if (!PathFile.IsRecording()) {
		// One path file: the first local player's rider records it.
		if (!IsRecordedPlayer() || !Config::GetBool("RecordPath")) return;
		PathFile.Start(state.Ticks);
	}
	PathFile.Update(state.Ticks, GetLocation(), Orientation.GetOrientation());
	if (!PathFile.IsRecording()) Config::SetBool("RecordPath", false);
}

void Snowboarder::RunLogicPostDynamics(const UpdateState& state)
{
	const int mode = GetUIMode();
	if (mode == MODE_PLAYING || mode == MODE_COUNTDOWN) {
		PolygonRegion::CheckAndCallTriggers(static_cast<MObject*>(this), PreviousLocation, GetLocation());
	}
	RecordFrame(state);
}

void Snowboarder::RecordFrame(const UpdateState& state)
{
	if (!IsRecordedPlayer() || !RecordingPort::IsRecording()) return;
	RiderStateChunk frame;
	frame.Location = GetLocation();
	frame.Orientation = Orientation.GetOrientation();
	for (int i = 0; i < RiderStateChunk::DOF_COUNT; i++) {
		frame.DOF[i] = RiderStateChunk::QuantizeDOF(DOF[i], DOFLimits[i].Minimum, DOFLimits[i].Maximum);
	}
	frame.Heading = RiderStateChunk::QuantizeHeading(Velocity);
	frame.BoardAboveSnow = BoardAboveSnow ? 1 : 0;

	const bool spraying = Spray[0].Active && Spray[1].Active;
	SprayChunk spray;
	if (spraying) {
		spray.Rate = SprayChunk::SprayRate(SprayParticleTotal, state.Ticks, LastSprayTicks);
		for (int k = 0; k < 2; k++) {
			const SpraySource& s = Spray[k];
			spray.Sources[k] =
				SprayChunk::EncodeSource(s.Position, frame.Location, s.Velocity, s.PositionSpread, s.VelocitySpread);
		}
	}
	// No frame was due (or the stream is full): the spray count goes on.
	if (!RecordingPort::WriteRiderFrame(frame, spraying ? &spray : nullptr)) return;
	// Without a pair of sources the count starts again with the next spray.
	LastSprayTicks = spraying ? state.Ticks : 0;
	SprayParticleTotal = 0;
}

void Snowboarder::CollisionNotify(const UpdateState& state, const vec3&, const vec3&, const vec3& impulse)
{
	if (!(impulse.magnitude() > CRASH_IMPULSE) || GetUIMode() != MODE_PLAYING) return;
	Crashed = true;
	CrashCountdown = CRASH_COUNTDOWN_TICKS;
	SetUIMode(MODE_SHOW_CRASH, state.Ticks);
}
