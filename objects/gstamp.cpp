#include "objects/gstamp.h"

#include "core/error.h"
#include "image/bitmap.h"
#include "image/psdread.h"
#include "math/view.h"
#include "render/render.h"
#include "render/texture.h"

#include <cmath>
#include <memory>

namespace Stamp {

Sink& DefaultSink(); // GL drawing, gstampdraw.cpp

namespace {

Sink* CurrentSink = nullptr;

} // namespace

const float TEX_COORDS[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

vec3 Facing(const matrix& viewMatrix)
{
	// (X.z, Z.z) are the x and z of the viewing direction in the matrix's source frame.
	vec3 right(-viewMatrix.Z.z, 0, viewMatrix.X.z);
	right.normalize();
	return right;
}

StampQuad MakeQuad(const vec3& right, float width, float height)
{
	const vec3 left = right * (-0.5f * width);
	const vec3 up(0, height, 0);
	return {{left, -left, -left + up, left + up}};
}

void SetSink(Sink* sink)
{
	CurrentSink = sink;
}

Sink& GetSink()
{
	return CurrentSink ? *CurrentSink : DefaultSink();
}

Model::GModelRecord ModelRecord(const std::string& fileName)
{
	Model::GModelRecord record;
	record.Label = "stamp";
	record.FileName = fileName;
	return record;
}

} // namespace Stamp

namespace {

Render::Texture* MakeRenderTexture(bitmap32* image, bool alpha, bool mipmap, bool wrap, bool fadeMipAlpha)
{
	return Render::NewTextureFromBitmap(image, alpha, mipmap, wrap, fadeMipAlpha);
}

InitGStamp::TextureMaker MakeTexture = &MakeRenderTexture;

} // namespace

GStampImp::GStampImp(Render::Texture* texture, float width, float height)
	: Texture(texture), Height(height), Width(width)
{
	// From the base point to a top corner.
	Radius = std::sqrt(Width * Width * 0.25f + Height * Height);
}

GStampImp::~GStampImp()
{
	Render::DeleteTexture(Texture);
}

void GStampImp::Render(ViewState& state, int)
{
	// The facing comes from this object's own transform each time: a stamp shown by
	// objects with different headings must turn differently for each of them.
	const StampQuad quad = Stamp::MakeQuad(Stamp::Facing(state.ViewMatrix), Width, Height);
	Stamp::Sink& sink = Stamp::GetSink();
	sink.Begin(Texture, quad);
	sink.Draw(ZeroVector);
	sink.End();
	Model::AddToTriangleCount(2);
}

void InitGStamp::Init()
{
	Model::AddGModelLoader("psd", &LoadGStamp);
}

GModel* InitGStamp::LoadGStamp(const char* fileName)
{
	float width = 1, height = 1;
	std::unique_ptr<bitmap32> image(PSDRead::ReadImageData32(fileName, &width, &height));
	if (!image) throw Error::Format("Can't load image '%s'.", fileName);
	std::unique_ptr<Render::Texture> texture(MakeTexture(image.get(), true, true, false, false));
	image.reset();
	auto stamp = std::make_unique<GStampImp>(texture.get(), width, height);
	texture.release();
	return stamp.release();
}

void InitGStamp::SetTextureMaker(TextureMaker maker)
{
	MakeTexture = maker ? maker : &MakeRenderTexture;
}
