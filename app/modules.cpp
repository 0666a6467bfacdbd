/*
 * Forwards the game loop's calls to the modules in fixed sequences and keeps no state of its own.
 * Devices open before game modules, and each closing list runs backwards. In between, Update
 * advances one step, and the renderers hand one ViewState on from terrain detail through backdrop,
 * scene and effects to the UI. Hooks given to the game module let it call the UI and the overlay,
 * and they are installed before either side opens.
 */
#include "app/modules.h"

#include "app/diagdisplays.h"
#include "app/gameloop.h"
#include "app/guimovies.h"
#include "app/input.h"
#include "app/mountainloadhost.h"
#include "app/liftview.h"
#include "app/startonrun.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "boarder/boarders.h"
#include "core/config.h"
#include "core/console.h"
#include "game/game.h"
#include "game/gameloadscreen.h"
#include "game/recording.h"
#include "math/view.h"
#include "math/viewsetup.h"
#include "objects/model.h"
#include "render/imageoverlay.h"
#include "render/overlay.h"
#include "render/particle.h"
#include "render/render.h"
#include "render/text.h"
#include "render/weather.h"
#include "terrain/polygonregion.h"
#include "terrain/surface.h"
#include "terrain/surfaceshader.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmeshrender.h"
#include "terrain/terrainmodel.h"
#include "ui/ui.h"

namespace Modules {

void OpenDevices()
{
	Console::Open();
	Render::Open3D();
	Sound::Open();
	Music::Open();
	Input::Open();
}

void CloseDevices()
{
	Input::Close();
	Music::Close();
	Sound::Close();
	Render::Close3D();
	Console::Close();
}

namespace {

// The hooks carry UI modes as plain ints, and SetCurrentUIMode casts them back unchecked. That
// works only while both enumerations give these modes equal values, so renumbering one side stops
// the build here.
static_assert(Game::MODE_PLAYING == UI::PLAYING && Game::MODE_SHOWFINISH == UI::SHOWFINISH);
static_assert(Game::MODE_SHOWREWIND == UI::SHOWREWIND && Game::MODE_PLAYBACK == UI::PLAYBACK);

int CurrentUIMode()
{
	return UI::GetMode();
}

void SetCurrentUIMode(int mode, int ticks)
{
	UI::SetMode(static_cast<UI::Mode>(mode), ticks);
}

// The game module's calls into the UI and the overlay.
void ConnectGameToUI()
{
	// Starts from the hooks already installed and changes five of them, so any others keep their
	// values.
	Game::ModuleHooks hooks = Game::GetModuleHooks();
	hooks.MountainInitUI = &UI::MountainInit;
	hooks.MountainClearUI = &UI::MountainClear;
	hooks.ClearOverlays = &Overlay::Clear;
	hooks.GetUIMode = &CurrentUIMode;
	hooks.SetUIMode = &SetCurrentUIMode;
	Game::SetModuleHooks(hooks);
}

} // namespace

// In the game loop's order: UI, models, game, overlays, text, terrain model and
// mesh, regions, surface cache, particles, weather, recording.
void OpenGame()
{
	ConnectGameToUI();
	UI::Open();
	Model::Open();
	// The host is set before Game::Open, and CloseGame takes it away only after Game::Close, so it
	// is in place for as long as the game module is open.
	Game::SetLoadHost(&MountainLoadHost::Get());
	Game::Open();
	Overlay::Open();
	ImageOverlay::Open();
	Text::Open();
	DiagDisplays::Connect();
	TerrainModel::Open();
	TerrainMesh::Open();
	PolygonRegion::Open();
	Surface::Open();
	Particle::Open();
	Weather::Open();
	Recording::Open(&GameLoop::GetCurrentTicks);
}

// Mirrors OpenGame, with two extra steps that have no opening call there: the boarder shadows, and
// the mesh's render side, which goes before the mesh itself.
void CloseGame()
{
	Recording::Close();
	Boarder::CloseShadows();
	Weather::Close();
	Particle::Close();
	Surface::Close();
	PolygonRegion::Close();
	TerrainMesh::CloseRender();
	TerrainMesh::Close();
	TerrainModel::Close();
	DiagDisplays::Disconnect();
	Text::Close();
	ImageOverlay::Close();
	Overlay::Close();
	Game::Close();
	Game::SetLoadHost(nullptr);
	Model::Close();
	UI::Close();
}

void LoadDefaultMountain()
{
	// Begin looks up the rider and the run count of the loaded mountain, so it has to follow the
	// load.
	Game::LoadMountain(Config::Get("DefaultMountain"));
	StartOnRun::Begin();
}

void Update(const UpdateState& state)
{
	// A frame starts before any module writes its chunks into it.
	if (Recording::GetMode() == Recording::Mode::RECORD) Recording::InsertTimestamp(state.Ticks);
	// StartOnRun runs after Game and Model so that its view is placed from where the rider stands
	// after this step, not a step behind.
	Music::Update(state);
	UI::Update(state);
	Game::Update(state);
	Model::Update(state);
	StartOnRun::Update(state);
	LiftView::Update(state);
	Particle::Update(state);
	Weather::Update(state);
	Surface::Update(state);
	Overlay::Update(state);
}

void UpdateTerrainDetail(ViewState& view)
{
	TerrainMesh::Update(view);
}

float GetFadeDistance()
{
	return Weather::GetFadeDistance();
}

void GetFadeColor(float rgba[4])
{
	const auto& c = Weather::GetFadeColor();
	for (int i = 0; i < 4; i++) rgba[i] = c.rgba[i];
}

void RenderBackdrop(ViewState& view)
{
	Weather::RenderBackdrop(view);
}

void RenderScene(ViewState& view)
{
	TerrainMesh::Render(view);
	Model::Render(view);
}

void RenderBoarderShadow(ViewState& view)
{
	Boarder::RenderShadow(view);
}

void RenderEffects(ViewState& view, bool firstView)
{
	// The frame's triangle count holds every object drawn, effects included.
	Model::AddToTriangleCount(Particle::Render(view));
	Model::AddToTriangleCount(Weather::RenderOverlay(view, firstView));
}

void RenderUI(ViewState& view, int playerIndex)
{
	UI::Render(view, playerIndex);
	UI::RenderMusicCaption();
}

void RenderDiagnostics(ViewState& view)
{
	GameLoop::RenderDiagnostics(view);
}

ViewPose GetViewPose(const MOriented* viewer)
{
	// Worked out even when there is a viewer, because SanitizePose takes its replacement parts
	// from it.
	const ViewPose fallback = GetDefaultViewPose();
	if (!viewer) return fallback;
	ViewPose pose = ViewPose::FromMatrix(viewer->Orientation);
	pose.Location = viewer->GetLocation();
	ViewSetup::SanitizePose(&pose, fallback);
	return pose;
}

ViewPose GetDefaultViewPose()
{
	// The flight tool's overview: high enough to see over the nearest ridge, where the
	// origin itself would lie inside the mountain.
	constexpr float ALTITUDE = 120, HEADING = 90, PITCH = -10;
	// The altitude counts from the ground at the origin: terrain 1500 m high there puts the eye at
	// 1620.
	return ViewPose::FromAngles(vec3(0, TerrainMesh::GetHeight(0, 0) + ALTITUDE, 0), HEADING, PITCH);
}

} // namespace Modules
