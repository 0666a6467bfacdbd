#include "render/glmatrix.h"

#include "math/viewsetup.h"

#include <SDL_opengl.h>

namespace GLMatrix {

void OGLFrustum(float width, float height, float nearZ, float farZ)
{
	// width = 2 t n and height = 2 t n a give the same matrix as ProjectionMatrix.
	const float t = width / (2.0f * nearZ);
	const float a = height / width;
	float m[16];
	ViewSetup::ProjectionMatrix(t, a, nearZ, farZ, m);
	glMultMatrixf(m);
}

void OGLViewMatrix(const vec3& dir, const vec3& up, const vec3& loc)
{
	matrix m;
	m.Orient(up.cross(dir), up, loc);
	m.Invert();
	float gl[16];
	m.ToGLMatrix(gl);
	glMultMatrixf(gl);
}

void PushIdentities()
{
	glMatrixMode(GL_PROJECTION);
	glPushMatrix();
	glLoadIdentity();
	glMatrixMode(GL_MODELVIEW);
	glPushMatrix();
	glLoadIdentity();
}

void PopBoth()
{
	glMatrixMode(GL_PROJECTION);
	glPopMatrix();
	glMatrixMode(GL_MODELVIEW);
	glPopMatrix();
}

} // namespace GLMatrix
