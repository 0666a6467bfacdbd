#pragma once

#include "corridors.h"
#include "description.h"
#include "elevation.h"

#include <cstdint>
#include <vector>

// The mountain's true surface, from which the quadtree and the grids are sampled:
// the elevation model placed in the world square and resampled (bicubic), fractal
// detail below the model's resolution scaled by its local roughness, groomed runs
// smoothed and free of that detail, and the terrain park's jumps shaped into the snow.
// Outside the model the ground falls smoothly to the base height.
namespace Mountain {

struct JumpShape {
	Point Lip;       // where the ramp ends
	Point Direction; // down the run
	Jump Size;
};

class TerrainShape {
public:
	TerrainShape(const Description& description, const ElevationModel& model, const CorridorIndex& runs);

	// Game metres at a world point (metres from the world centre).
	double Height(double x, double z) const;
	// The same in 1/16 m, as the heightfield stores it.
	uint16_t HeightUnits(double x, double z) const;
	// The model without detail, runs or jumps (slopes and curvature of the land form).
	double LandHeight(double x, double z) const;
	// Relief of the land form around a point: the model's residual from its local mean.
	double Roughness(double x, double z) const;

	// The world rectangle the elevation model covers.
	bool InsideModel(double x, double z) const;
	double MinX() const { return WorldX0; }
	double MinZ() const { return WorldZ0; }
	double MaxX() const { return WorldX1; }
	double MaxZ() const { return WorldZ1; }
	double CellSize() const { return Cell; }
	const std::vector<JumpShape>& Jumps() const { return JumpShapes; }

private:
	double Sample(const std::vector<float>& grid, double x, double z) const;
	double Detail(double x, double z) const;
	double JumpBump(double x, double z) const;

	const Description& Desc;
	const CorridorIndex& Runs;
	int Width = 0, Rows = 0;
	double Cell = 30;
	double WorldX0 = 0, WorldZ0 = 0, WorldX1 = 0, WorldZ1 = 0; // model rectangle in world metres
	double Offset = 0;                                         // game height = model + Offset
	std::vector<float> Land;     // the cropped model
	std::vector<float> Smooth;   // the same low-passed, for groomed runs
	std::vector<float> Relief;   // roughness per sample
	std::vector<JumpShape> JumpShapes;
	std::vector<double> OctaveWavelength;
	std::vector<double> OctaveAmplitude;
};

} // namespace Mountain
