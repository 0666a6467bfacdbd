/*
 * Parses a WAV file and reports its format and length; frames are divided by sample rate as
 * doubles, so 22050 frames at 44100 Hz print as 0.500 s.
 */
#include "checkers.h"

#include "core/binaryreader.h"
#include "tools/soundgen/wavformat.h"

#include <cstdio>

std::string SummarizeWav(const std::string& path)
{
	BinaryReader reader = BinaryReader::FromFile(path, Wav::MAX_FILE_BYTES);
	const Wav::Info info = Wav::Parse(reader);
	char summary[200];
	std::snprintf(summary, sizeof summary, "WAV sound, %u-bit PCM, %u channel%s, %u Hz, %u frames (%.3f s)",
		info.bitsPerSample, info.channels, info.channels == 1 ? "" : "s", info.sampleRate, info.Frames(),
		double(info.Frames()) / info.sampleRate);
	return summary;
}
