#include "zododiv/gg_psdread.h"

#include "formats/bytes.h"
#include "formats/psd.h"

namespace GG_PSDRead {

namespace {

constexpr size_t MAX_FILE_SIZE = 256u << 20;

// As strict as the game's reader: RGB of 3 to 16 channels, every channel present in
// full, every packed row exactly its count, resource blocks signed, 1 to MAX_SIDE
// pixels a side and at most MAX_PIXELS in all.
PSD::Limits LibraryLimits()
{
	PSD::Limits limits;
	limits.MinChannels = 3;
	limits.MinSide = 1;
	limits.MaxSide = PSD::MAX_SIDE;
	limits.MaxPixels = MAX_PIXELS;
	limits.RowCounts = true;
	limits.ReadAllChannels = true;
	limits.ReadResolution = true;
	return limits;
}

std::unique_ptr<bitmap32> Refuse(std::string* problem, const PSD::Failure& failure, int width = 0)
{
	if (problem) *problem = PSD::Describe(failure, LibraryLimits(), width);
	return nullptr;
}

} // namespace

std::unique_ptr<bitmap32> DecodeImageData32(const uint8_t* data, size_t size, std::string* problem)
{
	if (problem) problem->clear();
	const PSD::Limits limits = LibraryLimits();
	PSD::Info info;
	PSD::Failure failure;
	if (PSD::ReadHeader(data, size, limits, &info, &failure) != PSD::Result::OK) return Refuse(problem, failure);
	auto image = std::make_unique<bitmap32>();
	image->width = info.Width;
	image->height = info.Height;
	image->pixels.resize(size_t(info.Width) * info.Height);
	if (PSD::DecodePixels(data, size, info, limits, image->pixels.data(), &failure) != PSD::Result::OK) {
		return Refuse(problem, failure, info.Width);
	}
	return image;
}

std::unique_ptr<bitmap32> ReadImageData32(const char* fileName, std::string* problem)
{
	if (problem) problem->clear();
	if (!fileName) return nullptr;
	std::vector<uint8_t> bytes;
	if (!ReadFileBytes(fileName, MAX_FILE_SIZE, &bytes, problem)) return nullptr;
	return DecodeImageData32(bytes.data(), bytes.size(), problem);
}

} // namespace GG_PSDRead
