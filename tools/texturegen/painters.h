#pragma once

#include <cstdint>

class Canvas;

// The pictures of the data directory. Each painter fills the whole canvas it is given
// from its seed alone. The surface painters and the detail and cloud painters are
// periodic over the canvas, so their images tile.
namespace Paint {

// Surface types (two seeds each make the pair of images the shader mixes).
void Forest(Canvas& c, uint32_t seed);
void Ice(Canvas& c, uint32_t seed);
void Granular(Canvas& c, uint32_t seed);
void Hardpack(Canvas& c, uint32_t seed);
void Powder(Canvas& c, uint32_t seed);
void Rock(Canvas& c, uint32_t seed);
void Sand(Canvas& c, uint32_t seed);
void Asphalt(Canvas& c, uint32_t seed);
void Water(Canvas& c, uint32_t seed);
// Dark grain added over the nearby terrain.
void Detail(Canvas& c, uint32_t seed);

// Light value to tint, 256 entries row by row.
void ShadeTable(Canvas& c, uint32_t seed);
// Sky colours from the horizon (left) to the zenith along every row.
void SkyDome(Canvas& c, uint32_t seed);
void Clouds(Canvas& c, uint32_t seed);

void Snowflake(Canvas& c, uint32_t seed);
void SnowParticle(Canvas& c, uint32_t seed);

// Icons: opaque or fully transparent pixels only.
void ListCursor(Canvas& c, uint32_t seed);
void ArrowCursor(Canvas& c, uint32_t seed);
void CrossCursor(Canvas& c, uint32_t seed);
void MapCursor(Canvas& c, uint32_t seed);
void DropMarker(Canvas& c, uint32_t seed);
void RewindIcon(Canvas& c, uint32_t seed);

} // namespace Paint
