#pragma once

#include <cstdint>

// Every image the game makes or loads: 32-bit pixels in rows, row 0 first. A pixel is
// the bytes red, green, blue, alpha in memory order (red in bits 0-7 of the word on
// the little-endian target), which is what GL takes as GL_RGBA / GL_UNSIGNED_BYTE.
class bitmap {
public:
	bitmap(int w, int h) : width(w), height(h) {}
	virtual ~bitmap() = default;

	int width;
	int height;
};

class bitmap32 : public bitmap {
public:
	// Allocates width x height pixels without clearing them; throws Error for a
	// negative or unreasonably large size.
	bitmap32(int width, int height);
	~bitmap32() override;
	bitmap32(const bitmap32&) = delete;
	bitmap32& operator=(const bitmap32&) = delete;
	bitmap32(bitmap32&& other) noexcept;
	bitmap32& operator=(bitmap32&& other) noexcept;

	uint32_t* data; // owned

	int PixelCount() const { return width * height; }
	void Fill(uint32_t colour);
	// Keeps the first newWidth x newHeight pixels of a buffer that is never grown:
	// how textures shrink a bitmap in place.
	void ShrinkTo(int newWidth, int newHeight);
};

// Pixel words from channel bytes and back (byte i of the pixel is channel i).
constexpr uint32_t MakePixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
	return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16) | ((a & 0xFF) << 24);
}
constexpr uint32_t PixelChannel(uint32_t pixel, int channel) { return (pixel >> (8 * channel)) & 0xFF; }

// The largest size any bitmap may have: far above every texture and screen the game
// uses, and low enough that a damaged size field cannot ask for gigabytes.
constexpr int BITMAP_MAX_SIDE = 16384;
constexpr int BITMAP_MAX_PIXELS = 4096 * 4096;
