#include "zododiv/gg_renderer.h"

#include <GL/gl.h>

namespace {

class GLRenderer : public GG_Renderer {
public:
	unsigned int createTexture(int width, int height, const uint32_t* pixels) override
	{
		GLuint name = 0;
		glGenTextures(1, &name);
		if (name == 0) return 0;
		glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
		glPixelStorei(GL_PACK_ALIGNMENT, 4);
		glBindTexture(GL_TEXTURE_2D, name);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
		glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
		glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA4, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
		return name;
	}

	void deleteTexture(unsigned int texture) override
	{
		GLuint name = texture;
		glDeleteTextures(1, &name);
	}

	void bindTexture(unsigned int texture) override { glBindTexture(GL_TEXTURE_2D, texture); }

	void beginText(float red, float green, float blue, float alpha) override
	{
		glColor4f(red, green, blue, alpha);
		glEnable(GL_TEXTURE_2D);
		glEnable(GL_BLEND);
		glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	}

	void endText() override
	{
		glDisable(GL_BLEND);
		glDisable(GL_TEXTURE_2D);
	}

	void beginPolygon() override { glBegin(GL_POLYGON); }

	void vertex(float u, float v, float x, float y) override
	{
		glTexCoord2f(u, v);
		glVertex2f(x, y);
	}

	void vertex(float x, float y) override { glVertex2f(x, y); }
	void endPolygon() override { glEnd(); }

	void pushScale(float x, float y) override
	{
		glPushMatrix();
		glScalef(x, y, 1.0f);
	}

	void popMatrix() override { glPopMatrix(); }

	void pushTransform(float x, float y, float degrees, float sx, float sy) override
	{
		glPushMatrix();
		glTranslatef(x, y, 0.0f);
		glRotatef(degrees, 0.0f, 0.0f, 1.0f);
		glScalef(sx, sy, 1.0f);
	}

	void popTransform() override { glPopMatrix(); }

	void beginFill(unsigned int texture) override
	{
		Textured = texture != 0;
		if (Textured) {
			glEnable(GL_TEXTURE_2D);
			glBindTexture(GL_TEXTURE_2D, texture);
		}
		glEnable(GL_BLEND);
		glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
		glBegin(GL_POLYGON);
	}

	void fillVertex(float x, float y, const GG_Colour& colour, float u, float v) override
	{
		glColor4f(colour.red, colour.green, colour.blue, colour.alpha);
		if (Textured) glTexCoord2f(u, v);
		glVertex2f(x, y);
	}

	void endFill() override
	{
		glEnd();
		glDisable(GL_BLEND);
		glDisable(GL_TEXTURE_2D);
	}

private:
	bool Textured = false;
};

GLRenderer DefaultRenderer;
GG_Renderer* CurrentRenderer = &DefaultRenderer;

} // namespace

GG_Renderer* GG_GetRenderer()
{
	return CurrentRenderer;
}

GG_Renderer* GG_SetRenderer(GG_Renderer* renderer)
{
	GG_Renderer* previous = CurrentRenderer;
	CurrentRenderer = renderer ? renderer : &DefaultRenderer;
	return previous;
}
