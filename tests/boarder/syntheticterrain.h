#pragma once

// Ground for the rider's physics tests: planes, uniform slopes and steps with one
// surface each, answering through the same interface as the loaded mountain.
#include "boarder/boarderterrain.h"
#include "terrain/surfaceshader.h"

#include <cmath>

namespace SyntheticTerrain {

// The game's own surface rows.
inline const Surface::SurfaceInfo& TableSurface(int type)
{
	return Surface::SurfaceInitTable[type].Info;
}

constexpr int FOREST = 0, ICE = 1, GRANULAR = 2, HARDPACK = 3, POWDER = 4, WATER = 8;

// Snow that neither holds nor brakes: for energy bookkeeping.
inline Surface::SurfaceInfo Frictionless()
{
	Surface::SurfaceInfo info = TableSurface(HARDPACK);
	info.Friction = 0;
	info.Drag = 0;
	return info;
}

// One surface everywhere; Type is the type number it reports (the sounds tell ice
// from snow by it).
class Ground : public Boarder::Terrain {
public:
	explicit Ground(const Surface::SurfaceInfo& surface) : Info(surface) {}
	int GetType(const vec3&) const override { return Type; }
	const Surface::SurfaceInfo& GetSurfaceInfo(int) const override { return Info; }

	Surface::SurfaceInfo Info;
	int Type = 0;
};

// y = Height everywhere.
class Flat : public Ground {
public:
	Flat(float height, const Surface::SurfaceInfo& surface) : Ground(surface), Height(height) {}
	float GetHeight(const vec3&) const override { return Height; }
	vec3 GetNormal(const vec3&) const override { return YAxis; }

	float Height;
};

// Falls towards +x at Angle radians: y = -x tan(Angle).
class Slope : public Ground {
public:
	Slope(float angle, const Surface::SurfaceInfo& surface) : Ground(surface), Angle(angle) {}
	float GetHeight(const vec3& p) const override { return -p.x * std::tan(Angle); }
	vec3 GetNormal(const vec3&) const override { return vec3(std::sin(Angle), std::cos(Angle), 0); }
	vec3 Downhill() const { return vec3(std::cos(Angle), -std::sin(Angle), 0); }

	float Angle;
};

// Height Upper for x < Edge, Lower beyond: a cliff across the x axis.
class Step : public Ground {
public:
	Step(float edge, float upper, float lower, const Surface::SurfaceInfo& surface)
		: Ground(surface), Edge(edge), Upper(upper), Lower(lower)
	{
	}
	float GetHeight(const vec3& p) const override { return p.x < Edge ? Upper : Lower; }
	vec3 GetNormal(const vec3&) const override { return YAxis; }

	float Edge, Upper, Lower;
};

} // namespace SyntheticTerrain
