#pragma once

// Resources shared by every font and movie of one ZodoDIV object: a texture file is
// uploaded once and reference counted by its users.

#include <vector>

class GG_Renderer;
class GG_Resource;

typedef std::vector<GG_Resource*> GG_ResourceList;

class GG_Resource {
public:
	static constexpr int TYPE_GL_TEXTURE = 1;
	static constexpr int FILE_NAME_SIZE = 256;

	GG_Resource(GG_ResourceList* owner, int type);
	virtual ~GG_Resource() = default;
	GG_Resource(const GG_Resource&) = delete;
	GG_Resource& operator=(const GG_Resource&) = delete;

	int addRef() { return ++RefCount; }
	// The last release removes the resource from its owner list and destroys it.
	int unRef();
	int getRefCount() const { return RefCount; }
	int getType() const { return Type; }

	const char* getFileName() const { return FileName; }
	// -3 (name unchanged) when it does not fit.
	int setFileName(const char* name);
	bool cmpFileName(const char* name) const;
	// Destruction by the owner list itself.
	void detachOwner() { Owner = nullptr; }

private:
	GG_ResourceList* Owner;
	int RefCount = 0;
	int Type;
	char FileName[FILE_NAME_SIZE] = "";
};

class GG_Res_GLTexture : public GG_Resource {
public:
	// The texture is deleted through renderer (when not null) on destruction.
	GG_Res_GLTexture(GG_ResourceList* owner, unsigned int texture, GG_Renderer* renderer);
	~GG_Res_GLTexture() override;

	unsigned int getTexture() const { return Texture; }

private:
	unsigned int Texture;
	GG_Renderer* Renderer;
};

// Finds the texture of current path + fileName in the list (one more reference) or
// reads the image and uploads it as a new resource with one reference. Returns 0 and
// the resource, or -4 when the name is unsafe or the image cannot be read or uploaded.
int GG_AcquireTexture(GG_ResourceList* list, const char* fileName, GG_Res_GLTexture** texture);

// Destroys every resource of the list, whatever its count (the owner goes away).
void GG_DestroyResources(GG_ResourceList* list);
