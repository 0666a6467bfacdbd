#pragma once

#include "core/binaryreader.h"
#include "formats/packbits.h"

#include <cstdint>
#include <string>
#include <vector>

// Hand-made Photoshop files for the reader's tests: every header field, the resource
// section and the channel planes can be set, including values the reader must refuse.
struct PsdTestFile {
	uint32_t width = 4;
	uint32_t height = 2;
	uint16_t channels = 3;
	uint16_t version = 1;
	uint16_t depth = 8;
	uint16_t mode = 3;
	uint16_t compression = 0;
	std::vector<uint8_t> resources;
	// One plane per channel, width x height bytes; missing planes are made from
	// ChannelByte.
	std::vector<std::vector<uint8_t>> planes;

	static uint8_t ChannelByte(int channel, uint32_t x, uint32_t y) { return uint8_t(channel * 50 + x * 7 + y * 3); }

	std::vector<uint8_t> Plane(int channel) const
	{
		if (channel < int(planes.size())) return planes[channel];
		std::vector<uint8_t> plane;
		for (uint32_t y = 0; y < height; y++)
			for (uint32_t x = 0; x < width; x++) plane.push_back(ChannelByte(channel, x, y));
		return plane;
	}

	std::vector<uint8_t> Bytes() const
	{
		BinaryWriter w;
		w.Write("8BPS", 4);
		w.U16BE(version);
		w.Write("\0\0\0\0\0\0", 6);
		w.U16BE(channels);
		w.U32BE(height);
		w.U32BE(width);
		w.U16BE(depth);
		w.U16BE(mode);
		w.U32BE(0);
		w.U32BE(uint32_t(resources.size()));
		w.Write(resources.data(), resources.size());
		w.U32BE(0);
		w.U16BE(compression);
		if (compression == 1) {
			std::vector<std::vector<uint8_t>> rows;
			for (int c = 0; c < channels; c++) {
				const std::vector<uint8_t> plane = Plane(c);
				for (uint32_t y = 0; y < height; y++) {
					rows.emplace_back();
					PackBits::EncodeRow(plane.data() + y * width, width, 1, rows.back());
				}
			}
			for (const auto& row : rows) w.U16BE(uint16_t(row.size()));
			for (const auto& row : rows) w.Write(row.data(), row.size());
		} else {
			for (int c = 0; c < channels; c++) {
				const std::vector<uint8_t> plane = Plane(c);
				w.Write(plane.data(), plane.size());
			}
		}
		return w.Data();
	}
};

// One image resource block: "8BIM", id, a name padded to even length, data padded.
inline std::vector<uint8_t> ResourceBlock(uint16_t id, const std::vector<uint8_t>& data, const char* signature = "8BIM",
	const std::string& name = "")
{
	BinaryWriter w;
	w.Write(signature, 4);
	w.U16BE(id);
	w.U8(uint8_t(name.size()));
	w.Write(name.data(), name.size());
	if (name.size() % 2 == 0) w.U8(0);
	w.U32BE(uint32_t(data.size()));
	w.Write(data.data(), data.size());
	if (data.size() % 2) w.U8(0);
	return w.Data();
}

// The resolution record, each value in pixels per inch as 16.16 fixed point.
inline std::vector<uint8_t> ResolutionRecord(uint32_t horizontalFixed, uint32_t verticalFixed)
{
	BinaryWriter w;
	w.U32BE(horizontalFixed);
	w.U16BE(1);
	w.U16BE(1);
	w.U32BE(verticalFixed);
	w.U16BE(1);
	w.U16BE(1);
	return w.Data();
}
