/*
 * Makes OpenGL textures from bitmaps and refills them later. Init plans a size, halves the bitmap
 * until it meets the plan, uploads level 0 and then the levels built from it; ReplaceImage writes
 * new texels into that same storage. A texture remembers the context generation its name was made
 * in, because names mean nothing in another context. Both upload paths bind directly in GL, so
 * they finish by restoring the cached binding.
 */
#include "render/texture.h"

#include "core/config.h"
#include "core/console.h"
#include "image/bitmap.h"
#include "image/mipplan.h"
#include "image/psdread.h"
#include "image/raster.h"
#include "render/renderinternal.h"

#include <SDL_opengl.h>

#include <cstring>
#include <memory>

namespace Render {
namespace {

TextureModes Modes = {GL_CLAMP, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_MODULATE};

// Halves b in place with the box filter, through the scratch buffer.
void HalveBitmap(bitmap32* b)
{
	// The scratch buffer only grows, so repeated halvings reuse it. The bitmap is shrunk last
	// because the filter still needs the old size.
	std::vector<uint32_t>& scratch = TextureScratch().a;
	const int width = Geometry::HalfSize(b->width), height = Geometry::HalfSize(b->height);
	if (scratch.size() < size_t(width) * height) scratch.resize(size_t(width) * height);
	Geometry::HalfScaleFilterBox(b->width, b->height, b->data, scratch.data());
	std::memcpy(b->data, scratch.data(), size_t(width) * height * sizeof(uint32_t));
	b->ShrinkTo(width, height);
}

} // namespace

const TextureModes& GetTextureModes() { return Modes; }
void SetTextureModes(const TextureModes& modes) { Modes = modes; }

OGLTexture::~OGLTexture()
{
	StateCache().Forget(this, GLBackend());
	// After the context closed, Name may belong to a texture of the next one.
	if (Name && Generation == ContextGeneration()) glDeleteTextures(1, &Name);
}

void OGLTexture::Init(bitmap32* b, bool alpha, bool mipmap, bool wrap, bool fadeMipAlpha, const char* name)
{
	// Set before the checks, since their messages quote it.
	TextureName = name ? name : "";
	if (!b || b->width < 1 || b->height < 1) {
		throw NewTextureError(
			Error::Format("OGLTexture::Init(): bitmap '%s' has no pixels", TextureName.c_str()).GetMessage());
	}
	if (ContextGeneration() == 0) throw NewTextureError("OGLTexture::Init(): no GL context is open");
	// Decided here once: ReplaceImage follows this flag, not the current setting.
	MIPMapped = mipmap && Config::GetBool("MIPMapping");
	const MipPlan plan = PlanTexture(b->width, b->height, MIPMapped, fadeMipAlpha);
	// Each pass halves the caller's own bitmap. The upload below reads Width x Height texels from
	// it, so it must match the plan by then.
	for (int i = 0; i < plan.shrinkCount; i++) {
		Console::Printf("OGLTexture::Init(): shrinking bitmap '%s' from (%d x %d)\n", TextureName.c_str(), b->width,
			b->height);
		HalveBitmap(b);
	}
	Width = plan.width;
	Height = plan.height;
	TexelCount = plan.texelCount;

	// A second Init in the same context reuses the name. A name from a closed context is dropped
	// without deletion, as it went with that context.
	if (!Name || Generation != ContextGeneration()) glGenTextures(1, &Name);
	Generation = ContextGeneration();
	glBindTexture(GL_TEXTURE_2D, Name);
	const GLint wrapMode = wrap ? GL_REPEAT : GLint(Modes.clampMode);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(Modes.magFilter));
	// Without MIP levels a MIP filter would leave the texture incomplete, hence the plain filter.
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MIPMapped ? GLint(Modes.minFilterMIPMap) : GL_NEAREST);
	glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLint(Modes.textureEnvMode));

	const GLint format = alpha ? GL_RGBA4 : GL_RGB;
	glTexImage2D(GL_TEXTURE_2D, 0, format, Width, Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, b->data);
	if (MIPMapped) {
		// Every level gets the internal format of level 0; GL treats a texture with mixed formats
		// as incomplete.
		BuildMipLevels(*b, plan.levels, TextureScratch(), [format](const MipLevel& level, const uint32_t* texels) {
			glTexImage2D(GL_TEXTURE_2D, level.level, format, level.width, level.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
				texels);
		});
	}
	// The upload bound this texture behind the render-state cache's back.
	RestoreTextureBinding();
}

void OGLTexture::ReplaceImage(bitmap32* b)
{
	// Rows are read back to back, so the width must match exactly. Surplus rows at the end are
	// allowed and stay unread.
	if (!b || b->width != Width || b->height < Height) {
		throw RenderError(Error::Format("OGLTexture::ReplaceImage(): bitmap of %d x %d for texture '%s' of %d x %d",
			b ? b->width : 0, b ? b->height : 0, TextureName.c_str(), Width, Height).GetMessage());
	}
	if (Generation != ContextGeneration()) {
		throw RenderError(Error::Format("OGLTexture::ReplaceImage(): texture '%s' belongs to a closed GL context",
			TextureName.c_str()).GetMessage());
	}
	glBindTexture(GL_TEXTURE_2D, Name);
	glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, b->data);
	if (MIPMapped) {
		BuildMipLevels(*b, PlanMipLevels(Width, Height, 0, false), TextureScratch(),
			[](const MipLevel& level, const uint32_t* texels) {
				glTexSubImage2D(GL_TEXTURE_2D, level.level, 0, 0, level.width, level.height, GL_RGBA,
					GL_UNSIGNED_BYTE, texels);
			});
	}
	RestoreTextureBinding();
}

Texture* NewTexture(const char* filename, bool alpha, bool mipmap, bool wrap, bool fadeMipAlpha)
{
	std::unique_ptr<bitmap32> b(PSDRead::ReadImageData32(filename, nullptr, nullptr));
	if (!b) {
		throw NewTextureError(Error::Format("Can't load bitmap named '%s'.", filename ? filename : "").GetMessage());
	}
	// Held by unique_ptr so that a throwing Init frees the half-made texture. On success the
	// caller owns it and ends it with DeleteTexture.
	auto texture = std::make_unique<OGLTexture>();
	texture->Init(b.get(), alpha, mipmap, wrap, fadeMipAlpha, filename);
	return texture.release();
}

Texture* NewTextureFromBitmap(bitmap32* b, bool alpha, bool mipmap, bool wrap, bool fadeMipAlpha)
{
	auto texture = std::make_unique<OGLTexture>();
	texture->Init(b, alpha, mipmap, wrap, fadeMipAlpha, "");
	return texture.release();
}

void DeleteTexture(Texture* t)
{
	// Null is fine here, and the virtual destructor releases the GL name.
	delete t;
}

} // namespace Render
