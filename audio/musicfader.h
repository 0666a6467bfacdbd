#pragma once

// The music level (0..255) as the UI moves between play ("up"), menus ("down") and
// quitting ("out"): each change fades linearly from a start to an end level.
class MusicFader {
public:
	enum State { OUT = 0, DOWN = 1, UP = 2 };

	static constexpr float FADE_DOWN_FACTOR = 0.82f;
	static constexpr int FADE_TIME = 1500;      // ms
	static constexpr int MAX_VOLUME_TIME = 50;  // ms, after a change in the options

	// The "up" level; "down" is FADE_DOWN_FACTOR of it.
	void SetLevels(int upLevel);

	void FadeUp();
	void FadeDown();
	void FadeOut();
	// A new "up" level that takes effect quickly in the current state.
	void SetMaxVolume(unsigned char level);

	// Advances a running fade by deltaTicks; true when the level was recomputed.
	bool Step(int deltaTicks);

	State GetState() const { return CurrentState; }
	int GetLevel() const { return CurrentLevel; }
	int GetUpLevel() const { return UpLevel; }
	int GetDownLevel() const { return DownLevel; }
	bool IsFading() const { return Timer > 0; }

private:
	void Start(int startLevel, int endLevel, int time, State state);
	int LevelOf(State state) const;

	State CurrentState = OUT;
	int Timer = 0;
	int StartLevel = 0;
	int EndLevel = 0;
	int CurrentLevel = 0;
	int UpLevel = 0;
	int DownLevel = 0;
};
