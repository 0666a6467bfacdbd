/*
 * Turns a pending OpenGL error into text and, by the configured level, ignores it, prints it or
 * throws it as a RenderError.
 */
#include "render/glerror.h"

#include "core/config.h"
#include "core/console.h"
#include "render/render.h"

#include <SDL_opengl.h>

namespace Render {

std::string OGLErrorMessage(const char* where, unsigned code)
{
	std::string message = where ? where : "";
	switch (code) {
	case GL_INVALID_ENUM: return message + ": Invalid enum";
	case GL_INVALID_VALUE: return message + ": Invalid value";
	case GL_INVALID_OPERATION: return message + ": Invalid operation";
	case GL_STACK_OVERFLOW: return message + ": Stack overflow";
	case GL_STACK_UNDERFLOW: return message + ": Stack underflow";
	case GL_OUT_OF_MEMORY: return message + ": Out of memory";
	default: return message + ": unknown GL error " + std::to_string(code);
	}
}

void CheckOGLError(const char* where)
{
	// glGetError clears the flag it returns, so even at level 0 the error is consumed here and not
	// blamed on a later check.
	const GLenum code = glGetError();
	if (code == GL_NO_ERROR) return;
	// Looked up only once there is an error; values other than 0 and 1 throw.
	const int level = Config::GetInt("OGLCheckErrorLevel");
	if (level == 0) return;
	const std::string message = OGLErrorMessage(where, code);
	if (level == 1) {
		Console::Printf("%s", message.c_str());
		return;
	}
	throw RenderError(message.c_str());
}

} // namespace Render
