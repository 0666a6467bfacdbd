/*
 * Collects poses in Points between Start and Finish; the destructor, a restart and the last point
 * all end through Finish, where the Recording flag makes a second call do nothing.
 */
#include "boarder/pathrecorder.h"

#include "core/binaryreader.h"
#include "core/console.h"
#include "core/error.h"

PathRecorder::~PathRecorder()
{
	Finish();
}

void PathRecorder::Start(int ticks)
{
	Finish();
	Recording = true;
	NextPointTicks = ticks + FIRST_POINT_DELAY_TICKS;
	Points.clear();
	Points.reserve(POINT_COUNT);
}

void PathRecorder::Update(int ticks, const vec3& location, const quaternion& orientation)
{
	if (!Recording || ticks < NextPointTicks) return;
	Points.push_back({location, orientation});
	// Advances from the due time, not from ticks, so late calls don't shift the schedule: after a
	// start at 5000, a call at 6130 leaves 6100 due.
	NextPointTicks += POINT_INTERVAL_TICKS;
	if (int(Points.size()) >= POINT_COUNT) Finish();
}

void PathRecorder::Finish()
{
	if (!Recording) return;
	Recording = false;
	if (Points.empty()) {
		Console::Printf("%.40s: no point recorded, not written", FileName.c_str());
		return;
	}
	try {
		WriteFileAtomically(FileName, Path(Points).Encode());
		Console::Printf("%.40s: %d points written", FileName.c_str(), int(Points.size()));
	} catch (const Error&) {
		Console::Printf("Can't open %.40s for output", FileName.c_str());
	}
	Points.clear();
}
