#pragma once

#include "image/bitmap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Canvas;

// Every image velmora-texturegen makes, with what the game needs of it.
namespace Textures {

// How the contact sheet shows an image.
enum class SheetStyle {
	TILED,  // 2 x 2 copies, so seams would show in the middle
	SPRITE, // over a dark sky colour, enlarged
	ICON,   // over a checkerboard, enlarged
	TABLE,  // a table of colours, enlarged
};

struct Recipe {
	const char* name;
	int width, height;
	bool alpha;                // written with a fourth channel
	float printedCentimetres;  // width the resolution resource gives; 0 writes none
	SheetStyle sheet;
	void (*paint)(Canvas&, uint32_t seed);
	uint32_t seed;
};

const std::vector<Recipe>& All();
// Null when there is no image of that name.
const Recipe* Find(const std::string& name);

std::unique_ptr<bitmap32> Make(const Recipe& recipe);
// The image file: raw Photoshop data, with the resolution resource when the recipe has
// a printed size.
std::vector<uint8_t> Encode(const Recipe& recipe, const bitmap32& image);

// A Photoshop file of the game's subset with a resolution resource (resource 1005) put
// in its empty image-resource section, giving the printed width in centimetres
// (the same resolution vertically). Throws Error when psd has resources already or is
// not such a file.
std::vector<uint8_t> WithResolution(const std::vector<uint8_t>& psd, int width, float printedCentimetres);

} // namespace Textures
