#include "audio/musicfader.h"

#include <algorithm>

void MusicFader::SetLevels(int upLevel)
{
	UpLevel = std::clamp(upLevel, 0, 255);
	DownLevel = static_cast<int>(UpLevel * FADE_DOWN_FACTOR);
}

int MusicFader::LevelOf(State state) const
{
	switch (state) {
	case UP: return UpLevel;
	case DOWN: return DownLevel;
	case OUT: break;
	}
	return 0;
}

void MusicFader::Start(int startLevel, int endLevel, int time, State state)
{
	StartLevel = startLevel;
	EndLevel = endLevel;
	Timer = time;
	CurrentState = state;
}

// Each fade starts from the level of the state it leaves, not from wherever a
// fade still running had got to.
void MusicFader::FadeUp()
{
	if (CurrentState != UP)
		Start(LevelOf(CurrentState), UpLevel, FADE_TIME, UP);
}

void MusicFader::FadeDown()
{
	if (CurrentState != DOWN)
		Start(LevelOf(CurrentState), DownLevel, FADE_TIME, DOWN);
}

void MusicFader::FadeOut()
{
	if (CurrentState != OUT)
		Start(LevelOf(CurrentState), 0, FADE_TIME, OUT);
}

void MusicFader::SetMaxVolume(unsigned char level)
{
	SetLevels(level);
	Start(CurrentLevel, LevelOf(CurrentState), MAX_VOLUME_TIME, CurrentState);
}

// One step per update: the remaining time shrinks by the step and the level follows
// the fraction of FADE_TIME that has passed (so the short options fade lands almost
// at once).
bool MusicFader::Step(int deltaTicks)
{
	if (Timer <= 0)
		return false;
	Timer = std::max(0, Timer - deltaTicks);
	const float passed = 1.0f - Timer * 0.00066666666f;
	CurrentLevel = static_cast<int>(StartLevel + passed * static_cast<float>(EndLevel - StartLevel));
	return true;
}
