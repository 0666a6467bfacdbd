/*
 * Implements the renderer interface with OpenGL immediate mode calls and holds the pointer through
 * which the library reaches its current renderer. Textures with power-of-two sides also get a
 * chain of smaller levels, built here on the CPU. Drawing goes in brackets: a begin call sets the
 * state, vertices follow, and the matching end call switches blending and texturing off. Matrix
 * pushes need their pops in the same way.
 */
#include "zododiv/gg_renderer.h"

#include <GL/gl.h>

#include <cstddef>
#include <vector>

namespace {

bool PowerOfTwo(int n)
{
	// A power of two shares no bit with the number below it: 8 & 7 is 0, but 12 & 11 is 8. Zero
	// would pass that test, hence the first condition.
	return n > 0 && (n & (n - 1)) == 0;
}

// The next smaller level of a power-of-two image: each texel the mean of a 2 x 2 block
// (or of a pair, once one side is down to 1), every byte on its own.
std::vector<uint32_t> HalfLevel(const uint32_t* pixels, int width, int height)
{
	const int w = width > 1 ? width / 2 : 1, h = height > 1 ? height / 2 : 1;
	// A step of 0 on a side of length 1 reads the same texel twice, so the four-texel mean below
	// becomes the mean of a pair without reading outside the image.
	const int dx = width > 1 ? 1 : 0, dy = height > 1 ? 1 : 0;
	std::vector<uint32_t> half(static_cast<size_t>(w) * h);
	for (int y = 0; y < h; ++y) {
		for (int x = 0; x < w; ++x) {
			const int sx = x * (dx + 1), sy = y * (dy + 1);
			const uint32_t block[4] = {pixels[static_cast<size_t>(sy) * width + sx],
				pixels[static_cast<size_t>(sy) * width + sx + dx], pixels[static_cast<size_t>(sy + dy) * width + sx],
				pixels[static_cast<size_t>(sy + dy) * width + sx + dx]};
			uint32_t mean = 0;
			for (int shift = 0; shift < 32; shift += 8) {
				// Starting at 2 rounds the division by 4 to nearest: bytes 0, 0, 1, 1 give 4 / 4 =
				// 1 instead of 0.
				uint32_t sum = 2;
				for (uint32_t texel : block) sum += texel >> shift & 0xFF;
				mean |= (sum / 4) << shift;
			}
			half[static_cast<size_t>(y) * w + x] = mean;
		}
	}
	return half;
}

class GLRenderer : public GG_Renderer {
public:
	unsigned int createTexture(int width, int height, const uint32_t* pixels) override
	{
		GLuint name = 0;
		glGenTextures(1, &name);
		if (name == 0) return 0;
		glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
		glPixelStorei(GL_PACK_ALIGNMENT, 4);
		glBindTexture(GL_TEXTURE_2D, name);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
		glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
		glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA4, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
		// Glyphs are drawn smaller than their atlas on most screens: without smaller
		// levels a stroke a texel thin (an underscore) falls between the samples and
		// vanishes on some lines.
		const bool levels = pixels && PowerOfTwo(width) && PowerOfTwo(height);
		// The mipmap filter needs the whole chain down to 1 x 1, or GL treats the texture as
		// incomplete. A texture with one level must therefore be set to GL_LINEAR, as GL's default
		// filter expects mipmaps too.
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, levels ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
		if (levels) {
			std::vector<uint32_t> level;
			const uint32_t* above = pixels;
			// An 8 x 2 image gets levels of 4 x 1, 2 x 1 and 1 x 1; a side that reaches 1 stays
			// there until the other does.
			for (int i = 1, w = width, h = height; w > 1 || h > 1; ++i) {
				// From the second pass on, above points into level itself. This works because
				// HalfLevel finishes its new vector before the assignment drops the old one; above
				// must then be set again.
				level = HalfLevel(above, w, h);
				w = w > 1 ? w / 2 : 1;
				h = h > 1 ? h / 2 : 1;
				glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA4, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
				above = level.data();
			}
		}
		return name;
	}

	void deleteTexture(unsigned int texture) override
	{
		GLuint name = texture;
		glDeleteTextures(1, &name);
	}

	void bindTexture(unsigned int texture) override { glBindTexture(GL_TEXTURE_2D, texture); }

	void beginText(float red, float green, float blue, float alpha) override
	{
		glColor4f(red, green, blue, alpha);
		glEnable(GL_TEXTURE_2D);
		glEnable(GL_BLEND);
		glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	}

	void endText() override
	{
		glDisable(GL_BLEND);
		glDisable(GL_TEXTURE_2D);
	}

	void beginPolygon() override { glBegin(GL_POLYGON); }

	void vertex(float u, float v, float x, float y) override
	{
		// glVertex2f emits the vertex with the current texture coordinate, so the coordinate has
		// to be set first.
		glTexCoord2f(u, v);
		glVertex2f(x, y);
	}

	void vertex(float x, float y) override { glVertex2f(x, y); }
	void endPolygon() override { glEnd(); }

	void pushScale(float x, float y) override
	{
		glPushMatrix();
		glScalef(x, y, 1.0f);
	}

	void popMatrix() override { glPopMatrix(); }

	void pushTransform(float x, float y, float degrees, float sx, float sy) override
	{
		glPushMatrix();
		// GL applies the last call to a vertex first: scale, then rotation, then translation. With
		// sx 2 and 90 degrees, (1, 0) becomes (2, 0), then (0, 2), and is then moved by (x, y).
		glTranslatef(x, y, 0.0f);
		glRotatef(degrees, 0.0f, 0.0f, 1.0f);
		glScalef(sx, sy, 1.0f);
	}

	void popTransform() override { glPopMatrix(); }

	void beginFill(unsigned int texture) override
	{
		// Remembered for fillVertex, which sends texture coordinates only for a textured polygon.
		Textured = texture != 0;
		if (Textured) {
			glEnable(GL_TEXTURE_2D);
			glBindTexture(GL_TEXTURE_2D, texture);
		}
		glEnable(GL_BLEND);
		glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
		// Comes last because GL allows no glEnable, glBlendFunc or glBindTexture between glBegin
		// and glEnd.
		glBegin(GL_POLYGON);
	}

	void fillVertex(float x, float y, const GG_Colour& colour, float u, float v) override
	{
		glColor4f(colour.red, colour.green, colour.blue, colour.alpha);
		if (Textured) glTexCoord2f(u, v);
		glVertex2f(x, y);
	}

	void endFill() override
	{
		// The polygon must be closed before the state changes, since glDisable is an error inside
		// it.
		glEnd();
		glDisable(GL_BLEND);
		glDisable(GL_TEXTURE_2D);
	}

private:
	bool Textured = false;
};

GLRenderer DefaultRenderer;
// Never null, so callers of GG_GetRenderer can use the result without a check.
GG_Renderer* CurrentRenderer = &DefaultRenderer;

} // namespace

GG_Renderer* GG_GetRenderer()
{
	return CurrentRenderer;
}

GG_Renderer* GG_SetRenderer(GG_Renderer* renderer)
{
	GG_Renderer* previous = CurrentRenderer;
	// Only the pointer is kept and nothing is deleted here, so an installed renderer must outlive
	// its use. Passing the returned pointer back in restores the earlier renderer.
	CurrentRenderer = renderer ? renderer : &DefaultRenderer;
	return previous;
}
