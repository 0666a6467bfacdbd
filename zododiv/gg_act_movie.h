#pragma once

#include "zododiv/gg_actor.h"

class GG_Movie_impl;
class ZodoDIV_impl;

// A movie inside a movie: its file is loaded through the owning ZodoDIV, it plays on
// the actor's own time and play mode, and hit tests look into it.
class GG_Actor_Movie : public GG_Actor {
public:
	explicit GG_Actor_Movie(ZodoDIV_impl* gui);
	~GG_Actor_Movie() override;

	int parseLine(char* line, GG_File* file) override;
	int read(GG_File* file) override;
	int write(std::string* out) const override;
	GG_Actor* findChild(int applicationID) override;
	int doFrame(const GG_ActorState& state, int t, int dt) override;
	void stop() override;
	bool detectHit(const GG_Matrix3f& matrix, float x, float y, int t, int id) override;
	bool findHit(const GG_Matrix3f& matrix, float x, float y, int t, int* id) override;

	GG_Movie_impl* getMovie() const { return Movie; }

private:
	ZodoDIV_impl* Gui;
	GG_Movie_impl* Movie = nullptr;  // one reference
	std::string FileName;
};
