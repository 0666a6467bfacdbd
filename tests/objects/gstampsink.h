#pragma once

#include "image/psdread.h"
#include "image/psdtestfile.h"
#include "objects/gstamp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Records the batches stamps and clumps send instead of drawing them.
class RecordingStampSink : public Stamp::Sink {
public:
	struct Batch {
		Render::Texture* Picture = nullptr;
		StampQuad Quad;
		std::vector<vec3> Offsets;
		bool Ended = false;
	};

	void Begin(Render::Texture* picture, const StampQuad& quad) override
	{
		EXPECT_TRUE(Batches.empty() || Batches.back().Ended) << "a batch began inside another";
		Batches.push_back({picture, quad, {}, false});
	}
	void Draw(const vec3& offset) override
	{
		ASSERT_FALSE(Batches.empty());
		EXPECT_FALSE(Batches.back().Ended);
		Batches.back().Offsets.push_back(offset);
	}
	void End() override
	{
		ASSERT_FALSE(Batches.empty());
		Batches.back().Ended = true;
	}

	std::vector<Batch> Batches;
};

// Installs a sink for the life of the object.
class ScopedStampSink {
public:
	explicit ScopedStampSink(Stamp::Sink* sink) { Stamp::SetSink(sink); }
	~ScopedStampSink() { Stamp::SetSink(nullptr); }
	ScopedStampSink(const ScopedStampSink&) = delete;
	ScopedStampSink& operator=(const ScopedStampSink&) = delete;
};

// A 4 x 4 Photoshop picture with alpha; with a resolution record of the given
// pixels per inch (16.16) when resolutionFixed is not 0.
inline std::vector<uint8_t> StampPicture(uint32_t resolutionFixed)
{
	PsdTestFile file;
	file.width = 4;
	file.height = 4;
	file.channels = 4;
	if (resolutionFixed) file.resources = ResourceBlock(1005, ResolutionRecord(resolutionFixed, resolutionFixed));
	return file.Bytes();
}
