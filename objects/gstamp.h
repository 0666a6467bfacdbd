#pragma once

#include "objects/model.h"

#include <string>

class bitmap32;

// A stamp: a picture standing upright on its object's location and turned about the
// vertical to face the viewer (trees and other flat scenery). Any model file whose
// name ends in "psd" becomes one.
class GStamp : public GModel {
public:
	// The standing picture's size in world units.
	virtual float GetHeight() const = 0;
	virtual float GetWidth() const = 0;
	virtual Render::Texture* GetTexture() const = 0;
};

class GStampImp : public GStamp {
public:
	// Takes ownership of the texture.
	GStampImp(Render::Texture* texture, float width, float height);
	~GStampImp() override;

	void Render(ViewState& state, int clipFlags) override;
	float GetHeight() const override { return Height; }
	float GetWidth() const override { return Width; }
	Render::Texture* GetTexture() const override { return Texture; }

	Render::Texture* const Texture;
	const float Height;
	const float Width;
};

// The billboard quad of a stamp, shared by single stamps and tree clumps: corners
// bottom left, bottom right, top right, top left as the viewer sees them, the bottom
// edge on the base point.
struct StampQuad {
	vec3 Corners[4];
};

namespace Stamp {

// Texture coordinates of the four corners; v = 1 is the picture's bottom row.
extern const float TEX_COORDS[4][2];

// The horizontal unit vector to the viewer's right, in the coordinates that the view
// matrix maps from; a view straight up or down gives (1, 0, 0).
vec3 Facing(const matrix& viewMatrix);
StampQuad MakeQuad(const vec3& right, float width, float height);

// Where stamps send their quads: GL by default; tests and benchmarks record them.
class Sink {
public:
	virtual ~Sink() = default;
	// Starts a batch of quads showing the picture, alpha-tested, in the current GL
	// transform.
	virtual void Begin(Render::Texture* picture, const StampQuad& quad) = 0;
	// One quad with its base point at offset from the batch's origin.
	virtual void Draw(const vec3& offset) = 0;
	virtual void End() = 0;
};
// Not owned; null restores GL drawing.
void SetSink(Sink* sink);
Sink& GetSink();

// The model record that names a stamp's picture.
Model::GModelRecord ModelRecord(const std::string& fileName);

} // namespace Stamp

struct InitGStamp {
	using TextureMaker = Render::Texture* (*)(bitmap32* image, bool alpha, bool mipmap, bool wrap,
		bool fadeMipAlpha);

	static void Init();
	// Reads the picture (Photoshop, through Utility::FileOpen) and its printed size;
	// throws Error "Can't load image '<name>'." when it cannot be read.
	static GModel* LoadGStamp(const char* fileName);
	// Replaces Render::NewTextureFromBitmap (headless tests); null restores it.
	static void SetTextureMaker(TextureMaker maker);
};
