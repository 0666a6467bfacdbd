#pragma once

#include "zododiv/gg_actor.h"
#include "zododiv/zododiv.h"

// A sound for the host to play: the library keeps its file name, the volume its node
// asks for and whether it should loop, and calls nothing itself.
class GG_Act_Sound : public GG_Actor {
public:
	GG_Act_Sound(GG_SoundFunction soundFunction, void* userData);

	int parseLine(char* line, GG_File* file) override;
	int read(GG_File* file) override;
	int write(std::string* out) const override;
	int doFrame(const GG_ActorState& state, int t, int dt) override;
	void stop() override;

	const char* getFileName() const { return FileName.c_str(); }
	float getVolume() const { return Volume; }
	bool getLoop() const { return Loop; }

private:
	std::string FileName;
	GG_SoundFunction SoundFunction;
	void* UserData;
	float Volume = 1;
	bool Loop = false;
};
