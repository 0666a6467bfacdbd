/*
 * Draws the surface cache's usage picture and the terrain heap's damage lines. Connect installs
 * the two drawing functions as callbacks in the terrain code, and Disconnect puts null in their
 * place.
 */
#include "app/diagdisplays.h"

#include "app/gameloop.h"
#include "render/imageoverlay.h"
#include "render/text.h"
#include "terrain/surface.h"
#include "terrain/surfacecache.h"
#include "terrain/terrainmeshrender.h"

namespace DiagDisplays {
namespace {

constexpr unsigned WHITE = 0xFFFFFFFF;
constexpr int HEAP_DAMAGE_X = 630, HEAP_DAMAGE_Y = 200;

// Damaged blocks already shown in this frame, so each takes its own line.
int DamageFrame = -1;
int DamageLines = 0;

} // namespace

void Connect()
{
	Surface::SetCacheUsageDisplay(&ShowCacheUsage);
	TerrainMesh::SetHeapDamageReporter(&ShowHeapDamage);
}

void Disconnect()
{
	Surface::SetCacheUsageDisplay(nullptr);
	TerrainMesh::SetHeapDamageReporter(nullptr);
}

void ShowCacheUsage(Render::Texture* texture)
{
	ImageOverlay::Draw(0, 352, Surface::CACHE_USAGE_WIDTH, Surface::CACHE_USAGE_HEIGHT, texture, 0, 0, WHITE, 1.0f);
}

void ShowHeapDamage(const char* text)
{
	// The frame number is what restarts the list: a call in a new frame goes back to the first
	// line, and later calls in that frame move down by one font height each, so the third block is
	// two heights below 200.
	const int frame = GameLoop::GetFrameNumber();
	if (frame != DamageFrame) {
		DamageFrame = frame;
		DamageLines = 0;
	}
	const int y = HEAP_DAMAGE_Y + DamageLines++ * Text::GetFontHeight(Text::FONT_FIXED);
	Text::DrawString(HEAP_DAMAGE_X, y, Text::FONT_FIXED, Text::ALIGN_RIGHT, text, WHITE);
}

} // namespace DiagDisplays
