#include "app/registration.h"

#include "app/gameloop.h"
#include "app/screenshot.h"
#include "boarder/boarders.h"
#include "boarder/figureloader.h"
#include "game/finish.h"
#include "game/game.h"
#include "game/riders.h"
#include "game/startlocation.h"
#include "objects/gstamp.h"
#include "objects/liftloader.h"
#include "objects/mesh.h"
#include "objects/orientedstatic.h"
#include "objects/quadtree.h"
#include "objects/sbox.h"
#include "objects/scylinder.h"
#include "objects/staticlod.h"
#include "objects/tree.h"
#include "ui/uihelp.h"

void RegisterModuleInitFunctions()
{
	// The static-object store comes first: the loaders below place objects in it.
	GameLoop::AddInitFunction(&InitObjectQuadTree::Init);
	// Then in this order (modules not built yet keep their place in the comment):
	// attract mode, boarder (with the riders' game hooks), camera, finish line, game UI
	// modes, stamps, lifts, mesh models, oriented statics, performance test, box
	// solids, cylinder solids, level-of-detail models, rider figure, tree clumps,
	// heli-drop, UI modes, help screen, option modes, playback, player screens.
	GameLoop::AddInitFunction(&InitBoarder::Init);
	GameLoop::AddInitFunction(&InitRiders::Init);
	GameLoop::AddInitFunction(&InitStartLocation::Init);
	GameLoop::AddInitFunction(&InitFinishLine::Init);
	GameLoop::AddInitFunction(&InitGStamp::Init);
	GameLoop::AddInitFunction(&InitLift::Init);
	GameLoop::AddInitFunction(&InitMeshModel::Init);
	GameLoop::AddInitFunction(&InitOrientedStatic::Init);
	GameLoop::AddInitFunction(&InitSBox::Init);
	GameLoop::AddInitFunction(&InitSCylinder::Init);
	GameLoop::AddInitFunction(&InitStaticLOD::Init);
	GameLoop::AddInitFunction(&InitStickMan::Init);
	GameLoop::AddInitFunction(&InitTreeClump::Init);
	GameLoop::AddInitFunction(&InitHelpScreen::Init);

	// Per-mountain hooks of the tree clumps: the clump grid made before the sections
	// load, the trees gathered after, and both cleared before the registry is.
	Game::AddInitFunction(&InitTreeClump::DataInit);
	Game::AddPostLoadFunction(&InitTreeClump::PostLoad);
	Game::AddClearFunction(&InitTreeClump::DataClear);

	// The developer keys for screenshots and wire frame, with every mountain.
	Game::AddInitFunction(&InitScreenshot::Init);
}
