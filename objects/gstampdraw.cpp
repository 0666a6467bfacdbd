// The GL side of stamps: one set of client arrays per batch, and per quad only a
// relative translation and a four-vertex fan.
#include "objects/gstamp.h"

#include "render/render.h"

#include <GL/gl.h>

static_assert(sizeof(StampQuad) == 12 * sizeof(float), "the vertex array points straight at the corners");

namespace Stamp {

namespace {

class GLSink : public Sink {
public:
	void Begin(Render::Texture* picture, const StampQuad& quad) override
	{
		Quad = quad;
		Previous = ZeroVector;
		Render::SetTexture(picture);
		Render::EnableAlphaTest();
		Render::CommitRenderState();
		glColor3f(1, 1, 1);
		glEnableClientState(GL_VERTEX_ARRAY);
		glEnableClientState(GL_TEXTURE_COORD_ARRAY);
		glVertexPointer(3, GL_FLOAT, 0, Quad.Corners);
		glTexCoordPointer(2, GL_FLOAT, 0, TEX_COORDS);
		glPushMatrix();
	}

	void Draw(const vec3& offset) override
	{
		const vec3 step = offset - Previous;
		glTranslatef(step.x, step.y, step.z);
		glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
		Previous = offset;
	}

	void End() override
	{
		glPopMatrix();
		glDisableClientState(GL_VERTEX_ARRAY);
		glDisableClientState(GL_TEXTURE_COORD_ARRAY);
		Render::DisableAlphaTest();
	}

private:
	StampQuad Quad;
	vec3 Previous;
};

} // namespace

Sink& DefaultSink()
{
	static GLSink sink;
	return sink;
}

} // namespace Stamp
