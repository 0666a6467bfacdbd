#include "zododiv/gg_psdread.h"

#include "formats/bytes.h"
#include "formats/psd.h"

namespace GG_PSDRead {

namespace {

constexpr size_t MAX_FILE_SIZE = 256u << 20;

// The library takes any channel count up to 16 (missing colours are 0), empty
// images, and packed planes as one stream whatever the row counts say.
PSD::Limits LibraryLimits()
{
	PSD::Limits limits;
	limits.MinChannels = 0;
	limits.MinSide = 0;
	limits.MaxSide = PSD::MAX_SIDE;
	limits.MaxPixels = uint64_t(PSD::MAX_SIDE) * PSD::MAX_SIDE;
	limits.RowCounts = false;
	limits.ReadAllChannels = false;
	limits.ReadResolution = false;
	return limits;
}

} // namespace

std::unique_ptr<bitmap32> DecodeImageData32(const uint8_t* data, size_t size)
{
	const PSD::Limits limits = LibraryLimits();
	PSD::Info info;
	PSD::Failure failure;
	if (PSD::ReadHeader(data, size, limits, &info, &failure) != PSD::Result::OK) return nullptr;
	auto image = std::make_unique<bitmap32>();
	image->width = info.Width;
	image->height = info.Height;
	image->pixels.resize(size_t(info.Width) * info.Height);
	if (PSD::DecodePixels(data, size, info, limits, image->pixels.data(), &failure) != PSD::Result::OK) return nullptr;
	return image;
}

std::unique_ptr<bitmap32> ReadImageData32(const char* fileName)
{
	if (!fileName) return nullptr;
	std::vector<uint8_t> bytes;
	if (!ReadFileBytes(fileName, MAX_FILE_SIZE, &bytes)) return nullptr;
	return DecodeImageData32(bytes.data(), bytes.size());
}

} // namespace GG_PSDRead
