#pragma once

#include "zododiv/gg_psdread.h"

#include <cstdint>
#include <vector>

namespace GG_PSDWrite {

// A 4-channel RGB image, run-length encoded row by row, readable by
// GG_PSDRead::DecodeImageData32. The same image always gives the same bytes. Empty
// for an image the reader would refuse (no pixels, more than MAX_PIXELS or a side
// beyond 16384) or whose pixel count does not match.
std::vector<uint8_t> EncodeImageData32(const GG_PSDRead::bitmap32& image);

} // namespace GG_PSDWrite
