#pragma once

// Shared by the ZodoDIV tests: a renderer that records instead of drawing, a scratch
// directory, the log since a point, and small font builders.

#include "zododiv/gg_file.h"
#include "zododiv/gg_font.h"
#include "zododiv/gg_log.h"
#include "zododiv/gg_psdwrite.h"
#include "zododiv/gg_renderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zododiv_test {

struct RecordedVertex {
	float u, v, x, y;
	bool textured;
};

struct RecordedPolygon {
	unsigned int texture;  // bound while it was drawn
	std::vector<RecordedVertex> vertices;
	std::pair<float, float> scale;  // the innermost pushed scale, (1, 1) for none

	float minX() const { return extent([](const RecordedVertex& v) { return v.x; }, -1); }
	float maxX() const { return extent([](const RecordedVertex& v) { return v.x; }, 1); }
	float minY() const { return extent([](const RecordedVertex& v) { return v.y; }, -1); }
	float maxY() const { return extent([](const RecordedVertex& v) { return v.y; }, 1); }

	template <typename F> float extent(F get, int sign) const
	{
		float best = get(vertices.at(0));
		for (const RecordedVertex& v : vertices) best = sign * get(v) > sign * best ? get(v) : best;
		return best;
	}
};

// Installed for its lifetime. Starts with a "host" texture bound, so that a glyph
// drawn without binding shows up as drawn with it.
class RecordingRenderer : public GG_Renderer {
public:
	static constexpr unsigned int HOST_TEXTURE = 999;

	RecordingRenderer() { Previous = GG_SetRenderer(this); }
	~RecordingRenderer() override { GG_SetRenderer(Previous); }

	unsigned int createTexture(int width, int height, const uint32_t* pixels) override
	{
		unsigned int name = NextTexture++;
		LiveTextures[name] = std::vector<uint32_t>(pixels, pixels + static_cast<size_t>(width) * height);
		return name;
	}
	void deleteTexture(unsigned int texture) override
	{
		EXPECT_EQ(LiveTextures.erase(texture), 1u) << "deleted texture " << texture << " twice or never made";
	}
	void bindTexture(unsigned int texture) override
	{
		Bound = texture;
		Binds.push_back(texture);
	}
	void beginText(float r, float g, float b, float a) override
	{
		EXPECT_FALSE(InText) << "text state entered twice";
		InText = true;
		Colour = {r, g, b, a};
		++TextRuns;
	}
	void endText() override
	{
		EXPECT_TRUE(InText);
		InText = false;
	}
	void beginPolygon() override
	{
		EXPECT_TRUE(InText) << "polygon outside the text state";
		Polygons.push_back({Bound, {}, Scales.empty() ? std::pair{1.0f, 1.0f} : Scales.back()});
	}
	void vertex(float u, float v, float x, float y) override { Polygons.back().vertices.push_back({u, v, x, y, true}); }
	void vertex(float x, float y) override { Polygons.back().vertices.push_back({0, 0, x, y, false}); }
	void endPolygon() override {}
	void pushScale(float x, float y) override { Scales.push_back({x, y}); }
	void popMatrix() override
	{
		ASSERT_FALSE(Scales.empty()) << "matrix popped without a push";
		Scales.pop_back();
	}

	std::map<unsigned int, std::vector<uint32_t>> LiveTextures;
	std::vector<RecordedPolygon> Polygons;
	std::vector<unsigned int> Binds;
	std::vector<std::pair<float, float>> Scales;  // open pushes
	std::vector<float> Colour;
	unsigned int Bound = HOST_TEXTURE;
	int TextRuns = 0;
	bool InText = false;

private:
	GG_Renderer* Previous;
	unsigned int NextTexture = 1;
};

// A fresh directory under the system's temporary directory, removed afterwards.
class ScratchDir {
public:
	ScratchDir()
	{
		std::string pattern = (std::filesystem::temp_directory_path() / "zododiv-XXXXXX").string();
		Path = mkdtemp(pattern.data()) ? pattern : std::string();
		EXPECT_FALSE(Path.empty());
	}
	~ScratchDir()
	{
		std::error_code ignored;
		std::filesystem::remove_all(Path, ignored);
	}
	std::string path(const std::string& name) const { return Path + "/" + name; }
	void write(const std::string& name, const std::string& bytes) const
	{
		std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
		std::ofstream(path(name), std::ios::binary) << bytes;
	}
	std::string read(const std::string& name) const
	{
		std::ifstream in(path(name), std::ios::binary);
		std::stringstream text;
		text << in.rdbuf();
		return text.str();
	}
	const std::string& root() const { return Path; }

private:
	std::string Path;
};

// Restores the module-wide current path.
class CurrentPathGuard {
public:
	CurrentPathGuard() { GG_File::getCurrentPath(Saved, sizeof Saved); }
	~CurrentPathGuard() { GG_File::setCurrentPath(Saved); }

private:
	char Saved[GG_File::MAX_PATH_LENGTH + 1];
};

// What the library logged since construction ("zododiv.log" in the working directory).
class LogSince {
public:
	LogSince()
	{
		GG_logStr("-- test --");  // starts the log of this run, so its size is a fixed point
		Start = std::filesystem::file_size("zododiv.log");
	}
	std::string text() const
	{
		std::ifstream in("zododiv.log", std::ios::binary);
		in.seekg(static_cast<std::streamoff>(Start));
		std::stringstream rest;
		rest << in.rdbuf();
		return rest.str();
	}
	bool contains(const std::string& part) const { return text().find(part) != std::string::npos; }

private:
	uintmax_t Start;
};

// A small white atlas image as file bytes; its contents do not matter to fonts.
inline std::string AtlasBytes(int size = 2)
{
	GG_PSDRead::bitmap32 image;
	image.width = size;
	image.height = size;
	image.pixels.assign(static_cast<size_t>(size) * size, 0xFFFFFFFF);
	const std::vector<uint8_t> bytes = GG_PSDWrite::EncodeImageData32(image);
	return std::string(bytes.begin(), bytes.end());
}

inline GG_File* RamFile(const std::string& text)
{
	return new GG_FileRAM(text.data(), text.size());
}

// A character whose polygon is the box [u0, u1] x [v0, v1].
inline GG_Font_CharDef BoxChar(float baseline, float left, float width, float u0, float v0, float u1, float v1,
	unsigned int texture = 0)
{
	GG_Font_CharDef def;
	def.defined = true;
	def.texture = texture;
	def.baseline = baseline;
	def.left = left;
	def.width = width;
	def.vertices = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
	return def;
}

// A character with an advance and no polygon.
inline GG_Font_CharDef BlankChar(float width)
{
	GG_Font_CharDef def;
	def.defined = true;
	def.width = width;
	return def;
}

inline void Define(GG_Font_impl* font, std::initializer_list<std::pair<unsigned int, GG_Font_CharDef>> chars)
{
	for (const auto& [code, def] : chars) font->setCharDef(code, def);
	font->updateScale();
}

} // namespace zododiv_test
