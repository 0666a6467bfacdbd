/*
 * Holds a loop of viewpoints, read from a binary file or taken from a vector, and samples it by
 * index or fractional position. The constructors refuse an empty list because both lookups divide
 * by the point count. Load and Encode must keep the same field order, or written files read back
 * scrambled.
 */
#include "math/path.h"

#include "core/binaryreader.h"
#include "core/error.h"
#include "core/utility.h"

#include <cmath>
#include <cstdio>

namespace {

// Seven 4-byte floats: three of location, four of orientation.
constexpr int POINT_BYTES = 28;
constexpr int MAX_POINTS = 1 << 20;

// C++ % keeps the sign of i, so -1 % 5 gives -1, which becomes 4.
int PositiveModulo(int i, int n)
{
	int m = i % n;
	return m < 0 ? m + n : m;
}

} // namespace

Path::Path()
{
	Load("PerfTestPath.dat");
}

Path::Path(const std::string& fileName)
{
	Load(fileName);
}

Path::Path(std::vector<Point> points) : Points(std::move(points))
{
	if (Points.empty()) throw Error("A path needs at least one point.");
}

void Path::Load(const std::string& fileName)
{
	FILE* f = Utility::FileOpen(fileName.c_str(), "rb");
	if (!f) throw Error::Format("Can't load %s", fileName.c_str());
	// The lambda closes f on both paths, so an exception from FromStream leaks no handle.
	BinaryReader reader = [&] {
		try {
			BinaryReader r = BinaryReader::FromStream(f, fileName, 4 + uint64_t(MAX_POINTS) * POINT_BYTES);
			std::fclose(f);
			return r;
		} catch (...) {
			std::fclose(f);
			throw;
		}
	}();
	// An empty path would leave nothing to fly (and a division by zero in GetPoint).
	const uint32_t count = reader.Count(reader.I32(), MAX_POINTS, POINT_BYTES, "point count");
	if (count == 0) reader.Fail("the path has no points");
	Points.resize(count);
	for (Point& p : Points) {
		p.Location.x = reader.Float();
		p.Location.y = reader.Float();
		p.Location.z = reader.Float();
		p.Orientation.w = reader.Float();
		p.Orientation.x = reader.Float();
		p.Orientation.y = reader.Float();
		p.Orientation.z = reader.Float();
	}
}

const Path::Point& Path::GetPoint(int i) const
{
	return Points[PositiveModulo(i, GetPointCount())];
}

void Path::GetInterpolatedPoint(Point* point, float t) const
{
	const int n = GetPointCount();
	const float whole = std::trunc(t);
	// With 4 points, t = 3.25 gives i = 3, j = 0, f = 0.25: the closing segment, 0.75 of the last
	// point and 0.25 of the first.
	const int i = PositiveModulo(static_cast<int>(whole), n);
	const int j = (i + 1) % n;
	const float f = t - whole;
	point->Location = Points[j].Location * f + Points[i].Location * (1 - f);
	point->Orientation = Points[i].Orientation.lerp(Points[j].Orientation, f);
}

std::vector<uint8_t> Path::Encode() const
{
	BinaryWriter w;
	w.I32(GetPointCount());
	for (const Point& p : Points) {
		w.Float(p.Location.x);
		w.Float(p.Location.y);
		w.Float(p.Location.z);
		w.Float(p.Orientation.w);
		w.Float(p.Orientation.x);
		w.Float(p.Orientation.y);
		w.Float(p.Orientation.z);
	}
	return w.Data();
}
