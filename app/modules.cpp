#include "app/modules.h"

#include "app/config.h"
#include "app/console.h"
#include "app/input.h"
#include "render/music.h"
#include "render/render.h"
#include "render/sound.h"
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

void OpenGame()
{
}

void CloseGame()
{
}

void LoadDefaultMountain()
{
}

void Update(const UpdateState& state)
{
	Music::Update(state);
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

void RenderScene(ViewState&)
{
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
