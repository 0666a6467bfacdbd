#pragma once

#include "core/error.h"
#include "render/avi_tools.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

// A disk of a given capacity: what does not fit is written up to the last free byte,
// then the write fails, as a full file system does.
struct TestDisk {
	uint64_t Capacity = std::numeric_limits<uint64_t>::max();
	uint64_t Used = 0;
};

// Movie bytes in memory, on a TestDisk (one of its own unless one is shared).
class MemoryOutput : public avi_tools::Output {
public:
	explicit MemoryOutput(std::shared_ptr<TestDisk> disk = std::make_shared<TestDisk>()) : Disk(std::move(disk)) {}

	void Append(const void* data, size_t size) override
	{
		const uint64_t room = Disk->Capacity - Disk->Used;
		const size_t taken = size_t(std::min<uint64_t>(room, size));
		const uint8_t* bytes = static_cast<const uint8_t*>(data);
		Bytes.insert(Bytes.end(), bytes, bytes + taken);
		Disk->Used += taken;
		if (taken < size) throw Error("test disk full");
	}
	void Patch(uint64_t offset, const void* data, size_t size) override
	{
		if (offset + size > Bytes.size()) throw Error("patch beyond the end");
		std::memcpy(Bytes.data() + offset, data, size);
	}
	void Truncate(uint64_t size) override
	{
		if (size > Bytes.size()) throw Error("truncate beyond the end");
		Disk->Used -= Bytes.size() - size;
		Bytes.resize(size_t(size));
	}
	uint64_t Size() const override { return Bytes.size(); }

	std::vector<uint8_t> Bytes;
	std::shared_ptr<TestDisk> Disk;
};

// Frames of a pattern that tells every pixel and frame apart.
inline std::vector<uint32_t> TestFrame(int width, int height, int frame)
{
	std::vector<uint32_t> pixels(size_t(width) * height);
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			const uint32_t r = uint32_t(x * 7 + frame), g = uint32_t(y * 13), b = uint32_t(x + y + 3 * frame);
			pixels[size_t(y) * width + x] = r | g << 8 | (b & 0xFF) << 16 | 0x80u << 24;
		}
	}
	return pixels;
}

// A real file on a TestDisk: the file under check is on disk, its room is the disk's.
class LimitedFileOutput : public avi_tools::Output {
public:
	LimitedFileOutput(const std::string& path, const std::string& shownName, std::shared_ptr<TestDisk> disk)
		: File(path, shownName), Disk(std::move(disk))
	{
	}

	void Append(const void* data, size_t size) override
	{
		const size_t taken = size_t(std::min<uint64_t>(Disk->Capacity - Disk->Used, size));
		File.Append(data, taken);
		Disk->Used += taken;
		if (taken < size) throw Error("test disk full");
	}
	void Patch(uint64_t offset, const void* data, size_t size) override { File.Patch(offset, data, size); }
	void Truncate(uint64_t size) override
	{
		Disk->Used -= File.Size() - std::min(size, File.Size());
		File.Truncate(size);
	}
	uint64_t Size() const override { return File.Size(); }
	void Finish() override { File.Finish(); }

private:
	avi_tools::FileOutput File;
	std::shared_ptr<TestDisk> Disk;
};
