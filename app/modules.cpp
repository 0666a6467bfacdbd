#include "app/modules.h"

#include "app/config.h"
#include "app/console.h"
#include "app/input.h"
#include "objects/model.h"
#include "render/music.h"
#include "render/render.h"
#include "render/sound.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmodel.h"
#include "terrain/view.h"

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

// In the game loop's order: UI, models, game, overlays, text, terrain model and
// mesh, regions, surface cache, particles, weather, recording.
void OpenGame()
{
	Model::Open();
	TerrainModel::Open();
	TerrainMesh::Open();
}

void CloseGame()
{
	TerrainMesh::Close();
	TerrainModel::Close();
	Model::Close();
}

void LoadDefaultMountain()
{
}

void Update(const UpdateState& state)
{
	Music::Update(state);
	Model::Update(state);
}

void UpdateTerrainDetail(ViewState&)
{
}

float GetFadeDistance()
{
	return Config::GetFloat("FogDistance");
}

unsigned GetFadeColor()
{
	return 0xFF000000;
}

void RenderBackdrop(ViewState&)
{
}

void RenderScene(ViewState& view)
{
	Model::Render(view);
}

void RenderBoarderShadow(ViewState&)
{
}

void RenderEffects(ViewState&, bool)
{
}

void RenderUI(ViewState& view, int)
{
	Music::Render(view);
	Console::Render();
}

void RenderDiagnostics(ViewState&)
{
}

bool GetViewerPose(const MOriented*, vec3*, vec3*, vec3*)
{
	return false;
}

} // namespace Modules
