#pragma once

// The WAV files of the data directory, written by velmora-soundgen and checked by
// velmora-check: one definition of the layout for both. The game itself hands the
// files to SDL_mixer; this reader is the stricter gate they pass first. Header-only
// so the checker and the tests take it without linking the sound generator.

#include "core/binaryreader.h"
#include "core/error.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Wav {

constexpr uint16_t FORMAT_PCM = 1;
constexpr uint32_t FORMAT_CHUNK_SIZE = 16; // the PCM form of "fmt "
constexpr uint32_t MIN_RATE = 1000, MAX_RATE = 384000;
constexpr uint16_t MAX_CHANNELS = 8;
// Sounds are read whole into memory: 256 MiB is over 20 minutes of 48 kHz 16-bit
// stereo, far more than any effect.
constexpr uint64_t MAX_FILE_BYTES = uint64_t(256) << 20;

struct Info {
	uint16_t channels = 0;
	uint32_t sampleRate = 0;
	uint16_t bitsPerSample = 0;
	size_t dataOffset = 0; // of the first sample byte in the file
	uint32_t dataBytes = 0;
	uint32_t Frames() const { return dataBytes / (channels * (bitsPerSample / 8u)); }
};

// 16-bit little-endian PCM, channels interleaved.
inline std::vector<uint8_t> Encode(const std::vector<int16_t>& samples, uint16_t channels, uint32_t sampleRate)
{
	const uint32_t dataBytes = uint32_t(samples.size() * 2);
	const uint16_t blockAlign = uint16_t(channels * 2);
	BinaryWriter w;
	w.Write("RIFF", 4);
	w.U32(4 + (8 + FORMAT_CHUNK_SIZE) + (8 + dataBytes));
	w.Write("WAVE", 4);
	w.Write("fmt ", 4);
	w.U32(FORMAT_CHUNK_SIZE);
	w.U16(FORMAT_PCM);
	w.U16(channels);
	w.U32(sampleRate);
	w.U32(sampleRate * blockAlign);
	w.U16(blockAlign);
	w.U16(16);
	w.Write("data", 4);
	w.U32(dataBytes);
	for (int16_t s : samples) w.I16(s);
	return std::move(w.Data());
}

// Reads the RIFF structure: every chunk inside the RIFF size and the file, "fmt "
// before "data", integer PCM of 8, 16, 24 or 32 bits with a consistent block size
// and byte rate, a whole number of frames, at least one. Throws Error naming the file.
inline Info Parse(BinaryReader& r)
{
	const std::string& name = r.Name();
	if (r.Size() < 12 || std::memcmp(r.Take(4), "RIFF", 4) != 0) r.Fail("not a RIFF file");
	const uint32_t riffSize = r.U32();
	if (std::memcmp(r.Take(4), "WAVE", 4) != 0) r.Fail("not a WAVE file");
	if (riffSize < 4 || riffSize > r.Size() - 8) {
		throw Error::Format("%s: RIFF size %u does not fit the file of %zu bytes", name.c_str(), riffSize, r.Size());
	}
	const size_t end = 8 + size_t(riffSize);
	Info info;
	bool haveFormat = false;
	while (end - r.Tell() >= 8) {
		char id[5] = {};
		std::memcpy(id, r.Take(4), 4);
		const uint32_t size = r.U32();
		if (size > end - r.Tell()) {
			throw Error::Format("%s: chunk '%s' of %u bytes runs past the end of the RIFF data", name.c_str(), id, size);
		}
		const size_t next = r.Tell() + size + (size & 1);
		if (std::memcmp(id, "fmt ", 4) == 0) {
			if (haveFormat) r.Fail("a second \"fmt \" chunk");
			if (size < FORMAT_CHUNK_SIZE) r.Fail("\"fmt \" chunk is too short");
			const uint16_t tag = r.U16();
			info.channels = r.U16();
			info.sampleRate = r.U32();
			const uint32_t byteRate = r.U32();
			const uint16_t blockAlign = r.U16();
			info.bitsPerSample = r.U16();
			if (tag != FORMAT_PCM) throw Error::Format("%s: format %u is not integer PCM (1)", name.c_str(), tag);
			if (info.channels < 1 || info.channels > MAX_CHANNELS) {
				throw Error::Format("%s: %u channels (1 to %u)", name.c_str(), info.channels, MAX_CHANNELS);
			}
			if (info.bitsPerSample % 8 || info.bitsPerSample < 8 || info.bitsPerSample > 32) {
				throw Error::Format("%s: %u bits per sample (8, 16, 24 or 32)", name.c_str(), info.bitsPerSample);
			}
			if (info.sampleRate < MIN_RATE || info.sampleRate > MAX_RATE) {
				throw Error::Format("%s: sample rate %u Hz (%u to %u)", name.c_str(), info.sampleRate, MIN_RATE, MAX_RATE);
			}
			const uint32_t frameBytes = info.channels * (info.bitsPerSample / 8u);
			if (blockAlign != frameBytes || byteRate != info.sampleRate * frameBytes) {
				throw Error::Format("%s: block size %u and byte rate %u do not match %u channels of %u bits at %u Hz",
					name.c_str(), blockAlign, byteRate, info.channels, info.bitsPerSample, info.sampleRate);
			}
			haveFormat = true;
		} else if (std::memcmp(id, "data", 4) == 0) {
			if (!haveFormat) r.Fail("\"data\" chunk before the \"fmt \" chunk");
			const uint32_t frameBytes = info.channels * (info.bitsPerSample / 8u);
			if (size == 0 || size % frameBytes) {
				throw Error::Format("%s: %u data bytes are not a whole number of %u-byte frames (at least one)",
					name.c_str(), size, frameBytes);
			}
			info.dataOffset = r.Tell();
			info.dataBytes = size;
			return info;
		}
		// A pad byte after the last chunk may be missing; nothing follows it anyway.
		r.Seek(std::min(next, end));
	}
	r.Fail(haveFormat ? "no \"data\" chunk" : "no \"fmt \" chunk");
}

// The samples of a 16-bit file, channels interleaved.
inline std::vector<int16_t> Samples16(BinaryReader& r, const Info& info)
{
	if (info.bitsPerSample != 16) {
		throw Error::Format("%s: %u bits per sample, not 16", r.Name().c_str(), info.bitsPerSample);
	}
	r.Seek(info.dataOffset);
	std::vector<int16_t> samples(info.dataBytes / 2);
	for (int16_t& s : samples) s = r.I16();
	return samples;
}

} // namespace Wav
