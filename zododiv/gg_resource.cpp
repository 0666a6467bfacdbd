/*
 * Keeps uploaded textures shared through reference counts in a list that the caller supplies.
 * GG_AcquireTexture first looks the built path up in the list and reads and uploads the image only
 * on a miss, so two users of one path share one texture. Each successful acquire adds a reference
 * to be given back with unRef; the last release takes the resource off the list and deletes it,
 * and its destructor deletes the texture through the renderer.
 */
#include "zododiv/gg_resource.h"

#include "zododiv/gg_log.h"
#include "zododiv/gg_path.h"
#include "zododiv/gg_psdread.h"
#include "zododiv/gg_renderer.h"

#include <algorithm>
#include <cstring>

GG_Resource::GG_Resource(GG_ResourceList* owner, int type) : Owner(owner), Type(type)
{
}

int GG_Resource::unRef()
{
	// Kept in a local because the object, RefCount included, is gone after delete this.
	int count = --RefCount;
	if (count <= 0) {
		if (Owner) Owner->erase(std::remove(Owner->begin(), Owner->end(), this), Owner->end());
		delete this;
	}
	return count;
}

int GG_Resource::setFileName(const char* name)
{
	// The >= leaves room for the terminator: at most 255 characters fit in the 256 bytes.
	if (!name || std::strlen(name) >= sizeof FileName) return -3;
	std::strcpy(FileName, name);
	return 0;
}

bool GG_Resource::cmpFileName(const char* name) const
{
	return name && std::strcmp(FileName, name) == 0;
}

GG_Res_GLTexture::GG_Res_GLTexture(GG_ResourceList* owner, unsigned int texture, GG_Renderer* renderer)
	: GG_Resource(owner, TYPE_GL_TEXTURE), Texture(texture), Renderer(renderer)
{
}

GG_Res_GLTexture::~GG_Res_GLTexture()
{
	if (Renderer && Texture) Renderer->deleteTexture(Texture);
}

int GG_AcquireTexture(GG_ResourceList* list, const char* fileName, GG_Res_GLTexture** texture)
{
	*texture = nullptr;
	char path[GG_FILE_NAME_SIZE];
	// A path too long for setFileName is refused here, so naming the new resource after the upload
	// cannot fail and leave an entry that no lookup would find.
	if (!GG_BuildPath(path, sizeof path, fileName) || std::strlen(path) >= static_cast<size_t>(GG_Resource::FILE_NAME_SIZE)) {
		GG_logf("error: Refused texture file name: %s", fileName ? fileName : "(null)");
		return -4;
	}
	for (GG_Resource* resource : *list) {
		if (resource->getType() == GG_Resource::TYPE_GL_TEXTURE && resource->cmpFileName(path)) {
			resource->addRef();
			*texture = static_cast<GG_Res_GLTexture*>(resource);
			return 0;
		}
	}
	std::string problem;
	std::unique_ptr<GG_PSDRead::bitmap32> image = GG_PSDRead::ReadImageData32(path, &problem);
	if (!image) {
		if (problem.empty()) GG_logf("error: Failed to read texture file: %s", path);
		else GG_logf("error: Failed to read texture file: %s (%s)", path, problem.c_str());
		return -4;
	}
	GG_Renderer* renderer = GG_GetRenderer();
	unsigned int name = renderer->createTexture(image->width, image->height, image->pixels.data());
	if (name == 0) {
		GG_logf("error: Failed to make a texture of: %s", path);
		return -4;
	}
	auto* resource = new GG_Res_GLTexture(list, name, renderer);
	resource->setFileName(path);
	resource->addRef();
	list->push_back(resource);
	*texture = resource;
	return 0;
}

void GG_DestroyResources(GG_ResourceList* list)
{
	// Detached first, so that no destruction edits the list being walked.
	std::vector<GG_Resource*> resources;
	resources.swap(*list);
	for (GG_Resource* resource : resources) {
		resource->detachOwner();
		delete resource;
	}
}
