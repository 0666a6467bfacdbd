/*
 * Draws a set of textures into one grid picture and encodes it as an image file. Compose sizes the
 * grid and has DrawCell scale each image into its cell, flattening alpha over a backdrop so that
 * the sheet ends up opaque. The encoders rely on that: they keep red, green and blue and drop
 * alpha. Write picks the encoder from the path's ending; the PNG one builds its whole zlib stream
 * first, because a chunk's length goes in front of its body.
 */
#include "tools/texturegen/sheet.h"

#include "core/binaryreader.h"
#include "core/error.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Sheet {
namespace {

constexpr int GUTTER = 8;
constexpr uint32_t BACKGROUND = MakePixel(60, 60, 64, 255);
constexpr uint32_t SKY = MakePixel(96, 140, 200, 255);
constexpr uint32_t NIGHT = MakePixel(36, 56, 96, 255);

// src over dst, both as pixel words; the result is opaque.
uint32_t Over(uint32_t src, uint32_t dst)
{
	// Adding 127 before dividing rounds to nearest and keeps the ends exact: alpha 255 gives src,
	// 0 gives dst. Src 200 over dst 100 at alpha 128 gives 38427 / 255 = 150.
	const uint32_t a = PixelChannel(src, 3);
	uint32_t out[3];
	for (int c = 0; c < 3; c++) {
		out[c] = (PixelChannel(src, c) * a + PixelChannel(dst, c) * (255 - a) + 127) / 255;
	}
	return MakePixel(out[0], out[1], out[2], 255);
}

uint32_t Checker(int x, int y, int square)
{
	return ((x / square + y / square) & 1) ? MakePixel(150, 150, 150, 255) : MakePixel(100, 100, 100, 255);
}

uint32_t BoxAverage(const bitmap32& b, int x, int y)
{
	uint32_t sum[4] = {};
	for (int dy = 0; dy < 2; dy++) {
		for (int dx = 0; dx < 2; dx++) {
			// Neighbours past the last row or column wrap to the first, as they would in the tiled
			// image, so averaging adds no false seam.
			const uint32_t p = b.data[size_t((y + dy) % b.height) * b.width + (x + dx) % b.width];
			for (int c = 0; c < 4; c++) sum[c] += PixelChannel(p, c);
		}
	}
	return MakePixel((sum[0] + 2) / 4, (sum[1] + 2) / 4, (sum[2] + 2) / 4, (sum[3] + 2) / 4);
}

void DrawCell(bitmap32& sheet, int left, int top, const Entry& e)
{
	const bitmap32& img = *e.image;
	auto put = [&](int x, int y, uint32_t p) { sheet.data[size_t(top + y) * sheet.width + left + x] = p; };
	switch (e.recipe->sheet) {
	case Textures::SheetStyle::TILED: {
		// Two copies each way at half size: a seam would run through the middle.
		const int half = CELL / 2;
		for (int y = 0; y < CELL; y++) {
			for (int x = 0; x < CELL; x++) {
				// A 256-texel image is halved: x = 130 wraps to 2 and reads texels 4 and 5. Images
				// narrower than CELL take one texel per pixel.
				const int sx = (x % half) * img.width / half, sy = (y % half) * img.height / half;
				const uint32_t p = img.width >= CELL ? BoxAverage(img, sx, sy) : img.data[size_t(sy) * img.width + sx];
				put(x, y, Over(p, SKY));
			}
		}
		break;
	}
	case Textures::SheetStyle::SPRITE:
	case Textures::SheetStyle::ICON:
	case Textures::SheetStyle::TABLE: {
		// Whole-number zoom keeps texels square: 16 pixels zoom by 16, 64 by 4. Anything over CELL
		// stays at 1, so only its top-left part shows.
		const int scale = std::max(1, CELL / std::max(img.width, img.height));
		for (int y = 0; y < CELL; y++) {
			for (int x = 0; x < CELL; x++) {
				const int sx = x / scale, sy = y / scale;
				uint32_t under = e.recipe->sheet == Textures::SheetStyle::SPRITE ? NIGHT : Checker(x, y, scale);
				if (sx >= img.width || sy >= img.height) {
					put(x, y, BACKGROUND);
					continue;
				}
				put(x, y, Over(img.data[size_t(sy) * img.width + sx], under));
			}
		}
		break;
	}
	}
}

const std::array<uint32_t, 256>& CrcTable()
{
	static const std::array<uint32_t, 256> table = [] {
		std::array<uint32_t, 256> t{};
		for (uint32_t n = 0; n < 256; n++) {
			// Entry n is byte n after eight shift steps, low bit first, so Crc can take a whole
			// byte per lookup.
			uint32_t c = n;
			for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
			t[n] = c;
		}
		return t;
	}();
	return table;
}

uint32_t Crc(const uint8_t* data, size_t size)
{
	uint32_t c = 0xFFFFFFFFu;
	for (size_t i = 0; i < size; i++) c = CrcTable()[(c ^ data[i]) & 0xFF] ^ (c >> 8);
	return c ^ 0xFFFFFFFFu;
}

void Chunk(BinaryWriter& w, const char* type, const std::vector<uint8_t>& body)
{
	w.U32BE(uint32_t(body.size()));
	// Taken after the length field, because the CRC covers type and body but not the length.
	const size_t start = w.Size();
	w.Write(type, 4);
	w.Write(body.data(), body.size());
	w.U32BE(Crc(w.Data().data() + start, w.Size() - start));
}

} // namespace

std::unique_ptr<bitmap32> Compose(const std::vector<Entry>& entries)
{
	// Rounds up: 30 entries give 5 rows and 31 give 6; an empty list still gets one blank row.
	const int rows = std::max(1, int((entries.size() + COLUMNS - 1) / COLUMNS));
	const int width = GUTTER + COLUMNS * (CELL + GUTTER), height = GUTTER + rows * (CELL + GUTTER);
	auto sheet = std::make_unique<bitmap32>(width, height);
	sheet->Fill(BACKGROUND);
	for (size_t i = 0; i < entries.size(); i++) {
		const int column = int(i % COLUMNS), row = int(i / COLUMNS);
		DrawCell(*sheet, GUTTER + column * (CELL + GUTTER), GUTTER + row * (CELL + GUTTER), entries[i]);
	}
	return sheet;
}

std::vector<uint8_t> EncodePNG(const bitmap32& picture)
{
	// Scanlines with filter byte 0, in zlib "stored" blocks: no compressor needed.
	std::vector<uint8_t> raw;
	raw.reserve(size_t(picture.height) * (picture.width * 3 + 1));
	for (int y = 0; y < picture.height; y++) {
		raw.push_back(0);
		for (int x = 0; x < picture.width; x++) {
			const uint32_t p = picture.data[size_t(y) * picture.width + x];
			for (int c = 0; c < 3; c++) raw.push_back(uint8_t(PixelChannel(p, c)));
		}
	}
	BinaryWriter z;
	z.U8(0x78);
	z.U8(0x01);
	// A stored block holds its length in 16 bits, so longer data is split.
	constexpr size_t MAX_STORED = 65535;
	for (size_t at = 0; at < raw.size(); at += MAX_STORED) {
		const size_t n = std::min(MAX_STORED, raw.size() - at);
		z.U8(at + n >= raw.size() ? 1 : 0); // the last block says so
		z.U16(uint16_t(n));
		// The length is repeated with its bits inverted: 65535 is followed by 0.
		z.U16(uint16_t(~n));
		z.Write(raw.data() + at, n);
	}
	// Adler-32 over the raw bytes, without the block headers. Reducing at each step keeps both
	// sums below 65521, so they pack into 32 bits.
	uint32_t a = 1, b = 0;
	for (uint8_t byte : raw) {
		a = (a + byte) % 65521;
		b = (b + a) % 65521;
	}
	z.U32BE((b << 16) | a);

	BinaryWriter w;
	w.Write("\x89PNG\r\n\x1a\n", 8);
	BinaryWriter header;
	header.U32BE(uint32_t(picture.width));
	header.U32BE(uint32_t(picture.height));
	header.U8(8); // bits per channel
	header.U8(2); // RGB
	header.U8(0);
	header.U8(0);
	header.U8(0);
	Chunk(w, "IHDR", header.Data());
	Chunk(w, "IDAT", z.Data());
	Chunk(w, "IEND", {});
	return std::move(w.Data());
}

std::vector<uint8_t> EncodePPM(const bitmap32& picture)
{
	const std::string header = "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
	std::vector<uint8_t> out(header.begin(), header.end());
	for (int i = 0; i < picture.PixelCount(); i++) {
		for (int c = 0; c < 3; c++) out.push_back(uint8_t(PixelChannel(picture.data[i], c)));
	}
	return out;
}

void Write(const std::string& path, const bitmap32& picture)
{
	auto endsWith = [&](const char* ext) {
		const size_t n = std::strlen(ext);
		// The name needs something before the extension, and case counts: "a.PNG" ends in the
		// error below with nothing written.
		return path.size() > n && path.compare(path.size() - n, n, ext) == 0;
	};
	if (endsWith(".png")) {
		WriteFileAtomically(path, EncodePNG(picture));
	} else if (endsWith(".ppm")) {
		WriteFileAtomically(path, EncodePPM(picture));
	} else {
		throw Error::Format("contact sheet '%s': the name must end in .png or .ppm", path.c_str());
	}
}

} // namespace Sheet
