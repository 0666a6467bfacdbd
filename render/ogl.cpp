/*
 * Reports which GL extensions are present and forwards entry point and swap interval requests to
 * SDL. The extension string is fetched on the first query and cached; BindExtensions derives the
 * flags from it. For a new context, ResetExtensions must come before BindExtensions, or the old
 * string answers.
 */
#include "render/ogl.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstring>
#include <string>

namespace OGL {
namespace {

bool ExtensionsFetched = false;
std::string Extensions;
bool LODBiasEnabled = false;
bool EdgeClampEnabled = false;
bool CVAEnabled = false;

} // namespace

bool Bind(const char*)
{
	return true;
}

void BindExtensions()
{
	LODBiasEnabled = CheckExtension("GL_SGIS_texture_lod");
	EdgeClampEnabled = CheckExtension("GL_SGIS_texture_edge_clamp") || CheckExtension("GL_EXT_texture_edge_clamp");
	CVAEnabled = false;
}

void ResetExtensions()
{
	ExtensionsFetched = false;
	Extensions.clear();
	LODBiasEnabled = EdgeClampEnabled = CVAEnabled = false;
}

bool ExtensionListed(const char* list, const char* name)
{
	// A name with a space could match across two neighbouring entries, so it is refused.
	if (!list || !name || !*name || std::strchr(name, ' ')) return false;
	const size_t length = std::strlen(name);
	// Searching for "GL_EXT_texture" in "GL_EXT_texture3D GL_EXT_texture", the first hit is
	// followed by '3' and fails; the search resumes one character on and accepts the second.
	for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
		const bool starts = at == list || at[-1] == ' ';
		const bool ends = at[length] == 0 || at[length] == ' ';
		if (starts && ends) return true;
	}
	return false;
}

bool CheckExtension(const char* name)
{
	if (!ExtensionsFetched) {
		const GLubyte* list = glGetString(GL_EXTENSIONS);
		// A null string is cached as empty, so queries answer false until ResetExtensions.
		Extensions = list ? reinterpret_cast<const char*>(list) : "";
		ExtensionsFetched = true;
	}
	return ExtensionListed(Extensions.c_str(), name);
}

bool GetLODBiasEnabled() { return LODBiasEnabled; }
bool GetEdgeClampEnabled() { return EdgeClampEnabled; }
bool GetCVAEnabled() { return CVAEnabled; }

bool LoadExtension(void** out, const char* name)
{
	void* entry = SDL_GL_GetProcAddress(name);
	if (out) *out = entry;
	return entry != nullptr;
}

bool SwapIntervalEXT(int interval)
{
	SDL_GL_SetSwapInterval(interval);
	return true;
}

} // namespace OGL
