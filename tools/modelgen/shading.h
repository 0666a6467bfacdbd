#pragma once

#include "math/geometry.h"
#include "tools/texturegen/canvas.h"
#include "tools/texturegen/noise.h"

#include <algorithm>
#include <cmath>

// The light baked into the model textures: one sun from the front left above, in the
// frame a part or building is modelled in, and a sky that lights every side a little.
namespace Shading {

inline vec3 Sun()
{
	vec3 sun(0.45f, 0.75f, 0.5f);
	sun.normalize();
	return sun;
}

// Brightness factor for a surface facing normal (unit length).
inline double Lit(const vec3& normal)
{
	const double diffuse = std::max(0.0, double(normal.dot(Sun())));
	const double sky = 0.42 + 0.1 * normal.y;
	return sky + 0.62 * diffuse;
}

inline Colour Lit(const Colour& c, const vec3& normal)
{
	return Scaled(c, Lit(normal));
}

// A gentle mottle of about +-amount, periodic in s and t, for fabric, paint and wood.
inline Colour Grain(const Colour& c, uint32_t seed, double s, double t, int cells, double amount)
{
	return Scaled(c, 1.0 + amount * Noise::Fractal(seed, s, t, cells, 3));
}

// 1 inside the band lo ... hi of x, with a soft edge of width soft.
inline double Band(double x, double lo, double hi, double soft = 0.01)
{
	return SmoothStep(lo - soft, lo + soft, x) * (1.0 - SmoothStep(hi - soft, hi + soft, x));
}

} // namespace Shading
