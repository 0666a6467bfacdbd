// The overlay's window side: the virtual screen's matrices and fills in GL.
#include "render/overlay.h"

#include "render/glmatrix.h"
#include "render/render.h"

#include <SDL_opengl.h>

namespace Overlay {

namespace {

void Colour(unsigned argb)
{
	glColor4ub(static_cast<GLubyte>(argb >> 16), static_cast<GLubyte>(argb >> 8), static_cast<GLubyte>(argb),
		static_cast<GLubyte>(argb >> 24));
}

} // namespace

void WindowScreenBegin(float aspectX, float aspectY)
{
	Render::DisableZBuffer();
	Render::DisableAlphaTest();
	Render::DisableLightmapBlend();
	Render::CommitRenderState();
	glEnable(GL_BLEND);
	glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	GLMatrix::PushIdentities();
	// (0, 0) ... (640, 480), y down, in the GUI library's units: 240 virtual units to
	// one GUI unit, which its aspect factors then fit to the viewport (on a 4:3 view
	// the virtual screen fills it; a wider one shows it centred).
	glScalef(aspectX / (SCREEN_HEIGHT / 2), -aspectY / (SCREEN_HEIGHT / 2), 1);
	glTranslatef(-SCREEN_WIDTH / 2, -SCREEN_HEIGHT / 2, 0);
}

void WindowScreenEnd()
{
	glColor4f(1, 1, 1, 1);
	GLMatrix::PopBoth();
}

void WindowScreenRestoreBlend()
{
	glEnable(GL_BLEND);
	glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void WindowScreenFill(int x0, int y0, int x1, int y1, unsigned colour)
{
	Render::SetTexture(nullptr);
	Render::CommitRenderState();
	WindowScreenRestoreBlend();
	Colour(colour);
	glBegin(GL_QUADS);
	glVertex2i(x0, y0);
	glVertex2i(x1, y0);
	glVertex2i(x1, y1);
	glVertex2i(x0, y1);
	glEnd();
	glColor4f(1, 1, 1, 1);
}

} // namespace Overlay
