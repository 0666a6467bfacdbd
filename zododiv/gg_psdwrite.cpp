#include "zododiv/gg_psdwrite.h"

#include "formats/psd.h"

namespace GG_PSDWrite {

std::vector<uint8_t> EncodeImageData32(const GG_PSDRead::bitmap32& image)
{
	if (image.width < 0 || image.height < 0 || image.pixels.size() != size_t(image.width) * size_t(image.height)) {
		return {};
	}
	return PSD::Encode(image.pixels.data(), image.width, image.height, PSD::EncodeOptions());
}

} // namespace GG_PSDWrite
