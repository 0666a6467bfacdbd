#pragma once

#include "zododiv/gg_renderer.h"

#include <map>
#include <utility>

// A renderer that draws nothing and remembers the size of every texture it was given:
// for tools and tests that read fonts and movies without a GL context.
class GG_NullRenderer : public GG_Renderer {
public:
	unsigned int createTexture(int width, int height, const uint32_t*) override
	{
		Sizes[++Last] = {width, height};
		return Last;
	}
	void deleteTexture(unsigned int texture) override { Sizes.erase(texture); }
	void bindTexture(unsigned int) override {}
	void beginText(float, float, float, float) override {}
	void endText() override {}
	void beginPolygon() override {}
	void vertex(float, float, float, float) override {}
	void vertex(float, float) override {}
	void endPolygon() override {}
	void pushScale(float, float) override {}
	void popMatrix() override {}

	// Texture name -> (width, height) of the textures not deleted.
	std::map<unsigned int, std::pair<int, int>> Sizes;

private:
	unsigned int Last = 0;
};
