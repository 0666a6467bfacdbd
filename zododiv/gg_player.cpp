/*
 * Plays one movie on a clock of its own and answers hit tests at the clock's current time. Each
 * play call cuts the requested step to the play mode and duration, draws the movie under the
 * player's scale and moves the clock on. Pixel hit tests convert to GUI coordinates first and then
 * share the float versions.
 */
#include "zododiv/gg_player.h"

#include "zododiv/gg_actor.h"
#include "zododiv/gg_matrix.h"
#include "zododiv/gg_movie.h"
#include "zododiv/gg_renderer.h"

GG_Player_impl::GG_Player_impl(GG_Movie_impl* movie, const GG_Rect& screen, float aspectX, float aspectY)
	: Movie(movie), Duration(movie->getDuration()), Screen(screen), AspectX(aspectX), AspectY(aspectY)
{
	Movie->addRef();
}

GG_Player_impl::~GG_Player_impl()
{
	Movie->unRef();
}

int GG_Player_impl::unRef()
{
	// The count is copied first because RefCount is gone once the object deletes itself.
	const int count = --RefCount;
	if (count <= 0) delete this;
	return count;
}

GG_Movie* GG_Player_impl::getMovie()
{
	return Movie;
}

int GG_Player_impl::play(int dt)
{
	int t = Time;
	// GG_CutFrame gets pointers to both values, so the drawing and the new Time below use what it
	// leaves in t and dt, not the caller's dt.
	if (!GG_CutFrame(PlayMode, Movie->getDuration(), &t, &dt)) return 1;
	GG_Renderer* renderer = GG_GetRenderer();
	renderer->pushScale(AspectX * State.scale.x, AspectY * State.scale.y);
	const int result = Movie->doFrame(State, t, dt);
	renderer->popMatrix();
	Time = t + dt;
	return result;
}

int GG_Player_impl::stop()
{
	Movie->stop();
	return 0;
}

int GG_Player_impl::setTime(int time)
{
	if (time < 0) return GG_ERR_INVALID_ARGUMENT;
	stop();
	const int duration = Movie->getDuration();
	if (time > duration) {
		if (PlayMode == GG_Actor::LOOP) {
			// With a duration of 1000, time 2500 becomes 500 when looping and 1000 in the other
			// modes. A time equal to the duration is kept as it is, and an empty movie avoids the
			// division by zero.
			time = duration > 0 ? time % duration : 0;
		} else {
			time = duration;
		}
	}
	Time = time;
	return 0;
}

int GG_Player_impl::setScale(float x, float y)
{
	State.scale = {x, y};
	return 0;
}

int GG_Player_impl::getScale(GG_Vector2D* scale)
{
	if (!scale) return GG_ERR_NULL_ARGUMENT;
	*scale = State.scale;
	return 0;
}

int GG_Player_impl::setPlayMode(int mode)
{
	if (mode < GG_Actor::TOEND || mode > GG_Actor::LOOP) return GG_ERR_INVALID_ARGUMENT;
	PlayMode = mode;
	return 0;
}

bool GG_Player_impl::hitTime(int* time) const
{
	return GG_HitTime(PlayMode, Movie->getDuration(), Time, time);
}

bool GG_Player_impl::detectHitf(float x, float y, int id)
{
	int time = 0;
	return hitTime(&time) && Movie->detectHit(GG_Matrix3f::identity(), x, y, time, id);
}

bool GG_Player_impl::findHitf(float x, float y, int* id)
{
	int time = 0;
	int found = 0;
	if (!hitTime(&time) || !Movie->findHit(GG_Matrix3f::identity(), x, y, time, &found)) return false;
	// Written only on a hit, so a miss leaves the caller's value alone.
	if (id) *id = found;
	return true;
}

bool GG_Player_impl::pixelToGUI(int px, int py, float* x, float* y) const
{
	const int width = Screen.x1 - Screen.x0;
	const int height = Screen.y1 - Screen.y0;
	if (width <= 0 || height <= 0) return false;
	// The shorter side spans -1 to 1 and the longer one goes beyond. On a 640 x 480 screen the
	// scale is 2/480, so pixel (640, 0) maps to about (1.33, 1): y is flipped to point up.
	const float scale = height < width ? 2.0f / static_cast<float>(height) : 2.0f / static_cast<float>(width);
	*x = scale * static_cast<float>(px - width / 2);
	*y = scale * static_cast<float>(height - py - height / 2);
	return true;
}

bool GG_Player_impl::detectHiti(int px, int py, int id)
{
	float x, y;
	// x and y are unset until pixelToGUI succeeds, so it has to stay first.
	return pixelToGUI(px, py, &x, &y) && detectHitf(x, y, id);
}

bool GG_Player_impl::findHiti(int px, int py, int* id)
{
	float x, y;
	return pixelToGUI(px, py, &x, &y) && findHitf(x, y, id);
}
