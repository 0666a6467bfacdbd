/*
 * Holds the game's models, model textures and objects, and runs loading, updating, drawing and
 * contact queries over them. Loaders are registered first; the section readers then look them up
 * by file extension or type id. Models and solids are read before objects because object records
 * refer to them by list index. Static objects go to the installed store, dynamic ones into a
 * linked list per local player. Update walks only the dynamic lists, Render draws both kinds, and
 * Clear destroys users before what they point to.
 */
#include "objects/model.h"

#include "core/binaryreader.h"
#include "core/error.h"
#include "core/multiplayer.h"
#include "core/utility.h"
#include "math/clip.h"
#include "math/view.h"
#include "render/texture.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace Model {

StaticObjectStore& DefaultStaticObjectStore();

namespace {

constexpr uint64_t MAX_MODELS = 1 << 20;
constexpr uint64_t MAX_OBJECTS = 1 << 24;
// The smallest records: a GModel record is three line ends, a solid two line ends
// and its type byte, an object its type id.
constexpr size_t MIN_GMODEL_RECORD = 3;
constexpr size_t MIN_SMODEL_RECORD = 3;
constexpr size_t MIN_OBJECT_RECORD = 4;

struct GModelLoaderEntry {
	std::string Extension;
	GModelLoader Function;
};

struct SModelLoaderEntry {
	int TypeId;
	SModelLoader Function;
};

struct TextureEntry {
	Render::Texture* Texture;
	std::string Name;
};

ObjectLoader Loader[OBJECT_TYPE_COUNT] = {};
// Newest registration last; lookups search from the back.
std::vector<GModelLoaderEntry> GModelLoaders;
std::vector<SModelLoaderEntry> SModelLoaders;
// Owns its models. Once a section is loaded, entry 0 is null, so index 0 in a file means no model
// and the first record has index 1. SModelList follows the same rule.
std::vector<GModel*> GModelList;
std::vector<SModel*> SModelList;
// Owns the textures, each under its lower-cased name; TexelCount is the sum over these entries.
std::vector<TextureEntry> Textures;
long long TexelCount = 0;
int TriangleCount = 0;
// Makes the first Render reset the count even when its frame number is 0, the starting value of
// LastFrameNumber.
bool FrameSeen = false;
int LastFrameNumber = 0;
// Heads of doubly linked lists, one per local player; the lists own their objects.
MObject* DynamicObjects[MultiPlayer::MAX_LOCAL_PLAYERS] = {};
StaticObjectStore* Store = nullptr;
void (*LoadingTick)() = nullptr;

// Fits Render::NewTexture, which takes a fifth argument, to the TextureLoader signature.
Render::Texture* LoadRenderTexture(const char* fileName, bool alpha, bool mipmap, bool wrap)
{
	return Render::NewTexture(fileName, alpha, mipmap, wrap, false);
}

TextureLoader LoadTexture = &LoadRenderTexture;

void Tick()
{
	if (LoadingTick) LoadingTick();
}

std::string Lower(std::string text)
{
	// tolower is undefined for negative values, which a plain char above 127 can have; hence the
	// cast to unsigned char.
	for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
	return text;
}

// Also copes with the null entries in a list, as deleting null does nothing.
template <class T>
void DestroyModels(std::vector<T*>& list)
{
	for (T* model : list) delete model;
	list.clear();
}

void DestroyList(MObject*& head)
{
	while (head) {
		// Next has to be read before the object that holds it is deleted.
		MObject* next = head->Next;
		delete head;
		head = next;
	}
}

int PlayerCount()
{
	// Clamped so that the loops over players stay inside DynamicObjects.
	return std::clamp(MultiPlayer::NumberOfLocalPlayers(), 0, MultiPlayer::MAX_LOCAL_PLAYERS);
}

} // namespace

void SetStaticObjectStore(StaticObjectStore* store)
{
	Store = store;
}

StaticObjectStore& GetStaticObjectStore()
{
	return Store ? *Store : DefaultStaticObjectStore();
}

void SetLoadingTickCallback(void (*tick)())
{
	LoadingTick = tick;
}

void Open()
{
	// Empties only the object loaders. AddObjectLoader refuses a type id that is already taken, so
	// this lets the same ids be registered again; calling it after registration would lose them.
	std::fill(std::begin(Loader), std::end(Loader), nullptr);
}

void Close()
{
	Clear();
}

void Clear()
{
	// The order matters: objects point to their models through Visual and Solid, and models such
	// as MeshModel point to registry textures, so each goes before what it refers to.
	GetStaticObjectStore().Clear();
	for (MObject*& head : DynamicObjects) DestroyList(head);
	DestroyModels(GModelList);
	DestroyModels(SModelList);
	for (TextureEntry& entry : Textures) {
		TexelCount -= entry.Texture->GetTexelCount();
		Render::DeleteTexture(entry.Texture);
	}
	Textures.clear();
}

void AddObjectLoader(int typeId, ObjectLoader loader)
{
	if (typeId < 0 || typeId >= OBJECT_TYPE_COUNT) {
		throw Error::Format("Model::AddObjectLoader(): type id %d is illegal.", typeId);
	}
	if (Loader[typeId]) {
		throw Error::Format("Model::AddObjectLoader(): type id %d already has a loader defined.", typeId);
	}
	Loader[typeId] = loader;
}

void AddGModelLoader(const char* extension, GModelLoader loader)
{
	// An extension has at most one entry; registering it again swaps the function in place.
	for (GModelLoaderEntry& entry : GModelLoaders) {
		if (entry.Extension == extension) {
			entry.Function = loader;
			return;
		}
	}
	GModelLoaders.push_back({extension, loader});
}

void AddSModelLoader(int typeId, SModelLoader loader)
{
	// A repeated type id is simply appended. LoadSModels searches from the back, so the newest
	// loader wins.
	SModelLoaders.push_back({typeId, loader});
}

GModel* LoadGModel(const char* fileName)
{
	// Checked before the name reaches a loader, which may open it as a file.
	CheckPlainName(fileName, "Model file name");
	const char* extension = Utility::GetExtension(fileName);
	for (auto entry = GModelLoaders.rbegin(); entry != GModelLoaders.rend(); ++entry) {
		if (entry->Extension == extension) return entry->Function(fileName);
	}
	throw Error::Format("No loader for GModel of type '%s'.", extension);
}

std::vector<GModelRecord> ReadGModelSection(BinaryReader& reader)
{
	const int32_t declared = reader.I32();
	std::vector<GModelRecord> records(reader.Count(declared, MAX_MODELS, MIN_GMODEL_RECORD, "model count"));
	for (GModelRecord& record : records) record.Read(reader);
	return records;
}

void LoadGModels(BinaryReader& reader)
{
	// All records are parsed before the old models are destroyed, so a malformed section throws
	// with the current list intact.
	const std::vector<GModelRecord> records = ReadGModelSection(reader);
	DestroyModels(GModelList);
	// One more entry than records: three records give a list of four, with record 0 at index 1. If
	// a later load throws, the entries not yet reached stay null.
	GModelList.assign(records.size() + 1, nullptr);
	for (size_t i = 0; i < records.size(); i++) GModelList[i + 1] = LoadGModel(Lower(records[i].FileName).c_str());
}

void LoadSModels(BinaryReader& reader)
{
	const int32_t declared = reader.I32();
	const uint32_t count = reader.Count(declared, MAX_MODELS, MIN_SMODEL_RECORD, "solid count");
	// Unlike in LoadGModels, only the count has been checked when the old solids go; a bad record
	// further on leaves a partly filled list.
	DestroyModels(SModelList);
	SModelList.assign(count + 1, nullptr);
	for (uint32_t i = 1; i <= count; i++) {
		Tick();
		SModelHeader header;
		header.Read(reader);
		SModelLoader loader = nullptr;
		for (auto entry = SModelLoaders.rbegin(); entry != SModelLoaders.rend() && !loader; ++entry) {
			if (entry->TypeId == header.Type) loader = entry->Function;
		}
		if (!loader) throw Error::Format("No loader for SModel of type %d.", header.Type);
		// The loader has to consume exactly its own record, since the next header is read from
		// where it stops.
		SModelList[i] = loader(reader);
	}
}

void LoadObjects(BinaryReader& reader)
{
	const int32_t declared = reader.I32();
	const uint32_t count = reader.Count(declared, MAX_OBJECTS, MIN_OBJECT_RECORD, "object count");
	for (uint32_t i = 0; i < count; i++) {
		Tick();
		const int32_t typeId = reader.I32();
		// The cast turns negative ids into large ones, so one comparison covers both ends: -1
		// becomes 4294967295.
		if (static_cast<uint32_t>(typeId) >= OBJECT_TYPE_COUNT) {
			throw Error::Format("Model::Load(): Can't load illegal type id %d.", typeId);
		}
		if (!Loader[typeId]) throw Error::Format("Model::Load(): type id %d lacks a loader function.", typeId);
		// Nothing is returned, so placing the object, for instance through AddStaticObject, is up
		// to the loader. It also has to stop exactly at the end of its record, where the next type
		// id begins.
		Loader[typeId](reader);
	}
}

GModel* GetGModel(int index)
{
	return index >= 0 && index < GetGModelCount() ? GModelList[index] : nullptr;
}

SModel* GetSModel(int index)
{
	return index >= 0 && index < GetSModelCount() ? SModelList[index] : nullptr;
}

int GetGModelCount()
{
	return static_cast<int>(GModelList.size());
}

int GetSModelCount()
{
	return static_cast<int>(SModelList.size());
}

Render::Texture* GetTexture(const char* name, bool alpha, bool mipmap, bool wrap)
{
	// Names are cut to 999 characters and lower-cased before the search, so "Snow.bmp" and
	// "snow.bmp" share one texture. The plain-name check is needed only on a miss, because
	// registered names have already passed it.
	std::string key(name, std::min(std::strlen(name), TEXTURE_NAME_MAX));
	key = Lower(key);
	for (const TextureEntry& entry : Textures) {
		if (entry.Name == key) return entry.Texture;
	}
	CheckPlainName(key.c_str(), "Texture name");
	std::unique_ptr<Render::Texture> texture(LoadTexture(key.c_str(), alpha, mipmap, wrap));
	if (!texture) throw Error::Format("Can't load bitmap named '%s'.", key.c_str());
	Textures.push_back({texture.get(), key});
	TexelCount += texture->GetTexelCount();
	return texture.release();
}

void SetTextureLoader(TextureLoader loader)
{
	LoadTexture = loader ? loader : &LoadRenderTexture;
}

long long GetTexelCount()
{
	return TexelCount;
}

void AddToTriangleCount(int triangles)
{
	TriangleCount += triangles;
}

int GetRenderedTriangleCount()
{
	return TriangleCount;
}

void ResetTriangleCount()
{
	TriangleCount = 0;
}

void AddStaticObject(MObject* object)
{
	GetStaticObjectStore().Add(object);
}

// Takes ownership even on failure: without a valid current player the object is deleted before the
// throw, so the caller must not delete it again.
void AddDynamicObject(MObject* object)
{
	const int player = MultiPlayer::CurrentPlayerIndex();
	if (player < 0 || player >= MultiPlayer::MAX_LOCAL_PLAYERS) {
		delete object;
		throw Error::Format("Model::AddDynamicObject(): no local player %d.", player);
	}
	MObject*& head = DynamicObjects[player];
	// An object added to the list that Update is walking goes in front of the current position, so
	// that pass does not reach it.
	object->Prev = nullptr;
	object->Next = head;
	if (head) head->Prev = object;
	head = object;
}

MObject* GetDynamicObjects(int playerIndex)
{
	return playerIndex >= 0 && playerIndex < MultiPlayer::MAX_LOCAL_PLAYERS ? DynamicObjects[playerIndex] : nullptr;
}

void Update(const UpdateState& state)
{
	const int players = PlayerCount();
	for (int p = 0; p < players; p++) {
		// Set before the walk so that AddDynamicObject, when called from an object's Update, links
		// the new object to the same player. The index is left at the last player afterwards.
		MultiPlayer::SetCurrentPlayerIndex(p);
		// Next is read after Update returns, so an object must not destroy itself during its own
		// Update.
		for (MObject* object = DynamicObjects[p]; object; object = object->Next) object->Update(state);
	}
}

void Render(ViewState& state)
{
	// Several views drawn under one frame number add up to a single count.
	if (!FrameSeen || state.FrameNumber != LastFrameNumber) {
		TriangleCount = 0;
		LastFrameNumber = state.FrameNumber;
		FrameSeen = true;
	}
	// Transforms a copy, leaving the planes in state as they were for the Render calls that
	// receive it.
	Plane worldPlanes[Clip::PLANE_COUNT];
	std::copy(std::begin(state.ClipPlane), std::end(state.ClipPlane), worldPlanes);
	Clip::TransformFrustum(worldPlanes, state.CameraMatrix);

	GetStaticObjectStore().Render(state, worldPlanes);

	const int players = PlayerCount();
	for (int p = 0; p < players; p++) {
		for (MObject* object = DynamicObjects[p]; object; object = object->Next) {
			// The sphere test needs the model's radius, so an object without Visual is skipped.
			// Each view shows the dynamic objects of every local player, with no distance limit
			// applied here.
			if (!object->Visual) continue;
			const int flags = Clip::ComputeSphereVisibility(object->GetLocation(), object->Visual->Radius, worldPlanes, 0);
			if (flags != Clip::OUTSIDE) object->Render(state, flags);
		}
	}
}

// Has the signature of DynamicContact::ContactSearch, so it can be passed to ResolveStep as the
// search.
bool CheckForContact(Collide::ContactInfo* result, const Collide::SegmentInfo& segment,
	const Collide::CylinderInfo& mover)
{
	return GetStaticObjectStore().CheckForContact(result, segment, mover);
}

} // namespace Model
