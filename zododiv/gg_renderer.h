#pragma once

// Every GL call of the library goes through this seam, so text layout and drawing
// can be checked without a window. The default renderer issues OpenGL 1.1 immediate
// mode calls.

#include "zododiv/gg_colour.h"

#include <cstdint>

class GG_Renderer {
public:
	virtual ~GG_Renderer() = default;

	// One-level RGBA texture, returns its name or 0 on failure.
	virtual unsigned int createTexture(int width, int height, const uint32_t* pixels) = 0;
	virtual void deleteTexture(unsigned int texture) = 0;
	// 0 unbinds.
	virtual void bindTexture(unsigned int texture) = 0;

	// Text state: the colour, 2-D texturing and alpha blending on; endText turns both off.
	virtual void beginText(float red, float green, float blue, float alpha) = 0;
	virtual void endText() = 0;

	virtual void beginPolygon() = 0;
	virtual void vertex(float u, float v, float x, float y) = 0;
	virtual void vertex(float x, float y) = 0;
	virtual void endPolygon() = 0;

	virtual void pushScale(float x, float y) = 0;
	virtual void popMatrix() = 0;

	// Movie drawing. The defaults do nothing, so a renderer made for text alone
	// (measuring, checking) need not know movies.
	// Pushes the matrix, then translates by (x, y), rotates counter-clockwise by
	// degrees and scales by (sx, sy).
	virtual void pushTransform(float /*x*/, float /*y*/, float /*degrees*/, float /*sx*/, float /*sy*/) {}
	virtual void popTransform() {}
	// A filled polygon with a colour per vertex, alpha blended, textured when texture
	// is not 0; endFill turns blending and texturing off again.
	virtual void beginFill(unsigned int /*texture*/) {}
	virtual void fillVertex(float /*x*/, float /*y*/, const GG_Colour& /*colour*/, float /*u*/, float /*v*/) {}
	virtual void endFill() {}
};

GG_Renderer* GG_GetRenderer();
// Installs a renderer (null restores the GL one) and returns the previous one.
GG_Renderer* GG_SetRenderer(GG_Renderer* renderer);
