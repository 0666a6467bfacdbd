#include "image/pngwrite.h"

#include "core/error.h"

#include <png.h>

#include <cstring>

namespace PNGWrite {

std::vector<uint8_t> Encode(const uint32_t* pixels, int width, int height, bool bottomRowFirst)
{
	if (width < 1 || height < 1 || width > 65535 || height > 65535) {
		throw Error::Format("PNG: can't write an image of %d x %d", width, height);
	}
	// Memory order of a pixel is red, green, blue, alpha.
	std::vector<uint8_t> rgb(size_t(width) * height * 3);
	const uint8_t* from = reinterpret_cast<const uint8_t*>(pixels);
	for (size_t i = 0, n = size_t(width) * height; i < n; i++) std::memcpy(&rgb[i * 3], from + i * 4, 3);

	png_image image;
	std::memset(&image, 0, sizeof image);
	image.version = PNG_IMAGE_VERSION;
	image.width = png_uint_32(width);
	image.height = png_uint_32(height);
	image.format = PNG_FORMAT_RGB;
	// A quarter of the time of the default filters, for a file a little larger: the
	// game stands still while the picture is encoded.
	image.flags = PNG_IMAGE_FLAG_FAST;
	// A negative stride walks the rows from the end of the buffer: bottom row first.
	const png_int_32 stride = png_int_32(width) * 3 * (bottomRowFirst ? -1 : 1);

	std::vector<uint8_t> out(PNG_IMAGE_PNG_SIZE_MAX(image));
	png_alloc_size_t size = out.size();
	if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), stride, nullptr)) {
		const Error error = Error::Format("PNG: %s", image.message);
		png_image_free(&image);
		throw error;
	}
	out.resize(size);
	return out;
}

} // namespace PNGWrite
