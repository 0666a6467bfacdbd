#pragma once

// The GL library binding and the extensions the renderer can use when present.
namespace OGL {

// Binds the GL library; the system GL is linked, so this always succeeds.
bool Bind(const char* library);
// Reads the extension flags below; runs after a context is current.
void BindExtensions();
// Forgets the cached extension string (a new context may list others).
void ResetExtensions();

// Whether name is listed as a whole word in the current context's extension string.
bool CheckExtension(const char* name);
// The same search in a given space-separated list: false for an empty name or one
// holding a space; an occurrence that is only part of another word does not count.
bool ExtensionListed(const char* list, const char* name);

bool GetLODBiasEnabled();   // "GL_SGIS_texture_lod"
bool GetEdgeClampEnabled(); // "GL_SGIS_texture_edge_clamp" or "GL_EXT_texture_edge_clamp"
bool GetCVAEnabled();       // compiled vertex arrays: never used here

// Looks an entry point up; false when the driver lacks it.
bool LoadExtension(void** out, const char* name);
// Asks for a swap interval where the platform allows it; reports success either way.
bool SwapIntervalEXT(int interval);

} // namespace OGL
