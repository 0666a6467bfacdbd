/*
 * Passes the rider's chunks to and from the recorder through one shared set of function pointers,
 * Installed. Install fills it and Uninstall empties it; the read and write functions first ask
 * whether a recording is running or shown, and fail quietly if not.
 */
#include "boarder/recordingport.h"

namespace RecordingPort {
namespace {

Calls Installed;

bool Complete(const Calls& c)
{
	return c.IsRecording && c.ShowsRecording && c.IsReadyForStateData && c.NewChunk && c.GetCurrentChunkPair;
}

} // namespace

void Install(const Calls& calls)
{
	// All or nothing: a set with a null call is replaced by an empty one, so once IsRecording or
	// ShowsRecording returns true the other pointers can be called without a test.
	Installed = Complete(calls) ? calls : Calls();
}

void Uninstall()
{
	Installed = Calls();
}

bool IsRecording()
{
	return Installed.IsRecording && Installed.IsRecording();
}

bool ShowsRecording()
{
	return Installed.ShowsRecording && Installed.ShowsRecording();
}

bool WriteRiderFrame(const RiderStateChunk& state, const SprayChunk* spray)
{
	if (!IsRecording() || !Installed.IsReadyForStateData()) return false;
	uint8_t* payload = Installed.NewChunk(RiderStateChunk::TYPE_ID, RiderStateChunk::PAYLOAD_SIZE);
	if (!payload) return false;
	state.Encode(payload);
	if (spray) {
		if (uint8_t* sprayPayload = Installed.NewChunk(SprayChunk::TYPE_ID, SprayChunk::PAYLOAD_SIZE)) {
			spray->Encode(sprayPayload);
		}
	}
	// Still true when the spray chunk found no room: the result speaks for the state chunk alone.
	return true;
}

bool ReadRiderFrames(RiderStateChunk* a, RiderStateChunk* b, float* f)
{
	if (!ShowsRecording()) return false;
	const uint8_t* pa = nullptr;
	const uint8_t* pb = nullptr;
	*f = 0;
	Installed.GetCurrentChunkPair(RiderStateChunk::TYPE_ID, &pa, &pb, f);
	if (!pa) return false;
	*a = RiderStateChunk::Decode(pa);
	*b = RiderStateChunk::Decode(pb ? pb : pa);
	return true;
}

bool ReadRiderState(RiderStateSample* out)
{
	RiderStateChunk a, b;
	float f = 0;
	if (!ReadRiderFrames(&a, &b, &f)) return false;
	*out = InterpolateRiderState(a, b, f);
	return true;
}

bool ReadSpray(SprayChunk* a, SprayChunk* b, float* f)
{
	if (!ShowsRecording()) return false;
	const uint8_t* pa = nullptr;
	const uint8_t* pb = nullptr;
	Installed.GetCurrentChunkPair(SprayChunk::TYPE_ID, &pa, &pb, f);
	// The flags byte comes first in the payload, so it can be tested before decoding.
	if (!pa || !pb || pa[0] != SprayChunk::BOTH_SOURCES || pb[0] != SprayChunk::BOTH_SOURCES) return false;
	*a = SprayChunk::Decode(pa);
	*b = SprayChunk::Decode(pb);
	return true;
}

} // namespace RecordingPort
