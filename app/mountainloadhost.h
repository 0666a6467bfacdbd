#pragma once

#include "game/gameloadscreen.h"

// How the game hosts a mountain load: the input sampler paused, a quit asked for
// ends the load, and the GUI movie "loading_message.ggm" on the window while a GUI
// is open (progress lines otherwise). Modules::OpenGame installs it.
namespace MountainLoadHost {

Game::LoadHost& Get();

} // namespace MountainLoadHost
