#pragma once

#include "image/bitmap.h"
#include "tools/texturegen/textures.h"

#include <memory>
#include <string>
#include <vector>

// A contact sheet: every texture in one opaque picture, for looking at the art.
namespace Sheet {

struct Entry {
	const Textures::Recipe* recipe;
	const bitmap32* image;
};

// Cells of CELL x CELL pixels in rows of COLUMNS, in the order given.
constexpr int CELL = 256;
constexpr int COLUMNS = 6;

std::unique_ptr<bitmap32> Compose(const std::vector<Entry>& entries);

// An opaque picture as PNG (uncompressed deflate) or binary PPM, chosen by the
// extension of path (".png" or ".ppm"); throws Error for any other.
std::vector<uint8_t> EncodePNG(const bitmap32& picture);
std::vector<uint8_t> EncodePPM(const bitmap32& picture);
void Write(const std::string& path, const bitmap32& picture);

} // namespace Sheet
