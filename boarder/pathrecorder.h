#pragma once

#include "math/path.h"

#include <string>
#include <vector>

// Records a rider's way down as a viewpoint path for the performance test: from a
// second after the start a point every 100 ms, 450 in all (45 s). The points are kept
// in memory and the file is written whole when the path is complete or recording
// stops early (the rider destroyed with its mountain): through a temporary file and a
// rename, the count of the points it holds first, so no file is ever left half-written
// or open.
class PathRecorder {
public:
	static constexpr const char* FILE_NAME = "PerfTestPath.dat";
	static constexpr int POINT_COUNT = 450;
	static constexpr int FIRST_POINT_DELAY_TICKS = 1000;
	static constexpr int POINT_INTERVAL_TICKS = 100;

	explicit PathRecorder(std::string fileName = FILE_NAME) : FileName(std::move(fileName)) {}
	~PathRecorder();
	PathRecorder(const PathRecorder&) = delete;
	PathRecorder& operator=(const PathRecorder&) = delete;

	bool IsRecording() const { return Recording; }
	// Starts a new path at ticks (a path being recorded is written first).
	void Start(int ticks);
	// Adds the rider's pose when a point is due; writes the file after the last one.
	void Update(int ticks, const vec3& location, const quaternion& orientation);
	// Writes the points so far and stops. A failure to write is a console line: the
	// path is a debugging aid and never ends a game.
	void Finish();

	int GetPointCount() const { return int(Points.size()); }

private:
	std::string FileName;
	bool Recording = false;
	int NextPointTicks = 0;
	std::vector<Path::Point> Points;
};
