// velmora-font FONT.ttf PIXELS OUT.ggf ATLAS.psd
//
// Rasterises a TrueType font at PIXELS per em and writes a ZodoDIV polygon font whose
// characters are quads cut out of a square glyph atlas. The atlas is named in the font
// by its file name alone, so both files belong in the same directory.

#include "tools/font/font_build.h"
#include "tools/font/glyph_raster.h"
#include "zododiv/gg_file.h"
#include "zododiv/gg_font.h"
#include "zododiv/gg_psdwrite.h"
#include "zododiv/gg_resource.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace {

constexpr unsigned int ATLAS_TEXTURE = 1;  // any non-zero name: no GL is involved here

int Fail(const std::string& message)
{
	std::fprintf(stderr, "velmora-font: %s\n", message.c_str());
	return 1;
}

// Writes through a temporary file and a rename, so an interrupted build never leaves
// a half-written file that looks up to date.
bool WriteAtomically(const std::filesystem::path& path, const std::function<bool(FILE*)>& write)
{
	std::error_code ignored;
	if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
	const std::filesystem::path temporary = path.string() + ".tmp";
	FILE* stream = std::fopen(temporary.c_str(), "wb");
	if (!stream) return false;
	bool ok = write(stream);
	ok = std::fclose(stream) == 0 && ok;
	if (ok) {
		std::error_code error;
		std::filesystem::rename(temporary, path, error);
		ok = !error;
	}
	if (!ok) std::filesystem::remove(temporary, ignored);
	return ok;
}

} // namespace

int main(int argc, char** argv)
{
	if (argc != 5) return Fail("usage: velmora-font FONT.ttf PIXELS OUT.ggf ATLAS.psd");
	const std::string fontPath = argv[1];
	const int pixels = std::atoi(argv[2]);
	const std::filesystem::path fontOut = argv[3];
	const std::filesystem::path atlasOut = argv[4];
	if (pixels < 4 || pixels > 512) return Fail("PIXELS must be 4 to 512");

	RasterFont raster;
	std::string error;
	if (!RasterizeFont(fontPath, pixels, &raster, &error)) return Fail(error);

	GG_Font_impl font(nullptr);
	auto* texture = new GG_Res_GLTexture(nullptr, ATLAS_TEXTURE, nullptr);
	texture->setFileName(atlasOut.filename().c_str());
	font.addTexture(texture);
	GG_PSDRead::bitmap32 atlas;
	if (!BuildFont(raster, ATLAS_TEXTURE, &font, &atlas)) return Fail("the glyphs do not fit the largest atlas");

	const std::vector<uint8_t> image = GG_PSDWrite::EncodeImageData32(atlas);
	if (image.empty()) return Fail("the atlas is too large for the image format");
	if (!WriteAtomically(atlasOut, [&](FILE* stream) {
			return std::fwrite(image.data(), 1, image.size(), stream) == image.size();
		})) {
		return Fail("can't write " + atlasOut.string());
	}
	int written = -1;
	if (!WriteAtomically(fontOut, [&](FILE* stream) {
			GG_File* file = GG_FileAliasFILE(stream);
			written = font.write(file);
			file->close();
			return written == 0;
		})) {
		return Fail("can't write " + fontOut.string() + " (" + std::to_string(written) + ")");
	}
	std::printf("velmora-font: %s: %zu characters, %dx%d atlas\n", fontOut.c_str(), raster.glyphs.size(), atlas.width,
		atlas.height);
	return 0;
}
