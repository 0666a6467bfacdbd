#pragma once

#include "zododiv/gg_event.h"
#include "zododiv/zododiv.h"

class GG_Movie_impl;

class GG_Player_impl : public GG_Player {
public:
	// Holds one reference to the movie for its life. The screen and its aspect factors
	// are those of the ZodoDIV that makes the player.
	GG_Player_impl(GG_Movie_impl* movie, const GG_Rect& screen, float aspectX, float aspectY);
	~GG_Player_impl() override;
	GG_Player_impl(const GG_Player_impl&) = delete;
	GG_Player_impl& operator=(const GG_Player_impl&) = delete;

	int addRef() override { return ++RefCount; }
	int unRef() override;
	GG_Movie* getMovie() override;
	int getDuration() override { return Duration; }
	int play(int dt) override;
	int stop() override;
	int getTime() override { return Time; }
	int setTime(int time) override;
	int setScale(float x, float y) override;
	int getScale(GG_Vector2D* scale) override;
	int getPlayMode() override { return PlayMode; }
	int setPlayMode(int mode) override;
	bool detectHiti(int px, int py, int id) override;
	bool detectHitf(float x, float y, int id) override;
	bool findHiti(int px, int py, int* id) override;
	bool findHitf(float x, float y, int* id) override;

	// The GUI point of a window pixel (y down from the top); false for an empty screen.
	bool pixelToGUI(int px, int py, float* x, float* y) const;

private:
	// The time hit tests look at, false when there is nothing to hit (TOEND past the end).
	bool hitTime(int* time) const;

	int RefCount = 1;
	GG_Movie_impl* Movie;
	int PlayMode = 0;
	int Duration;
	int Time = 0;
	GG_Rect Screen;
	float AspectX, AspectY;
	GG_ActorState State;
};
