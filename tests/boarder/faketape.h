#pragma once

// A recording in memory, behind the rider's recording port as the recorder sits: frames
// of chunks by time, written while recording, and a cursor with the chunk pairs around
// it while playing.
#include "boarder/recordingport.h"

#include <map>
#include <vector>

struct FakeTape {
	struct Frame {
		int Ticks = 0;
		std::map<int, std::vector<uint8_t>> Chunks; // by type
	};
	static inline std::vector<Frame> Frames;
	static inline bool Recording = false;
	static inline bool Playing = false;
	static inline bool FrameOpen = false;
	static inline int Cursor = 0;
	// Every chunk asked for, as type and payload size.
	static inline std::vector<std::pair<int, int>> Requests;

	static void Install()
	{
		Frames.clear();
		Requests.clear();
		Recording = Playing = FrameOpen = false;
		Cursor = 0;
		RecordingPort::Calls calls;
		calls.IsRecording = [] { return Recording; };
		calls.ShowsRecording = [] { return Playing; };
		calls.IsReadyForStateData = [] { return FrameOpen && !Frames.back().Chunks.count(1); };
		calls.NewChunk = [](int type, int size) -> uint8_t* {
			Requests.push_back({type, size});
			if (!FrameOpen) return nullptr;
			std::vector<uint8_t>& payload = Frames.back().Chunks[type];
			payload.assign(size, 0xEE);
			return payload.data();
		};
		calls.GetCurrentChunkPair = &ChunkPair;
		RecordingPort::Install(calls);
	}

	static void BeginFrame(int ticks)
	{
		Frames.push_back({ticks, {}});
		FrameOpen = true;
	}

	// The last frame at or before the cursor that holds the type, and the next one.
	static void ChunkPair(int type, const uint8_t** a, const uint8_t** b, float* f)
	{
		*a = *b = nullptr;
		*f = 0;
		int at = -1;
		for (int i = 0; i < int(Frames.size()); i++) {
			if (Frames[i].Ticks <= Cursor && Frames[i].Chunks.count(type)) at = i;
		}
		if (at < 0) return;
		*a = *b = Frames[at].Chunks[type].data();
		for (int j = at + 1; j < int(Frames.size()); j++) {
			if (!Frames[j].Chunks.count(type)) continue;
			*b = Frames[j].Chunks[type].data();
			*f = float(Cursor - Frames[at].Ticks) / float(Frames[j].Ticks - Frames[at].Ticks);
			break;
		}
	}
};
