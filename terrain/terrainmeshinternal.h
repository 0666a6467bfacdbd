#pragma once

#include "math/geometry.h"
#include "terrain/terrainmesh.h"

#include <cstdint>

// Shared by the terrain mesh's own files (and their tests) only: the mesh's working
// state, which no other floor touches.
namespace TerrainMesh {

extern qsquare* Root;
extern quadcornerdata RootCornerData;
extern float DetailFactor;          // metres of activation distance per metre of error
extern unsigned LoadingTickCounter;
extern Statistics Stats;

// The level-of-detail update's state.
extern int ThresholdDistance[256]; // metres per activation index, scaled by the nudge
extern float DetailNudge;          // from "TerrainMeshSlider"
extern float LastNudge;            // the nudge ThresholdDistance was built with
extern int ViewX, ViewY, ViewZ;    // the viewer, in whole metres
extern int CurrentFrameNumber;     // frame of the last update, -1 before the first

// The renderer's state.
extern Plane Frustum[6];         // the current view's clip planes, world coordinates
extern int CullBoxX, CullBoxZ;   // centre of the detail and shadow passes' square
extern int CullBoxExtent;        // its half extent
extern int TextureDetailDivisor; // 1 .. 10, from "TextureDetailSlider"

// Counts LoadingTickCounter up and ticks the loading screen when its previous value
// was a multiple of period.
void TickLoading(unsigned period);

// A new terrain may say again that its heap ran out during the level-of-detail update.
void ForgetHeapFullReport();

// Node height bounds in units of 256 (16 m).
uint8_t MinHeightOf(int height);
uint8_t MaxHeightOf(int height);

// Corners NE, NW, SW, SE of quadrant `quadrant` of a node with the given heights
// (centre, east, north, west, south) and corners. Table-driven: the height queries
// pick quadrants unpredictably, and a switch would mispredict at every level.
inline void QuadrantCorners(const uint16_t height[5], const uint16_t corner[4], int quadrant, uint16_t out[4])
{
	// Sources 0-3: the node's corners NE, NW, SW, SE; 4-8: centre, E, N, W, S.
	static constexpr uint8_t SOURCE[4][4] = {{0, 6, 4, 5}, {6, 1, 7, 4}, {4, 7, 2, 8}, {5, 4, 8, 3}};
	const uint16_t all[9] = {corner[0], corner[1], corner[2], corner[3], height[0], height[1], height[2], height[3],
		height[4]};
	for (int j = 0; j < 4; j++) out[j] = all[SOURCE[quadrant][j]];
}

// West and north edge offsets of a quadrant within its node, in half sizes.
inline int QuadrantOffsetX(int quadrant) { return quadrant == 0 || quadrant == 3 ? 1 : 0; }
inline int QuadrantOffsetZ(int quadrant) { return quadrant >= 2 ? 1 : 0; }

} // namespace TerrainMesh
