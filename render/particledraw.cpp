/*
 * Brackets sprite drawing with GL calls made past the render-state cache, so each BeginSprites
 * needs an EndSprites to bring GL back in line with the cache's record.
 */
#include "render/particledraw.h"

#include "render/render.h"
#include "render/renderstate.h"

#include <SDL_opengl.h>

namespace ParticleDraw {

void BeginSprites()
{
	glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	glEnable(GL_BLEND);
	glDepthMask(GL_FALSE);
}

void EndSprites()
{
	glDepthMask(GL_TRUE);
	// GL_BLEND belongs to the cached lightmap-blend state.
	if (Render::GetShadowState().lightmapBlend) {
		glBlendFunc(GL_ONE, GL_ONE);
	} else {
		glDisable(GL_BLEND);
	}
	// glInterleavedArrays in DrawQuads enables client arrays and leaves them on.
	glDisableClientState(GL_VERTEX_ARRAY);
	glDisableClientState(GL_TEXTURE_COORD_ARRAY);
	glDisableClientState(GL_COLOR_ARRAY);
	glColor4f(1, 1, 1, 1);
}

void DrawQuads(unsigned format, const void* vertices, int quadCount)
{
	if (quadCount < 1) return;
	glInterleavedArrays(GLenum(format), 0, vertices);
	glDrawArrays(GL_QUADS, 0, quadCount * 4);
}

} // namespace ParticleDraw
