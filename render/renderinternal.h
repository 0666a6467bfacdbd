#pragma once

#include "image/mipplan.h"
#include "render/renderstate.h"

// Module state shared by the render layer's own files.
namespace Render {

RenderStateCache& StateCache();
// Sends render state to GL.
RenderStateBackend& GLBackend();
// Binds in GL the texture the shadow record says is bound (after texture code bound
// another one for its uploads).
void RestoreTextureBinding();
MipScratch& TextureScratch();
// Counts the contexts opened so far (0 while none is). Texture names belong to one
// context: a new one hands the same numbers out again.
unsigned ContextGeneration();
// The driver and mode indices read at opening (stored and reported only).
void SetCurrentDisplayChoice(int driver, int mode);

} // namespace Render
