/*
 * Reads, writes, draws and hit-tests a polygon. Each VERTEX line is parsed into a complete vertex,
 * with defaults filled in, so that drawing and writing need no special cases. Drawing multiplies
 * the vertex colours by those of the script state and leaves the transform to the renderer, while
 * the hit test applies the matrix itself and counts edge crossings.
 */
#include "zododiv/gg_act_poly.h"

#include "zododiv/gg_file.h"
#include "zododiv/gg_log.h"
#include "zododiv/gg_renderer.h"
#include "zododiv/gg_string.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace GG_MovieFormat;

namespace {

// The far end of the hit test's ray from the point: steep and long, so that it
// leaves any GUI polygon and seldom runs along an edge.
constexpr double RAY_X = 1e8, RAY_Y = 3e8;
constexpr double PARALLEL = 0.00000001;

// A coordinate, or a percentage of the reference extent when it ends in "%".
bool ParseCoordinate(char* word, float reference, float* value)
{
	// Strips the percent sign from word in place: "50%" of a reference of 2 gives 1. A lone "%" is
	// not taken as a percentage and goes to ParseFloat unchanged.
	const size_t length = std::strlen(word);
	const bool percent = length > 1 && word[length - 1] == '%';
	if (percent) word[length - 1] = '\0';
	if (!ParseFloat(word, value)) return false;
	if (percent) *value = *value / 100 * reference;
	return true;
}

float Clamp01(float value)
{
	return std::min(1.0f, std::max(0.0f, value));
}

} // namespace

GG_Act_Poly::GG_Act_Poly(const GG_Vector2D& referenceSize, GG_ResourceList* resources)
	: GG_Actor(HANG, false), ReferenceSize(referenceSize), Resources(resources)
{
}

int GG_Act_Poly::parseLine(char* line, GG_File* file)
{
	const int common = GG_Actor::parseLine(line, file);
	if (common != 0) return common;
	char word[LINE_SIZE];
	char* rest = GG_String::getWord(line, word, sizeof word);
	GG_String::capitalize(word);
	if (std::strcmp(word, VERTEX) == 0) return readVertex(rest);
	if (std::strcmp(word, BITMAP) == 0) return readBitmap(rest);
	return 0;
}

int GG_Act_Poly::read(GG_File* file)
{
	return readBlock(file, GG_ERR_UNEXPECTED_EOF);
}

int GG_Act_Poly::readVertex(char* numbers)
{
	std::vector<std::string> words;
	char word[LINE_SIZE];
	for (char* p = numbers; p && (p = GG_String::getWord(p, word, sizeof word));) words.push_back(word);
	Vertex vertex = {0, 0, 1, 1, 1, 1, 0, 0};
	// Counts the numbers after x and y. Fewer than two words give 1, which is odd, so the test
	// below fails before it touches words[0] or words[1].
	const size_t values = words.size() < 2 ? 1 : words.size() - 2;
	if (values % 2 != 0 || values > 6 || !ParseCoordinate(words[0].data(), ReferenceSize.x, &vertex.x) ||
		!ParseCoordinate(words[1].data(), ReferenceSize.y, &vertex.y)) {
		GG_logStr("error: a vertex needs x and y and then 0, 2, 4 or 6 numbers");
		return GG_ERR_SYNTAX;
	}
	float extras[6];
	for (size_t i = 0; i < values; ++i) {
		if (!ParseFloat(words[2 + i].c_str(), &extras[i])) {
			GG_logf("error: '%s' is not a number", words[2 + i].c_str());
			return GG_ERR_SYNTAX;
		}
	}
	// Without texture coordinates in the line, they follow the position, with v pointing the other
	// way: a vertex at (0.5, 0.25) gets u 0.5 and v -0.25.
	vertex.u = vertex.x;
	vertex.v = -vertex.y;
	// Four or six numbers start with the colour, alpha first, each limited to 0 ... 1.
	if (values >= 4) {
		vertex.alpha = Clamp01(extras[0]);
		vertex.red = Clamp01(extras[1]);
		vertex.green = Clamp01(extras[2]);
		vertex.blue = Clamp01(extras[3]);
	}
	// Texture coordinates are the last two numbers: extras[0] and [1] of two, extras[4] and [5] of
	// six.
	if (values == 2 || values == 6) {
		vertex.u = extras[values - 2];
		vertex.v = extras[values - 1];
	}
	Vertices.push_back(vertex);
	// The minimum of an axis is at index axis and its maximum at axis + 2. Bounds includes the
	// origin, so one value cannot pass both ends, and the else loses nothing.
	for (int axis = 0; axis < 2; ++axis) {
		const float value = axis == 0 ? vertex.x : vertex.y;
		if (value < Bounds[axis]) {
			Bounds[axis] = value;
		} else if (value > Bounds[axis + 2]) {
			Bounds[axis + 2] = value;
		}
	}
	return 1;
}

int GG_Act_Poly::readBitmap(const char* rest)
{
	// One texture per polygon: a second BITMAP would overwrite Resource without releasing the
	// first.
	if (Textured) {
		GG_logStr("Polygon actor cannot use more than one texture bitmap");
		return GG_ERR_SYNTAX;
	}
	char name[LINE_SIZE];
	if (!GG_String::getQuote(rest, name, sizeof name)) {
		GG_logStr("error: BITMAP requires a quoted filename");
		return GG_ERR_SYNTAX;
	}
	GG_Res_GLTexture* texture = nullptr;
	const int result = GG_AcquireTexture(Resources, name, &texture);
	if (result != 0) return result;
	// GG_Actor's destructor calls unRef on Resource, which gives the texture back when the actor
	// goes.
	Resource = texture;
	Texture = texture->getTexture();
	Textured = true;
	BitmapName = name;
	return 1;
}

int GG_Act_Poly::write(std::string* out) const
{
	writeHeader(out, POLYGON);
	if (Textured) GG_AppendLine(out, "  %s \"%s\"\n", BITMAP, BitmapName.c_str());
	// All eight numbers are written, in the order readVertex takes six extras. Percentages come
	// out as the units they were turned into.
	for (const Vertex& v : Vertices) {
		GG_AppendLine(out, "  %s %f %f %f %f %f %f %f %f\n", VERTEX, static_cast<double>(v.x), static_cast<double>(v.y),
			static_cast<double>(v.alpha), static_cast<double>(v.red), static_cast<double>(v.green),
			static_cast<double>(v.blue), static_cast<double>(v.u), static_cast<double>(v.v));
	}
	return writeTail(out);
}

int GG_Act_Poly::doFrame(const GG_ActorState& state, int t, int dt)
{
	// A TOEND polygon skips a frame that ends past its duration: with duration 1000, t 980 and dt
	// 40 draw nothing.
	if (getPlayMode() == TOEND && getDuration() < t + dt) return 0;
	GG_Renderer* renderer = GG_GetRenderer();
	renderer->beginFill(Textured ? Texture : 0);
	for (const Vertex& v : Vertices) {
		const GG_Colour colour = {v.alpha * state.colour.alpha, v.red * state.colour.red, v.green * state.colour.green,
			v.blue * state.colour.blue};
		renderer->fillVertex(v.x, v.y, colour, v.u, v.v);
	}
	renderer->endFill();
	return 0;
}

// Counts how many edges a ray from the point crosses; an odd count means inside. For a square from
// -1 to 1 and the point (0, 0), the ray meets only the top edge, at s = 2 / 6e8 and u = 1/3 when
// that edge runs from right to left. With no vertices the answer is false.
bool GG_Act_Poly::contains(const GG_Matrix3f& matrix, float x, float y) const
{
	const size_t count = Vertices.size();
	int crossings = 0;
	for (size_t i = 0; i < count; ++i) {
		const Vertex& from = Vertices[i];
		// The remainder joins the last vertex to the first and closes the outline.
		const Vertex& to = Vertices[(i + 1) % count];
		float ax, ay, bx, by;
		matrix.apply(from.x, from.y, &ax, &ay);
		matrix.apply(to.x, to.y, &bx, &by);
		// The ray x + s (RAY_X, RAY_Y) meets the edge a + u (b - a) where both
		// parameters lie in 0 ... 1.
		const double ex = double(bx) - ax, ey = double(by) - ay;
		const double denominator = RAY_X * ey - RAY_Y * ex;
		// An edge along the ray, or one of no length, has a denominator of zero or nearly so and
		// would spoil the divisions below.
		if (std::fabs(denominator) < PARALLEL) continue;
		const double wx = double(ax) - x, wy = double(ay) - y;
		const double s = (wx * ey - wy * ex) / denominator;
		const double u = (wx * RAY_Y - wy * RAY_X) / denominator;
		if (s >= 0 && s <= 1 && u >= 0 && u <= 1) ++crossings;
	}
	return crossings % 2 == 1;
}

bool GG_Act_Poly::detectHit(const GG_Matrix3f& matrix, float x, float y, int, int)
{
	return contains(matrix, x, y);
}

// Reports the hit but writes no id; a caller cannot rely on *id from this call.
bool GG_Act_Poly::findHit(const GG_Matrix3f& matrix, float x, float y, int, int*)
{
	return contains(matrix, x, y);
}
