// The figure's silhouette for the rider's shadow: the posed joints projected along
// the light onto the image plane, painted as capsules, discs and the board outline.
#include "boarder/figure.h"

#include "image/raster.h"

#include <cmath>
#include <initializer_list>

namespace Figure {
namespace {

using namespace FigureFrames;

// A limb's two ends closer than this (pixels) paint as their discs alone.
constexpr float MIN_PROJECTED_LENGTH = 0.1f;

// t is not clamped: 0 gives a, 1 gives b, and a t outside 0 .. 1 runs past the ends.
vec3 Lerp(const vec3& a, const vec3& b, float t)
{
	return a + (b - a) * t;
}

struct Point2 {
	float x = 0, y = 0;
};

// Carries the mapping from world points to shadow pixels and paints filled shapes through it. The
// component along the light is dropped, since only Across and Up enter the projection. It holds
// the image without owning it.
class ShadowPainter {
public:
	// Across comes out at unit length only when light and up are unit vectors at right angles;
	// otherwise the silhouette is scaled across. size is the width in metres that the image covers
	// and must not be zero here, as it divides.
	ShadowPainter(bitmap32* image, float size, const vec3& light, const vec3& up)
		: Image(image), Across(light.cross(up)), Up(up), PixelsPerMetre(float(image->width) / size),
		  HalfWidth(float(image->width / 2)), HalfHeight(float(image->height / 2))
	{
	}

	Point2 Project(const vec3& q) const
	{
		// Both axes use the scale taken from the width, so shapes keep their proportions on an
		// image that is not square. With a width of 64 and a size of 2 a metre is 32 pixels, and a
		// point 0.5 m along Across lands at x = 0.5 x 32 + 32 = 48.
		return {q.dot(Across) * PixelsPerMetre + HalfWidth, q.dot(Up) * PixelsPerMetre + HalfHeight};
	}

	void Triangle(const vec3& a, const vec3& b, const vec3& c) const
	{
		const Point2 p = Project(a), q = Project(b), r = Project(c);
		Geometry::FillTriangle(Image, p.x, p.y, q.x, q.y, r.x, r.y, SHADOW_PIXEL);
	}

	void Disc(const vec3& centre, float radius) const
	{
		const Point2 p = Project(centre);
		Geometry::FillCircle(Image, p.x, p.y, radius * PixelsPerMetre, SHADOW_PIXEL);
	}

	// A capsule: a disc at each end and, unless the limb is seen end-on, the band
	// joining the discs' sides.
	void Limb(const vec3& from, const vec3& to, float radius) const
	{
		const Point2 a = Project(from), b = Project(to);
		const float r = radius * PixelsPerMetre;
		Geometry::FillCircle(Image, a.x, a.y, r, SHADOW_PIXEL);
		Geometry::FillCircle(Image, b.x, b.y, r, SHADOW_PIXEL);
		const float dx = b.x - a.x, dy = b.y - a.y;
		const float length = std::sqrt(dx * dx + dy * dy);
		// The test is negated so that a NaN length leaves as well. Without it an end-on limb would
		// divide by a length of zero below.
		if (!(length >= MIN_PROJECTED_LENGTH)) return;
		// The limb's direction turned a quarter and scaled to the radius. From (10, 10) to (20,
		// 10) with r = 3 this is (0, 3), so the band has corners at y = 13 and y = 7.
		const float nx = -dy / length * r, ny = dx / length * r;
		Geometry::FillTriangle(Image, a.x + nx, a.y + ny, b.x + nx, b.y + ny, b.x - nx, b.y - ny, SHADOW_PIXEL);
		Geometry::FillTriangle(Image, a.x + nx, a.y + ny, b.x - nx, b.y - ny, a.x - nx, a.y - ny, SHADOW_PIXEL);
	}

	bool ProjectsFinite(const vec3& q) const
	{
		const Point2 p = Project(q);
		return std::isfinite(p.x) && std::isfinite(p.y);
	}

private:
	bitmap32* Image;
	vec3 Across;
	vec3 Up;
	float PixelsPerMetre;
	float HalfWidth;
	float HalfHeight;
};

// Tests the projected values rather than the joints themselves, so a bad light or up vector, or an
// overflow in the scaling, is caught too. The board's two directions go through the same test
// although they are not points.
bool AllFinite(const ShadowPainter& painter, const FigureRenderInfo& f)
{
	for (const vec3& p : {f.Pelvis, f.Hips[0], f.Hips[1], f.BoardCenter, f.BoardDir, f.BoardNormal, f.Ankles[0],
			 f.Ankles[1], f.Toes[0], f.Toes[1], f.Knees[0], f.Knees[1], f.ShoulderCenter, f.Shoulders[0],
			 f.Shoulders[1], f.Elbows[0], f.Elbows[1], f.Hands[0], f.Hands[1], f.Head}) {
		if (!painter.ProjectsFinite(p)) return false;
	}
	return true;
}

void PaintBoard(const ShadowPainter& painter, const FigureRenderInfo& f, bool boardAboveSnow)
{
	// w is the board's Z axis, across its width. The ten points run once round the outline: 0 to 3
	// the nose end, 4 the waist, 5 to 8 the tail end, 9 the waist again.
	const vec3 c = f.BoardCenter, m = f.BoardDir, w = f.BoardDir.cross(f.BoardNormal);
	// The outline: widest at 0.4 of the length from the centre, narrower at the
	// waist and the tips.
	const float widest = 0.4f * BOARD_LENGTH, tip = 0.5f * BOARD_LENGTH;
	const float halfWidth = 0.5f * BOARD_WIDTH, halfTip = 0.5f * BOARD_TIP_WIDTH, halfWaist = 0.5f * BOARD_WAIST_WIDTH;
	const vec3 q[10] = {
		c + m * widest + w * halfWidth,
		c + m * tip + w * halfTip,
		c + m * tip - w * halfTip,
		c + m * widest - w * halfWidth,
		c - w * halfWaist,
		c - m * widest - w * halfWidth,
		c - m * tip - w * halfTip,
		c - m * tip + w * halfTip,
		c - m * widest + w * halfWidth,
		c + w * halfWaist,
	};
	painter.Triangle(q[0], q[1], q[2]);
	painter.Triangle(q[0], q[2], q[3]);
	painter.Triangle(q[0], q[3], q[4]);
	painter.Triangle(q[0], q[4], q[9]);
	// The four triangles so far cover the half from the waist to the nose. With the board not
	// above the snow, the tail half and the feet are left out.
	if (!boardAboveSnow) return;
	painter.Triangle(q[4], q[5], q[9]);
	painter.Triangle(q[5], q[8], q[9]);
	painter.Triangle(q[5], q[6], q[8]);
	painter.Triangle(q[6], q[7], q[8]);
	for (int i = 0; i < 2; i++) painter.Limb(f.Ankles[i], f.Toes[i], 0.07f);
}

} // namespace

void PaintShadow(bitmap32* image, float size, const vec3& light, const vec3& up, bool boardAboveSnow,
	const float* params)
{
	// Cleared before the checks, so each early return leaves an empty shadow instead of the
	// previous one.
	image->Fill(0);
	if (!(size > 0)) return;
	FigureRenderInfo f = ComputeRenderInfo(params);
	// The shift has to come before the finite check and the painting, as both read the moved
	// points.
	ShiftPoints(&f, OriginOffset(f));
	const ShadowPainter painter(image, size, light, up);
	if (!AllFinite(painter, f)) return;

	PaintBoard(painter, f, boardAboveSnow);
	for (int i = 0; i < 2; i++) painter.Limb(f.Ankles[i], f.Knees[i], 0.08f);
	for (int i = 0; i < 2; i++) painter.Limb(f.Knees[i], f.Hips[i], 0.1f);
	for (int i = 0; i < 2; i++) {
		// Each flank runs from the hip towards a point 0.7 of the way out to the shoulder and
		// stops at 0.9 of that line; the capsule's end disc reaches on beyond the stop.
		const vec3 shoulderSide = Lerp(f.ShoulderCenter, f.Shoulders[i], 0.7f);
		painter.Limb(f.Hips[i], Lerp(f.Hips[i], shoulderSide, 0.9f), 0.1f);
	}
	painter.Limb(f.Pelvis, Lerp(f.Pelvis, f.ShoulderCenter, 0.9f), 0.1f);
	for (int i = 0; i < 2; i++) painter.Limb(f.Shoulders[i], f.Elbows[i], 0.065f);
	for (int i = 0; i < 2; i++) painter.Limb(f.Elbows[i], f.Hands[i], 0.055f);
	painter.Limb(f.ShoulderCenter, f.Head, 0.055f);
	// With the head point 0.25 m above the shoulder centre, the disc sits 0.15 m up and reaches
	// 0.28 m, just past that point.
	painter.Disc(Lerp(f.ShoulderCenter, f.Head, 0.6f), 0.13f);
}

} // namespace Figure
