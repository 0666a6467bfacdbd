#include "terrain/terrainmesh.h"

#include "terrain/terrainmeshinternal.h"

#include <algorithm>
#include <cmath>

namespace TerrainMesh {

namespace {

// The cell only selects quadrants; clamping keeps the conversion defined for any
// float (NaN included) without changing which edge quadrant is chosen.
int CellOf(float coordinate)
{
	const float clamped = std::fmax(std::fmin(coordinate - 0.5f, float(WORLD_HALF_SIZE)), float(-WORLD_HALF_SIZE));
	return static_cast<int>(std::nearbyint(clamped));
}

} // namespace

float qsquare::GetHeight(const quadcornerdata& cd, int ix, int iz, float x, float z) const
{
	// A loop rather than recursion: one quadrant choice per level. Only Static nodes
	// are entered, so the answer is the same for every viewer.
	const qsquare* s = this;
	int level = cd.Level, originX = cd.OriginX, originZ = cd.OriginZ;
	int ne = cd.Corner[NE], nw = cd.Corner[NW], sw = cd.Corner[SW], se = cd.Corner[SE];
	for (;;) {
		const int half = 1 << level;
		const bool east = ix >= originX + half;
		const bool south = iz >= originZ + half;
		// The quadrant's corners are a 2 x 2 window of the node's 3 x 3 vertices,
		// picked with selects: the choice is unpredictable for scattered queries.
		const int c = s->Height[0], e = s->Height[1 + EAST], n = s->Height[1 + NORTH];
		const int w = s->Height[1 + WEST], so = s->Height[1 + SOUTH];
		const int qnw = south ? (east ? c : w) : (east ? n : nw);
		const int qne = south ? (east ? e : c) : (east ? ne : n);
		const int qsw = south ? (east ? so : sw) : (east ? c : w);
		const int qse = south ? (east ? se : so) : (east ? e : c);
		originX += east ? half : 0;
		originZ += south ? half : 0;
		// NE 0, NW 1, SW 2, SE 3.
		const int quadrant = 2 * south + (east ^ south ^ 1);
		const NodeIndex childIndex = s->Child[quadrant];
		const qsquare* child = childIndex ? At(childIndex) : nullptr;
		if (!child || !child->IsStatic()) {
			const float size = float(half);
			const float u = (x - float(originX)) / size, v = (z - float(originZ)) / size;
			const float north = float(qnw) * (1 - u) + float(qne) * u;
			const float southRow = float(qsw) * (1 - u) + float(qse) * u;
			return (north * (1 - v) + southRow * v) * HEIGHT_TO_METERS_FACTOR;
		}
		s = child;
		level--;
		ne = qne, nw = qnw, sw = qsw, se = qse;
	}
}

float GetHeight(float x, float z)
{
	if (!Root) return 0;
	return Root->GetHeight(RootCornerData, CellOf(x), CellOf(z), x, z);
}

vec3 GetNormal(float x, float z)
{
	vec3 normal(GetHeight(x - 0.5f, z) - GetHeight(x + 0.5f, z), 1, GetHeight(x, z - 0.5f) - GetHeight(x, z + 0.5f));
	return normal.normalize();
}

float GetHeightAndNormal(float x, float z, vec3* normal)
{
	*normal = GetNormal(x, z);
	return GetHeight(x, z);
}

float qsquare::CheckForRayHit(const quadcornerdata& cd, const vec3& origin, const vec3& dir) const
{
	const float half = float(1 << cd.Level);
	const vec3 centre(float(cd.OriginX) + half, float(MaxHeight + MinHeight) * 8, float(cd.OriginZ) + half);
	const float heightRadius = float(MaxHeight - MinHeight) * 8;
	const float radiusSquared = heightRadius * heightRadius + 2 * half * half;
	const vec3 v = origin - centre;
	const vec3 closest = v - dir * v.dot(dir);
	// Written so that a NaN ray (a simulation gone bad) is rejected at the root
	// instead of visiting every node.
	if (!(closest.sqrmag() <= radiusSquared)) return -1;

	for (int quadrant = 0; quadrant < 4; quadrant++) {
		quadcornerdata q;
		SetupCornerData(&q, cd, quadrant);
		// A node made on demand interpolates its parent, whose patch is tested instead.
		const float t = q.Square && q.Square->IsStatic()
			? q.Square->CheckForRayHit(q, origin, dir)
			: CheckRayAgainstBilinearPatch(float(q.OriginX), float(q.OriginZ), half, q.Corner, origin, dir);
		if (t >= 0) return t;
	}
	return -1;
}

float CheckForRayHit(const vec3& origin, const vec3& dir)
{
	if (!Root) return -1;
	return Root->CheckForRayHit(RootCornerData, origin, dir);
}

float CheckRayAgainstBilinearPatch(float x0, float z0, float size, const uint16_t* corners,
	const vec3& origin, const vec3& dir)
{
	// h(u, v) = NW + (NE - NW) u + (SW - NW) v + (SE + NW - NE - SW) u v, with
	// u = (x - x0) / size, v = (z - z0) / size. Substituting the ray gives
	// a t^2 + b t + c = 0. Doubles, and the cancellation-free form of the roots, so
	// a slight twist over a large patch is neither lost nor turned into noise.
	const double scale = HEIGHT_TO_METERS_FACTOR;
	const double ne = corners[NE] * scale, nw = corners[NW] * scale, sw = corners[SW] * scale, se = corners[SE] * scale;
	const double s = size;
	const double ox = double(origin.x) - x0, oz = double(origin.z) - z0;
	const double dx = dir.x, dy = dir.y, dz = dir.z;
	const double k = (se + nw - ne - sw) / (s * s);
	const double a = k * dx * dz;
	const double b = (ne - nw) / s * dx + (sw - nw) / s * dz + k * (oz * dx + ox * dz) - dy;
	const double c = nw + (ne - nw) / s * ox + (sw - nw) / s * oz + k * ox * oz - double(origin.y);

	double roots[2];
	int count = 0;
	if (a == 0) {
		if (b == 0) return -1;
		roots[count++] = -c / b;
	} else {
		const double discriminant = b * b - 4 * a * c;
		if (discriminant < 0) return -1;
		const double q = -0.5 * (b + std::copysign(std::sqrt(discriminant), b));
		roots[count++] = q / a;
		roots[count++] = q != 0 ? c / q : roots[0];
		if (roots[1] < roots[0]) std::swap(roots[0], roots[1]);
	}
	for (int i = 0; i < count; i++) {
		const double t = roots[i];
		if (!(t >= 0)) continue;
		const double u = (ox + t * dx) / s, v = (oz + t * dz) / s;
		if (u >= 0 && u <= 1 && v >= 0 && v <= 1) return float(t);
	}
	return -1;
}

bool FindIntersectionCoarse(vec3* out, const vec3& start, const vec3& dir)
{
	const float horizontalSquared = dir.x * dir.x + dir.z * dir.z;
	if (horizontalSquared < 1e-7f) {
		*out = vec3(start.x, GetHeight(start.x, start.z), start.z);
		return true;
	}
	// 1 m horizontal steps whatever the slope of the ray.
	const vec3 step = dir * (1.0f / std::sqrt(horizontalSquared));
	constexpr int COARSE_STEPS = 1250;
	constexpr int FINE_STEPS = 20;
	for (int i = 0; i < COARSE_STEPS; i++) {
		const vec3 coarse = start + step * float(FINE_STEPS * i);
		if (GetHeight(coarse.x, coarse.z) <= coarse.y) continue;
		const vec3 base = coarse - step * float(FINE_STEPS);
		for (int j = 1; j <= FINE_STEPS; j++) {
			const vec3 fine = base + step * float(j);
			const float height = GetHeight(fine.x, fine.z);
			if (height > fine.y) {
				*out = vec3(fine.x, height, fine.z);
				return true;
			}
		}
		// Rounding can put the triggering sample a hair off the coarse one.
		*out = vec3(coarse.x, GetHeight(coarse.x, coarse.z), coarse.z);
		return true;
	}
	return false;
}

} // namespace TerrainMesh
