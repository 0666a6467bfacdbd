#pragma once

#include <cstdint>

// Shared by the terrain mesh's own files only.
namespace TerrainMesh {

// Counts LoadingTickCounter up and ticks the loading screen when its previous value
// was a multiple of period.
void TickLoading(unsigned period);

// Node height bounds in units of 256 (16 m).
uint8_t MinHeightOf(int height);
uint8_t MaxHeightOf(int height);

// Corners NE, NW, SW, SE of quadrant `quadrant` of a node with the given heights
// (centre, east, north, west, south) and corners.
inline void QuadrantCorners(const uint16_t height[5], const uint16_t corner[4], int quadrant, uint16_t out[4])
{
	const uint16_t c = height[0], e = height[1], n = height[2], w = height[3], s = height[4];
	switch (quadrant) {
	case 0: out[0] = corner[0]; out[1] = n; out[2] = c; out[3] = e; break;
	case 1: out[0] = n; out[1] = corner[1]; out[2] = w; out[3] = c; break;
	case 2: out[0] = c; out[1] = w; out[2] = corner[2]; out[3] = s; break;
	default: out[0] = e; out[1] = c; out[2] = s; out[3] = corner[3]; break;
	}
}

// West and north edge offsets of a quadrant within its node, in half sizes.
inline int QuadrantOffsetX(int quadrant) { return quadrant == 0 || quadrant == 3 ? 1 : 0; }
inline int QuadrantOffsetZ(int quadrant) { return quadrant >= 2 ? 1 : 0; }

} // namespace TerrainMesh
