/*
 * Owns the pixel buffer of an image: allocation within limits, moves, filling and shrinking in
 * place.
 */
#include "image/bitmap.h"

#include "core/error.h"

#include <algorithm>

bitmap32::bitmap32(int w, int h) : bitmap(w, h), data(nullptr)
{
	// The product is taken in 64 bits. The side limit alone is not enough: 16384 x 1024 just fits,
	// 16384 x 1025 does not.
	if (w < 0 || h < 0 || w > BITMAP_MAX_SIDE || h > BITMAP_MAX_SIDE || int64_t(w) * h > BITMAP_MAX_PIXELS) {
		throw Error::Format("bitmap32: size %d x %d is outside the limits", w, h);
	}
	data = new uint32_t[size_t(w) * h];
}

bitmap32::~bitmap32()
{
	delete[] data;
}

bitmap32::bitmap32(bitmap32&& other) noexcept : bitmap(other.width, other.height), data(other.data)
{
	other.data = nullptr;
	other.width = other.height = 0;
}

bitmap32& bitmap32::operator=(bitmap32&& other) noexcept
{
	if (this != &other) {
		delete[] data;
		width = other.width;
		height = other.height;
		data = other.data;
		other.data = nullptr;
		other.width = other.height = 0;
	}
	return *this;
}

void bitmap32::Fill(uint32_t colour)
{
	std::fill(data, data + PixelCount(), colour);
}

void bitmap32::ShrinkTo(int newWidth, int newHeight)
{
	if (newWidth < 0 || newHeight < 0 || int64_t(newWidth) * newHeight > PixelCount()) {
		throw Error::Format("bitmap32: can't shrink %d x %d to %d x %d", width, height, newWidth, newHeight);
	}
	// The pixels stay where they are and only the row length changes: 4 x 4 shrunk to 2 x 2 holds
	// the old first row.
	width = newWidth;
	height = newHeight;
}
