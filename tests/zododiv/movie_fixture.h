#pragma once

// Shared by the movie, script and player tests: a renderer that records what movies
// draw in GUI units (after every transform), an actor that records the time windows
// it is given, and a fixture that reads movies from text.

#include "zododiv/gg_actor.h"
#include "zododiv/gg_matrix.h"
#include "zododiv/gg_movie.h"
#include "zododiv/gg_renderer.h"
#include "zododiv/zododiv_impl.h"

#include "zododiv_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace movie_test {

struct DrawnVertex {
	float x, y;  // after every pushed transform and scale
	GG_Colour colour;
	float u, v;
};

struct DrawnShape {
	bool text;             // a glyph (font drawing) or a filled polygon
	unsigned int texture;  // bound while drawn
	GG_Colour colour;      // the text colour; fills carry it per vertex
	std::vector<DrawnVertex> vertices;

	float centreX() const { return (extent(0, -1) + extent(0, 1)) / 2; }
	float centreY() const { return (extent(1, -1) + extent(1, 1)) / 2; }
	float extent(int axis, int sign) const
	{
		float best = axis ? vertices.at(0).y : vertices.at(0).x;
		for (const DrawnVertex& v : vertices) {
			const float value = axis ? v.y : v.x;
			if (sign * value > sign * best) best = value;
		}
		return best;
	}
};

class MovieRecorder : public GG_Renderer {
public:
	MovieRecorder() { Previous = GG_SetRenderer(this); }
	~MovieRecorder() override
	{
		GG_SetRenderer(Previous);
		EXPECT_EQ(Stack.size(), 1u) << "unbalanced matrix pushes";
	}

	unsigned int createTexture(int, int, const uint32_t*) override { return NextTexture++; }
	void deleteTexture(unsigned int) override {}
	void bindTexture(unsigned int texture) override { Bound = texture; }
	void beginText(float r, float g, float b, float a) override { TextColour = {a, r, g, b}; }
	void endText() override {}
	void beginPolygon() override { Shapes.push_back({true, Bound, TextColour, {}}); }
	void vertex(float u, float v, float x, float y) override { add(x, y, TextColour, u, v); }
	void vertex(float x, float y) override { add(x, y, TextColour, 0, 0); }
	void endPolygon() override {}
	void pushScale(float x, float y) override { Stack.push_back(Stack.back().transformed(0, 0, 0, x, y)); }
	void popMatrix() override { pop(); }
	void pushTransform(float x, float y, float degrees, float sx, float sy) override
	{
		Stack.push_back(Stack.back().transformed(x, y, degrees, sx, sy));
	}
	void popTransform() override { pop(); }
	void beginFill(unsigned int texture) override { Shapes.push_back({false, texture, {1, 1, 1, 1}, {}}); }
	void fillVertex(float x, float y, const GG_Colour& colour, float u, float v) override { add(x, y, colour, u, v); }
	void endFill() override {}

	std::vector<DrawnShape> fills() const
	{
		std::vector<DrawnShape> out;
		for (const DrawnShape& s : Shapes)
			if (!s.text) out.push_back(s);
		return out;
	}
	std::vector<DrawnShape> glyphs() const
	{
		std::vector<DrawnShape> out;
		for (const DrawnShape& s : Shapes)
			if (s.text) out.push_back(s);
		return out;
	}

	std::vector<DrawnShape> Shapes;
	std::vector<GG_Matrix3f> Stack = {GG_Matrix3f::identity()};

private:
	void add(float x, float y, const GG_Colour& colour, float u, float v)
	{
		float tx, ty;
		Stack.back().apply(x, y, &tx, &ty);
		Shapes.back().vertices.push_back({tx, ty, colour, u, v});
	}
	void pop()
	{
		ASSERT_GT(Stack.size(), 1u) << "matrix popped without a push";
		Stack.pop_back();
	}

	GG_Renderer* Previous;
	GG_Colour TextColour = {1, 1, 1, 1};
	unsigned int Bound = 0;
	unsigned int NextTexture = 1;
};

// Records the windows (t, dt) and states it is drawn with, and its stops.
class ProbeActor : public GG_Actor {
public:
	ProbeActor(const char* name, int duration, int playMode = HANG) : GG_Actor(playMode, false)
	{
		setKeyWord(name);
		char line[64];
		std::snprintf(line, sizeof line, "DURATION %d", duration);
		parseLine(line, nullptr);
	}
	int read(GG_File*) override { return 0; }
	int write(std::string*) const override { return 0; }
	int doFrame(const GG_ActorState& state, int t, int dt) override
	{
		Windows.push_back({t, dt});
		States.push_back(state);
		return 0;
	}
	void stop() override { ++Stops; }

	std::vector<std::pair<int, int>> Windows;
	std::vector<GG_ActorState> States;
	int Stops = 0;
};

class MovieFixture : public testing::Test {
protected:
	explicit MovieFixture(int width = 640, int height = 480)
	{
		GG_File::setCurrentPath(Dir.root().c_str());
		const GG_Rect screen = {0, 0, width, height};
		EXPECT_EQ(ZodoDIVCreate(&screen, nullptr, 0, &Gui), 0);
	}
	~MovieFixture() override
	{
		if (Gui) Gui->unRef();
	}

	ZodoDIV_impl* impl() { return static_cast<ZodoDIV_impl*>(Gui); }

	// Reads a movie from text; the result code through result when given.
	GG_Movie_impl* read(const std::string& text, int* result = nullptr)
	{
		GG_File* file = zododiv_test::RamFile(text);
		GG_Movie* movie = nullptr;
		const int code = Gui->loadMovie(file, &movie);
		file->close();
		if (result) {
			*result = code;
		} else {
			EXPECT_EQ(code, 0) << text;
		}
		return static_cast<GG_Movie_impl*>(movie);
	}

	// The text the movie writes.
	static std::string written(const GG_Movie_impl* movie)
	{
		std::string text;
		EXPECT_EQ(movie->compose(&text), 0);
		return text;
	}

	zododiv_test::CurrentPathGuard PathGuard;
	zododiv_test::ScratchDir Dir;
	MovieRecorder Recorder;
	ZodoDIV* Gui = nullptr;
};

// A square polygon of half-size h around (cx, cy).
inline std::string Square(const std::string& name, float cx, float cy, float h, const std::string& header = "")
{
	char text[400];
	std::snprintf(text, sizeof text, "POLYGON %s %s\nV %g %g\nV %g %g\nV %g %g\nV %g %g\nEND\n", name.c_str(),
		header.c_str(), cx - h, cy - h, cx + h, cy - h, cx + h, cy + h, cx - h, cy + h);
	return text;
}

} // namespace movie_test
