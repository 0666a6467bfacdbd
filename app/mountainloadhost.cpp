/*
 * Supplies the game's load host: pausing and quitting go straight to the game loop and Main, while
 * progress goes to a screen chosen at each Begin. That screen is the GUI movie if it loads,
 * otherwise the lines screen. Calls run Begin, then messages and frames, then End, which drops the
 * movie and falls back to the lines.
 */
#include "app/mountainloadhost.h"

#include "app/gameloop.h"
#include "app/guimovies.h"
#include "app/mainmodule.h"
#include "core/console.h"
#include "core/error.h"
#include "render/render.h"
#include "zododiv/zododiv.h"

#include <GL/gl.h>

namespace MountainLoadHost {
namespace {

constexpr const char* LOADING_MOVIE = "loading_message.ggm";
constexpr int ACTOR_STEP = 500;
constexpr int ACTOR_CAPTION = 501;

class MovieScreen : public Game::LoadingScreen {
public:
	// False, with nothing shown, without a GUI or the movie.
	bool TryBegin(const char* caption)
	{
		if (!GameLoop::GUIInstance()) return false;
		try {
			// Player holds a reference until End, so a successful start needs its End before the
			// next one overwrites the pointer.
			Player = GameLoop::LoadMovie(LOADING_MOVIE);
		} catch (const Error& e) {
			// The load itself can go on without its picture.
			Console::Log(e.GetMessage());
			return false;
		}
		SetActor(ACTOR_CAPTION, caption);
		return true;
	}
	void Begin(const char*, const char* caption) override { TryBegin(caption); }
	void SetMessage(const char* text) override { SetActor(ACTOR_STEP, text); }
	void DrawFrame(int deltaTicks) override
	{
		if (!Player) return;
		glViewport(0, 0, Render::GetWindowWidth(), Render::GetWindowHeight());
		glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
		GameLoop::GUIBegin();
		Player->play(deltaTicks);
		GameLoop::GUIEnd();
		Render::ShowFrame();
	}
	void End() override
	{
		if (Player) Player->unRef();
		Player = nullptr;
	}

private:
	void SetActor(int id, const char* text)
	{
		if (Player && Player->getMovie()) Player->getMovie()->setActorText(id, text);
	}

	GG_Player* Player = nullptr;
};

// The movie where it can be shown, else the lines.
class DefaultScreen : public Game::LoadingScreen {
public:
	void Begin(const char* mountain, const char* caption) override
	{
		Current = Movie.TryBegin(caption) ? static_cast<Game::LoadingScreen*>(&Movie) : &Game::LinesLoadingScreen();
		// TryBegin has already started the movie, so only the lines screen still needs its Begin.
		if (Current != &Movie) Current->Begin(mountain, caption);
	}
	void SetMessage(const char* text) override { Current->SetMessage(text); }
	void DrawFrame(int deltaTicks) override { Current->DrawFrame(deltaTicks); }
	void End() override
	{
		Current->End();
		Current = &Game::LinesLoadingScreen();
	}

private:
	MovieScreen Movie;
	// Never null: between loads it points at the lines screen, so a message or frame outside a
	// load still has a receiver.
	Game::LoadingScreen* Current = &Game::LinesLoadingScreen();
};

class GameHost : public Game::LoadHost {
public:
	void PauseInputs() override { GameLoop::PauseInputs(); }
	void UnpauseInputs() override { GameLoop::UnpauseInputs(); }
	void CheckQuit() override { Main::CheckQuit(); }
	Game::LoadingScreen& Screen() override { return Default; }

private:
	DefaultScreen Default;
};

} // namespace

Game::LoadHost& Get()
{
	// Built on the first call and kept until the program exits, so the reference stays valid from
	// one load to the next.
	static GameHost host;
	return host;
}

} // namespace MountainLoadHost
