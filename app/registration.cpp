#include "app/registration.h"

#include "app/gameloop.h"

void RegisterModuleInitFunctions()
{
	// Object loaders and UI mode handlers register here as their modules arrive,
	// in this order: attract mode, boarder, camera, finish line, game UI modes,
	// stamps, lifts, mesh models, oriented statics, performance test, box solids,
	// cylinder solids, level-of-detail models, rider figure, tree clumps, heli-drop,
	// UI modes, option modes, playback, player screens.
}
