// ZodoDIV text: 2,000 glyphs a frame, drawn through OpenGL when a display is there
// (an SDL window; run under xvfb-run on a headless machine), and the layout work alone.

#include "zododiv/gg_font.h"
#include "zododiv/gg_renderer.h"

#include <SDL.h>
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// 40 * 50 = 2000, the count in the benchmark names, which have to change along with these.
constexpr int LINES = 40;
constexpr int GLYPHS_PER_LINE = 50;
constexpr unsigned int FIRST = 32, LAST = 126;

// Printable ASCII as quads cut from a 16 x 6 grid of cells: the shape of the built fonts.
std::unique_ptr<GG_Font_impl> GridFont(unsigned int texture)
{
	auto font = std::make_unique<GG_Font_impl>(nullptr);
	const float cell = 1.0f / 16;
	for (unsigned int code = FIRST; code <= LAST; ++code) {
		// '~', the last, is 126 - 32 = 94: column 14, row 5, so u = 0.875 and v = 0.3125. The six
		// rows take up 6 / 16 of the texture's height.
		const float u = static_cast<float>((code - FIRST) % 16) * cell, v = static_cast<float>((code - FIRST) / 16) * cell;
		GG_Font_CharDef def;
		def.defined = true;
		def.texture = texture;
		def.baseline = v + 0.8f * cell;
		def.left = u;
		def.width = 0.6f * cell;
		// A space keeps its width but gets no corners, so there is nothing of it to draw.
		if (code != ' ') def.vertices = {{u, v}, {u, v + cell}, {u + 0.55f * cell, v + cell}, {u + 0.55f * cell, v}};
		font->setCharDef(code, def);
	}
	// Copies the finished '?' entry, so it has to follow the loop.
	font->setCharDef(0, font->getCharDefs()['?']);
	font->updateScale();
	return font;
}

std::vector<std::string> Lines()
{
	std::vector<std::string> lines;
	const std::string words = "Carve the ridge, 720 grab, back-flip: +1,250 points! ";
	for (int i = 0; i < LINES; ++i) {
		std::string line;
		for (int j = 0; j < GLYPHS_PER_LINE; ++j) line += words[(static_cast<size_t>(i) * 7 + j) % words.size()];
		lines.push_back(line);
	}
	return lines;
}

// The unnamed namespace keeps this class apart from the movie benchmark's of the same name, should
// both be linked into one program.
class NullRenderer : public GG_Renderer {
public:
	unsigned int createTexture(int, int, const uint32_t*) override { return 1; }
	void deleteTexture(unsigned int) override {}
	void bindTexture(unsigned int) override {}
	void beginText(float, float, float, float) override {}
	void endText() override {}
	void beginPolygon() override {}
	void vertex(float u, float v, float x, float y) override { benchmark::DoNotOptimize(u + v + x + y); }
	void vertex(float x, float y) override { benchmark::DoNotOptimize(x + y); }
	void endPolygon() override {}
	void pushScale(float, float) override {}
	void popMatrix() override {}
};

void DrawFrame(const GG_Font_impl& font, const std::vector<std::string>& lines)
{
	const GG_Font_Style style = {0.04f, 0, 1};
	// All 40 lines stay between 1 and -1: the last is drawn at 0.95 - 39 * 0.047 = -0.883.
	float y = 0.95f;
	for (const std::string& line : lines) {
		font.drawText(line.c_str(), -1.3f, y, 0, style, nullptr, nullptr);
		y -= 0.047f;
	}
}

struct GLWindow {
	SDL_Window* Window = nullptr;
	SDL_GLContext Context = nullptr;
	GLuint Texture = 0;

	GLWindow()
	{
		if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
		Window = SDL_CreateWindow("zododiv bench", 0, 0, 640, 480, SDL_WINDOW_OPENGL);
		if (Window) Context = SDL_GL_CreateContext(Window);
		if (!Context) return;
		SDL_GL_SetSwapInterval(0);
		// Plain white, so glyphs come out as solid quads. It is uploaded only now because GL
		// texture calls need a current context.
		std::vector<uint32_t> pixels(256 * 256, 0xFFFFFFFF);
		Texture = GG_GetRenderer()->createTexture(256, 256, pixels.data());
	}
	~GLWindow()
	{
		if (Context) SDL_GL_DeleteContext(Context);
		if (Window) SDL_DestroyWindow(Window);
		// Ends SDL for the whole process, which is why MovieWindow asks SDL_WasInit() before it
		// frees anything.
		SDL_Quit();
	}
};

void BM_ZodoDIV_Draw2000GlyphsGL(benchmark::State& state)
{
	static GLWindow gl;
	if (!gl.Context) {
		state.SkipWithError("no GL context (no display); see BM_ZodoDIV_Layout2000Glyphs");
		return;
	}
	const auto font = GridFont(gl.Texture);
	const std::vector<std::string> lines = Lines();
	for (auto _ : state) {
		glClear(GL_COLOR_BUFFER_BIT);
		DrawFrame(*font, lines);
		// Waits for the queued drawing, so that it counts towards this frame.
		glFinish();
	}
	state.SetItemsProcessed(state.iterations() * LINES * GLYPHS_PER_LINE);
}
BENCHMARK(BM_ZodoDIV_Draw2000GlyphsGL)->Unit(benchmark::kMicrosecond);

// Decoding, composition and vertex placement with a renderer that draws nothing.
void BM_ZodoDIV_Layout2000Glyphs(benchmark::State& state)
{
	NullRenderer renderer;
	GG_Renderer* previous = GG_SetRenderer(&renderer);
	// No texture is created: 1 is just the handle NullRenderer's createTexture() would give.
	const auto font = GridFont(1);
	const std::vector<std::string> lines = Lines();
	for (auto _ : state) DrawFrame(*font, lines);
	state.SetItemsProcessed(state.iterations() * LINES * GLYPHS_PER_LINE);
	GG_SetRenderer(previous);
}
BENCHMARK(BM_ZodoDIV_Layout2000Glyphs)->Unit(benchmark::kMicrosecond);

// Measuring and breaking 2,000 characters into lines, as a text box does.
void BM_ZodoDIV_MeasureAndFit2000Glyphs(benchmark::State& state)
{
	const auto font = GridFont(1);
	std::string text;
	for (const std::string& line : Lines()) text += line;
	const GG_Font_Style style = {0.04f, 0, 1};
	for (auto _ : state) {
		benchmark::DoNotOptimize(font->getTextWidth(text.c_str(), style));
		int pieces = 0;
		for (const char* rest = text.c_str(); *rest;) {
			float width;
			const int count = font->fitWordCharCount(rest, 1.0f, style, &width);
			// A count of 0 would keep rest in place for ever and a negative one would move it
			// back, so either ends the loop.
			if (count <= 0) break;
			rest += count;
			++pieces;
		}
		benchmark::DoNotOptimize(pieces);
	}
	// Each character counts once, though an iteration both measures and fits it.
	state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ZodoDIV_MeasureAndFit2000Glyphs)->Unit(benchmark::kMicrosecond);

} // namespace
