#pragma once

#include "math/collide.h"
#include "math/geometry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class BinaryReader;
class BinaryWriter;
struct Plane;
struct UpdateState;
struct ViewState;

namespace Render {
class Texture;
}

// A renderable model. Radius bounds the model about its origin; placement and
// culling read it, so every concrete model sets it.
class GModel {
public:
	GModel() = default;
	GModel(const GModel&) = delete;
	GModel& operator=(const GModel&) = delete;
	virtual ~GModel();

	// Draws in the transform the caller has set; the default draws nothing.
	virtual void Render(ViewState& state, int clipFlags);

	float Radius = 0;
};

// A solid model that moving objects collide with.
class SModel {
public:
	SModel() = default;
	SModel(const SModel&) = delete;
	SModel& operator=(const SModel&) = delete;
	virtual ~SModel();

	// The segment and the mover's cylinder come in the model's own coordinates; on a
	// hit the record is filled in model coordinates.
	virtual bool CheckForContact(Collide::ContactInfo* result, const Collide::SegmentInfo& segment,
		const Collide::CylinderInfo& mover) = 0;

	float Radius = 0;
};

// Every world object. Next and Prev link the object into whichever list holds it
// (a quadtree node's, a player's dynamic list). Visual and Solid are not owned.
class MObject {
public:
	MObject() = default;
	MObject(const MObject&) = delete;
	MObject& operator=(const MObject&) = delete;
	virtual ~MObject();

	virtual const vec3& GetLocation() const = 0;
	virtual void SetLocation(const vec3& location) = 0;
	virtual void Update(const UpdateState& state) = 0;
	// Translates to the location and draws Visual.
	virtual void Render(ViewState& state, int clipFlags);
	// Tests Solid with the segment moved into the object's frame.
	virtual bool CheckForContact(Collide::ContactInfo* result, const Collide::SegmentInfo& segment,
		const Collide::CylinderInfo& mover);
	virtual void Reset(const vec3& location, const vec3& facing, const vec3& velocity);

	// The larger of the two models' radii; a missing model counts as 0.
	float GetRadius() const;
	// Reads the object location record: location, Visual and Solid.
	void LoadLocation(BinaryReader& reader);

	MObject* Next = nullptr;
	MObject* Prev = nullptr;
	GModel* Visual = nullptr;
	SModel* Solid = nullptr;
};

// An object with an orientation; the matrix origin is the location.
class MOriented : public virtual MObject {
public:
	MOriented();

	const vec3& GetLocation() const override { return Orientation.Origin; }
	void SetLocation(const vec3& location) override { Orientation.Origin = location; }
	bool CheckForContact(Collide::ContactInfo* result, const Collide::SegmentInfo& segment,
		const Collide::CylinderInfo& mover) override;
	void Render(ViewState& state, int clipFlags) override;

	// Reads the orientation record (a heading); the location is kept.
	void LoadOrientation(BinaryReader& reader);

	matrix Orientation;
};

// A simulated object: Update runs the dynamics and resolves contacts with the static
// objects in up to CONTACT_ROUNDS rounds.
class MDynamic : public MOriented {
public:
	static constexpr int CONTACT_ROUNDS = 5;
	static constexpr float BOUNCE = 1.3f;            // impulse factor on the closing speed
	static constexpr float NUDGE = 0.001f;           // impulse along the normal when not closing
	static constexpr float MIN_TRAVEL = 0.000001f;   // shorter moves have no direction
	static constexpr double MIN_TIME_STEP = 0.00001; // seconds left worth another round
	// The cylinder every dynamic object searches for contacts with.
	static constexpr Collide::CylinderInfo MOVER_CYLINDER = {2.0f, 1.0f};

	void Update(const UpdateState& state) override;
	// Advances the motion by the state's step (DeltaT seconds, DeltaTicks ms).
	virtual void RunDynamics(const UpdateState& state) = 0;
	virtual void RunLogic(const UpdateState& state);
	virtual void RunLogicPostDynamics(const UpdateState& state);
	virtual void CollisionNotify(const UpdateState& state, const vec3& location, const vec3& normal,
		const vec3& impulse);

	vec3 Velocity;
	vec3 AngularMomentum; // kept here for the rider's dynamics and its checkpoints
};

// The player-controlled object's interface (the rider implements it).
class UserType {
public:
	virtual ~UserType() = default;
	virtual void SetActive(bool active) = 0;
	virtual int GetResumeCheckpointTicks() = 0;
	virtual void ResumeFromCheckpoint() = 0;
	virtual void TimestampCheckpoints(int ticks) = 0;
};

// The object location record, the leading part of every object record. Files count
// x and z from the corner of the world square, the game from its centre.
struct LocationRecord {
	static constexpr float FILE_ORIGIN = 32768.0f;
	static constexpr size_t SIZE = 24;

	int32_t Reserved = 0;
	vec3 FileLocation;
	int32_t VisualIndex = 0; // into the GModel list; 0 or out of range is none
	int32_t SolidIndex = 0;  // into the SModel list

	static LocationRecord FromWorld(const vec3& world, int visualIndex, int solidIndex);
	vec3 WorldLocation() const;
	// Throws Error for a coordinate that is not finite.
	void Read(BinaryReader& reader);
	void Write(BinaryWriter& writer) const;
};

// The orientation record: a heading in degrees about the world Y axis.
struct OrientationRecord {
	static constexpr float DEGREES_TO_RADIANS = 0.017453294f;

	float HeadingDegrees = 0;

	// X = (cos a, 0, -sin a), Y = world Y, Z = X x Y; the origin is kept.
	void Apply(matrix* m) const;
	void Read(BinaryReader& reader);
	void Write(BinaryWriter& writer) const;
};

// The registry of objects, models, loaders and model textures. Main thread only.
namespace Model {

constexpr int OBJECT_TYPE_COUNT = 20;
// Text lines of the model sections: at most this many characters before the newline.
constexpr size_t SECTION_LINE_MAX = 78;
constexpr size_t TEXTURE_NAME_MAX = 999;
// A model, solid or object section on its own is part of a mountain file and no
// larger than one.
constexpr uint64_t MAX_SECTION_FILE_BYTES = uint64_t(1) << 30;
// Shared with the object quadtree: static objects farther away are not drawn.
constexpr float STATIC_MAX_RENDER_DISTANCE = 550.0f;

using ObjectLoader = void (*)(BinaryReader& reader);
using GModelLoader = GModel* (*)(const char* fileName);
using SModelLoader = SModel* (*)(BinaryReader& reader);
using TextureLoader = Render::Texture* (*)(const char* fileName, bool alpha, bool mipmap, bool wrap);

// Where static objects live. The object quadtree implements this and installs itself
// with SetStaticObjectStore; until then a plain list (every object tested) serves.
class StaticObjectStore {
public:
	virtual ~StaticObjectStore() = default;
	// Takes ownership and places the object.
	virtual void Add(MObject* object) = 0;
	// Draws the static objects in view and within STATIC_MAX_RENDER_DISTANCE;
	// worldPlanes are the view's six frustum planes in world coordinates.
	virtual void Render(ViewState& state, const Plane* worldPlanes) = 0;
	// The nearest contact of the swept cylinder along the segment.
	virtual bool CheckForContact(Collide::ContactInfo* result, const Collide::SegmentInfo& segment,
		const Collide::CylinderInfo& mover) = 0;
	// Destroys every object.
	virtual void Clear() = 0;
};
// Not owned; null restores the plain list. Objects already placed stay where they are.
void SetStaticObjectStore(StaticObjectStore* store);
StaticObjectStore& GetStaticObjectStore();

void Open();
void Close();
// Destroys every object, model and registry texture; the loaders stay registered.
void Clear();

void AddObjectLoader(int typeId, ObjectLoader loader);
void AddGModelLoader(const char* extension, GModelLoader loader);
void AddSModelLoader(int typeId, SModelLoader loader);

// The three sections of the mountain data file, read in this order.
void LoadGModels(BinaryReader& reader);
void LoadSModels(BinaryReader& reader);
void LoadObjects(BinaryReader& reader);
// Called once per solid and per object record while loading; null for none.
void SetLoadingTickCallback(void (*tick)());

// A model made by the loader registered for the file name's extension. The name
// must be a plain relative name (CheckPlainName).
GModel* LoadGModel(const char* fileName);
GModel* GetGModel(int index);
SModel* GetSModel(int index);
int GetGModelCount(); // including the empty entry 0
int GetSModelCount();

// The registry texture for the name (lower-cased), loaded on first use; the flags
// of the first request stay in force.
Render::Texture* GetTexture(const char* name, bool alpha, bool mipmap, bool wrap);
// Replaces Render::NewTexture (tests); null restores it.
void SetTextureLoader(TextureLoader loader);
long long GetTexelCount();
void AddToTriangleCount(int triangles);
int GetRenderedTriangleCount();
void ResetTriangleCount();

// Names from data files become paths only as relative names under the mountain or
// data directory: not empty, not absolute, no "." or ".." component, no empty
// component. Throws Error naming `what` otherwise.
void CheckPlainName(const char* name, const char* what);

void AddStaticObject(MObject* object);
// Puts the object at the head of the current local player's dynamic list.
void AddDynamicObject(MObject* object);
MObject* GetDynamicObjects(int playerIndex);

// Updates every dynamic object, player by player.
void Update(const UpdateState& state);
// Resets the triangle count on a new frame, draws the static objects, then the
// dynamic objects in view.
void Render(ViewState& state);
// Contacts with static objects only.
bool CheckForContact(Collide::ContactInfo* result, const Collide::SegmentInfo& segment,
	const Collide::CylinderInfo& mover);

// Writers of the three sections, used by the mountain builder. A section is its
// record count followed by the records; SectionWriter writes the count when the
// section is finished.
class SectionWriter {
public:
	explicit SectionWriter(BinaryWriter& out);
	// Counts one more record and returns the writer to write it with.
	BinaryWriter& Record();
	void Finish();

private:
	BinaryWriter& Out;
	size_t CountOffset;
	int Count = 0;
};

// A GModel record: three text lines, of which the game uses only the file name.
struct GModelRecord {
	std::string Label;
	std::string FileName;
	std::string Note;

	void Read(BinaryReader& reader);
	void Write(BinaryWriter& writer) const;
};

// The records of a GModel section, without loading the models they name.
std::vector<GModelRecord> ReadGModelSection(BinaryReader& reader);

// The head of a solid record: two text lines (not used by the game) and the type
// byte; the solid's own record (SBox::WriteRecord, SCylinder::WriteRecord) follows.
struct SModelHeader {
	std::string Label;
	std::string Note;
	uint8_t Type = 0;

	void Read(BinaryReader& reader);
	void Write(BinaryWriter& writer) const;
};

// The head of an object record: the type id; the object's own record follows.
void WriteObjectType(BinaryWriter& writer, int typeId);

// A text line of a data file: at most maxLength characters and a LF. Over-long and
// unterminated lines, a CR before the LF and NUL bytes throw Error.
std::string ReadTextLine(BinaryReader& reader, size_t maxLength, const char* what);
void WriteTextLine(BinaryWriter& writer, const std::string& text, size_t maxLength, const char* what);

} // namespace Model
