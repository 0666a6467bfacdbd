#include "app/registration.h"

#include "app/gameloop.h"
#include "objects/gstamp.h"
#include "objects/mesh.h"
#include "objects/orientedstatic.h"
#include "objects/quadtree.h"
#include "objects/sbox.h"
#include "objects/scylinder.h"
#include "objects/staticlod.h"
#include "objects/tree.h"

void RegisterModuleInitFunctions()
{
	// The static-object store comes first: the loaders below place objects in it.
	GameLoop::AddInitFunction(&InitObjectQuadTree::Init);
	// Then in this order as the modules arrive: attract mode, boarder, camera, finish
	// line, game UI modes, stamps, lifts, mesh models, oriented statics, performance
	// test, box solids, cylinder solids, level-of-detail models, rider figure, tree
	// clumps, heli-drop, UI modes, option modes, playback, player screens.
	GameLoop::AddInitFunction(&InitGStamp::Init);
	GameLoop::AddInitFunction(&InitMeshModel::Init);
	GameLoop::AddInitFunction(&InitOrientedStatic::Init);
	GameLoop::AddInitFunction(&InitSBox::Init);
	GameLoop::AddInitFunction(&InitSCylinder::Init);
	GameLoop::AddInitFunction(&InitStaticLOD::Init);
	GameLoop::AddInitFunction(&InitTreeClump::Init);
}
