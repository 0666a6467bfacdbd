#pragma once

#include "render/render.h"

#include <string>

class bitmap32;

namespace Render {

class NewTextureError : public RenderError {
public:
	explicit NewTextureError(const char* message) : RenderError(message) {}
};

// A GL texture made from a bitmap32. Its height is a power of two; its width is the
// bitmap's (expected to be one). Texel count covers every uploaded level.
class Texture {
public:
	virtual ~Texture() = default;
	// New texels for level 0 (same size as the texture); the other levels follow.
	// Throws RenderError for a bitmap of another size or a texture of a closed context.
	virtual void ReplaceImage(bitmap32* b) = 0;

	int GetWidth() const { return Width; }
	int GetHeight() const { return Height; }
	long long GetTexelCount() const { return TexelCount; }

protected:
	int Width = 0;
	int Height = 0;
	long long TexelCount = 0;
};

class OGLTexture : public Texture {
public:
	OGLTexture() = default;
	~OGLTexture() override;
	OGLTexture(const OGLTexture&) = delete;
	OGLTexture& operator=(const OGLTexture&) = delete;

	// Shrinks b in place when it is too large (a console line each time), then uploads
	// it with its MIP levels. alpha: keep an alpha channel (GL_RGBA4, else GL_RGB);
	// mipmap: build levels when "MIPMapping" is also on; wrap: repeat, else clamp;
	// fadeMipAlpha: fade generated levels towards transparent black.
	void Init(bitmap32* b, bool alpha, bool mipmap, bool wrap, bool fadeMipAlpha, const char* name);
	void ReplaceImage(bitmap32* b) override;

	unsigned GetName() const { return Name; }
	bool IsMIPMapped() const { return MIPMapped; }

private:
	unsigned Name = 0;
	unsigned Generation = 0; // of the context that made Name
	bool MIPMapped = false;
	std::string TextureName;
};

// Reads a Photoshop file into a texture; throws NewTextureError when it cannot.
Texture* NewTexture(const char* filename, bool alpha, bool mipmap, bool wrap, bool fadeMipAlpha);
// A texture from a bitmap the caller keeps (and that may be shrunk in place).
Texture* NewTextureFromBitmap(bitmap32* b, bool alpha, bool mipmap, bool wrap, bool fadeMipAlpha);
void DeleteTexture(Texture* t);

// The filters and modes every new texture gets (GL enums).
struct TextureModes {
	unsigned clampMode;       // wrap mode of textures that do not repeat
	unsigned magFilter;
	unsigned minFilterMIPMap; // minification of MIP-mapped textures
	unsigned textureEnvMode;
};
const TextureModes& GetTextureModes();
void SetTextureModes(const TextureModes& modes);

} // namespace Render
