/*
 * Holds the table of generated images and turns its rows into file contents. A caller takes a
 * recipe from All or Find, has Make paint it into a bitmap, then passes the same recipe and that
 * bitmap to Encode. Encode produces a Photoshop file and, for recipes with a printed size, hands
 * it to WithResolution, which splices in one resource block. The table is constant, so pointers
 * and references into it stay valid while the program runs.
 */
#include "tools/texturegen/textures.h"

#include "core/binaryreader.h"
#include "core/error.h"
#include "image/psdread.h"
#include "tools/texturegen/canvas.h"
#include "tools/texturegen/painters.h"

#include <cmath>
#include <cstring>

namespace Textures {
namespace {

// Offsets in a file written by PSDRead::Encode, which has no colour-mode data.
constexpr size_t COLOUR_MODE_LENGTH_AT = 26;
// Directly after the 4-byte colour-mode length; holds only while that length is 0.
constexpr size_t RESOURCE_LENGTH_AT = 30;
constexpr uint16_t RESOLUTION_RESOURCE = 1005;
constexpr uint16_t UNIT_PIXELS_PER_INCH = 1;
constexpr uint16_t UNIT_INCHES = 1;

// The surface images all share one size (the shader requires it); 256 texels are 64 m
// of terrain at the finest tile level.
constexpr int SURFACE = 256;

// The sprites' printed sizes are what the game reads as their size in the world: the
// snowflake's in centimetres, the spray particle's (read without the centimetre
// scaling) in metres, 0.15 m being its default.
constexpr float SNOWFLAKE_CENTIMETRES = 5.0f;
constexpr float PARTICLE_METRES = 0.15f;

using S = SheetStyle;

// Names must stay unique, since Find returns the first match. Paired images share a painter and
// differ only in name and seed. A printed size of 0 leaves the file without a resolution block.
const std::vector<Recipe> TABLE = {
	{"forest0.psd", SURFACE, SURFACE, false, 0, S::TILED, Paint::Forest, 0x0F0},
	{"forest1.psd", SURFACE, SURFACE, false, 0, S::TILED, Paint::Forest, 0x0F1},
	{"ice0.psd", SURFACE, SURFACE, false, 0, S::TILED, Paint::Ice, 0x1CE0},
	{"ice1.psd", SURFACE, SURFACE, false, 0, S::TILED, Paint::Ice, 0x1CE1},
	{"granular0.psd", SURFACE, SURFACE, false, 0, S::TILED, Paint::Granular, 0x6A0},
	{"granular1.psd", SURFACE, SURFACE, false, 0, S::TILED, Paint::Granular, 0x6A1},
	{"hardpack0.psd", SURFACE, SURFACE, false, 0, S::TILED, Paint::Hardpack, 0x4A0},
	{"hardpack1.psd", SURFACE, SURFACE, false, 0, S::TILED, Paint::Hardpack, 0x4A1},
	{"powder0.psd", SURFACE, SURFACE, false, 0, S::TILED, Paint::Powder, 0x90D0},
	{"powder1.psd", SURFACE, SURFACE, false, 0, S::TILED, Paint::Powder, 0x90D1},
	{"rock0.psd", SURFACE, SURFACE, false, 0, S::TILED, Paint::Rock, 0x20C0},
	{"rock1.psd", SURFACE, SURFACE, false, 0, S::TILED, Paint::Rock, 0x20C1},
	{"sand0.psd", SURFACE, SURFACE, false, 0, S::TILED, Paint::Sand, 0x5A0},
	{"sand1.psd", SURFACE, SURFACE, false, 0, S::TILED, Paint::Sand, 0x5A1},
	{"asphalt0.psd", SURFACE, SURFACE, false, 0, S::TILED, Paint::Asphalt, 0xA50},
	{"asphalt1.psd", SURFACE, SURFACE, false, 0, S::TILED, Paint::Asphalt, 0xA51},
	{"water0.psd", SURFACE, SURFACE, false, 0, S::TILED, Paint::Water, 0x3A0},
	{"water1.psd", SURFACE, SURFACE, false, 0, S::TILED, Paint::Water, 0x3A1},
	{"detail.psd", 256, 256, false, 0, S::TILED, Paint::Detail, 0xDE7},
	{"shadetable.psd", 16, 16, false, 0, S::TABLE, Paint::ShadeTable, 0},
	{"skydome.psd", 16, 16, false, 0, S::TABLE, Paint::SkyDome, 0},
	{"cloud0.psd", 256, 256, true, 0, S::TILED, Paint::Clouds, 0xC10},
	{"snowflake.psd", 32, 32, true, SNOWFLAKE_CENTIMETRES, S::SPRITE, Paint::Snowflake, 0x5F1},
	{"snow-particle.psd", 32, 32, true, PARTICLE_METRES, S::SPRITE, Paint::SnowParticle, 0x5F2},
	{"cursor.psd", 16, 16, true, 0, S::ICON, Paint::ListCursor, 0},
	{"arrow-cursor.psd", 32, 32, true, 0, S::ICON, Paint::ArrowCursor, 0},
	{"cross-cursor.psd", 32, 32, true, 0, S::ICON, Paint::CrossCursor, 0},
	{"mapcursor.psd", 32, 32, true, 0, S::ICON, Paint::MapCursor, 0},
	{"dropmarker.psd", 32, 32, true, 0, S::ICON, Paint::DropMarker, 0},
	{"rewind-icon.psd", 64, 64, true, 0, S::ICON, Paint::RewindIcon, 0},
};

} // namespace

const std::vector<Recipe>& All()
{
	return TABLE;
}

const Recipe* Find(const std::string& name)
{
	for (const Recipe& s : TABLE) {
		if (name == s.name) return &s;
	}
	return nullptr;
}

std::unique_ptr<bitmap32> Make(const Recipe& recipe)
{
	Canvas canvas(recipe.width, recipe.height);
	recipe.paint(canvas, recipe.seed);
	return canvas.ToBitmap();
}

std::vector<uint8_t> Encode(const Recipe& recipe, const bitmap32& image)
{
	std::vector<uint8_t> psd = PSDRead::Encode(image, recipe.alpha);
	if (recipe.printedCentimetres > 0) psd = WithResolution(psd, image.width, recipe.printedCentimetres);
	return psd;
}

// Inserts a resolution resource by copying the file around it. The input must have no resources
// yet, so a second pass over its own result throws.
std::vector<uint8_t> WithResolution(const std::vector<uint8_t>& psd, int width, float printedCentimetres)
{
	BinaryReader header(psd, "image");
	// The size test comes first so that memcmp stays inside the buffer; it also keeps the size
	// subtraction in the last Write from wrapping.
	if (psd.size() < RESOURCE_LENGTH_AT + 4 || std::memcmp(psd.data(), "8BPS", 4) != 0) {
		throw Error("WithResolution: not a Photoshop image");
	}
	header.Seek(COLOUR_MODE_LENGTH_AT);
	// Reads advance the position: the first takes the colour-mode length at 26, the second the
	// resource length at 30.
	if (header.U32BE() != 0 || header.U32BE() != 0) {
		throw Error("WithResolution: the image already has colour-mode data or resources");
	}
	// Negated so that NaN is refused along with zero and negative sizes.
	if (width < 1 || !(printedCentimetres > 0)) {
		throw Error::Format("WithResolution: no resolution for width %d at %g cm", width, double(printedCentimetres));
	}
	// The reader turns the 16.16 value into pixels per metre by this factor and the
	// printed width is columns over that, times 100.
	const double pixelsPerMetre = width * 100.0 / printedCentimetres;
	// The 32-pixel snowflake at 5 cm needs 32 * 100 / 5 = 640 pixels per metre.
	const double fixed = std::round(pixelsPerMetre / double(PSDRead::RESOLUTION_TO_PIXELS_PER_METRE));
	// Must precede the cast below: converting a double outside the range of uint32_t is undefined.
	if (fixed < 1.0 || fixed > 4294967295.0) {
		throw Error::Format("WithResolution: %g cm for %d pixels is outside the resolution field", double(printedCentimetres),
			width);
	}
	BinaryWriter block;
	block.Write("8BIM", 4);
	block.U16BE(RESOLUTION_RESOURCE);
	block.U16BE(0); // empty name, padded to an even length
	// Two axes of 4 + 2 + 2 bytes; must change together with the loop.
	block.U32BE(16);
	for (int axis = 0; axis < 2; axis++) {
		block.U32BE(uint32_t(fixed));
		block.U16BE(UNIT_PIXELS_PER_INCH);
		block.U16BE(UNIT_INCHES);
	}
	BinaryWriter out;
	// The old zero length is left out and replaced by the block's size, 28 bytes (12 of header, 16
	// of data); what came after it follows unchanged.
	out.Write(psd.data(), RESOURCE_LENGTH_AT);
	out.U32BE(uint32_t(block.Size()));
	out.Write(block.Data().data(), block.Size());
	out.Write(psd.data() + RESOURCE_LENGTH_AT + 4, psd.size() - RESOURCE_LENGTH_AT - 4);
	return std::move(out.Data());
}

} // namespace Textures
