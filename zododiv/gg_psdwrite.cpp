#include "zododiv/gg_psdwrite.h"

#include "formats/psd.h"

namespace GG_PSDWrite {

std::vector<uint8_t> EncodeImageData32(const GG_PSDRead::bitmap32& image)
{
	// Only what the reader takes back: at least one pixel a side, at most MAX_PIXELS.
	if (image.width < 1 || image.height < 1 || uint64_t(image.width) * uint64_t(image.height) > GG_PSDRead::MAX_PIXELS ||
		image.pixels.size() != size_t(image.width) * size_t(image.height)) {
		return {};
	}
	return PSD::Encode(image.pixels.data(), image.width, image.height, PSD::EncodeOptions());
}

} // namespace GG_PSDWrite
