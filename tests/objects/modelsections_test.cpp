/*
 * Tests the three model sections of a mountain file (visual models, solids, placed objects)
 * together with the loader tables, texture registry and dynamic object lists behind them.
 * BuildSections writes valid sections with the record writers and LoadAll reads them back in the
 * same order; other tests write broken sections by hand and look for a part of the error message.
 * Model and MultiPlayer keep their state outside the fixture, so tests that fill or change it
 * repeatedly clear or restore it themselves. The remaining tests cover text lines, plain names and
 * the location and heading records.
 */
#include "objectfixture.h"

#include "objects/mdynamic.h"

#include "core/multiplayer.h"
#include "core/updatestate.h"
#include "math/view_fixture.h"

#include <cmath>

namespace {

// A small hut mesh: one textured triangle.
VMMFile TriangleMesh(const std::string& texture)
{
	VMMFile file;
	VMMBlock block;
	block.Vertices = {vec3(0, 0, 0), vec3(3, 0, 0), vec3(0, 4, 0)};
	block.UVs = {{0, 0}, {1, 0}, {0, 1}};
	VMMFace face;
	face.Vertex[0] = 0, face.Vertex[1] = 1, face.Vertex[2] = 2;
	face.UV[0] = 0, face.UV[1] = 1, face.UV[2] = 2;
	face.Texture = texture;
	block.Faces = {face};
	file.Blocks = {block};
	return file;
}

// Visual and Solid are places in the loaded lists, where the first record is number 1. Zero, or a
// number past the end, means no model.
struct PlacedStatic {
	vec3 World;
	int Visual;
	int Solid;
	float Heading;
};

// The file shifts x and z by 32768 and the test compares with ==, so these coordinates must pass
// through a float exactly: -100.25 is stored as 32667.75 and comes back unchanged. The last entry
// names a solid beyond the list on purpose.
const PlacedStatic PLACED[] = {
	{vec3(0, 12.5f, 0), 1, 1, 0},
	{vec3(-100.25f, 3, 250.5f), 2, 2, 90},
	{vec3(31000, -7, -31000), 0, 0, -33.5f},
	{vec3(5, 5, 5), 3, 99, 720},
};

// Follows the last section. A loader that reads a byte too many or too few makes the next word
// differ from this.
constexpr uint32_t SENTINEL = 0x5E471E1u;

// The three sections as the mountain builder writes them, then a sentinel word.
BinaryWriter BuildSections()
{
	// A section is a 32-bit count followed by its records, as the hand-written sections further
	// down show. Each one is finished before the next starts on the same stream.
	BinaryWriter out;
	Model::SectionWriter models(out);
	// The case differs from the hut.vmm that SetUp writes, and the section must still load it,
	// although LoadGModel itself compares extensions exactly.
	Model::GModelRecord{"hut", "Hut.VMM", ""}.Write(models.Record());
	Model::GModelRecord{"lodge", "lodge.lod", "two levels"}.Write(models.Record());
	Model::GModelRecord{"", "figure/pole.vmm", ""}.Write(models.Record());
	models.Finish();

	Model::SectionWriter solids(out);
	Model::SModelHeader{"hut box", "", SBox::TYPE}.Write(solids.Record());
	// Goes to out directly: the Record() call for the header already stands for this solid, and
	// its measures belong to the same record.
	SBox::WriteRecord(out, vec3(2, 4, 6));
	Model::SModelHeader{"pole", "thin", SCylinder::TYPE}.Write(solids.Record());
	SCylinder::WriteRecord(out, 0.5f, 10);
	solids.Finish();

	Model::SectionWriter objects(out);
	for (const PlacedStatic& p : PLACED) {
		Model::WriteObjectType(objects.Record(), OrientedStatic::TYPE_ID);
		OrientedStatic::WriteRecord(out, LocationRecord::FromWorld(p.World, p.Visual, p.Solid), {p.Heading});
	}
	objects.Finish();
	out.U32(SENTINEL);
	return out;
}

class SectionsTest : public ModelFixture {
protected:
	void SetUp() override
	{
		ModelFixture::SetUp();
		VMM::WriteFile(Dir / "hut.vmm", TriangleMesh("wood.psd"));
		VMM::WriteFile(Dir / "lodge_near.vmm", TriangleMesh("Lodge.psd"));
		Dir.Write("figure/readme.txt", "figure meshes\n"); // the writer does not make directories
		VMM::WriteFile(Dir / "figure/pole.vmm", TriangleMesh("wood.psd"));
		LODFile lod;
		// The second level is the hut again, so its texture is asked for once more through the LOD
		// and must come from the registry.
		lod.Levels = {{0, "lodge_near.vmm"}, {80, "hut.vmm"}};
		LOD::WriteFile(Dir / "lodge.lod", lod);
	}

	// Objects name their visual and solid by index, so both model lists must be filled before the
	// objects are read.
	void LoadAll(BinaryReader& reader)
	{
		Model::LoadGModels(reader);
		Model::LoadSModels(reader);
		Model::LoadObjects(reader);
	}
};

TEST_F(SectionsTest, BuilderWrittenSectionsReadBackExactlyUpToTheSentinel)
{
	BinaryWriter sections = BuildSections();
	BinaryReader reader = Reader(sections);
	LoadAll(reader);
	EXPECT_EQ(reader.U32(), SENTINEL);
	EXPECT_TRUE(reader.AtEnd());

	// Three records and the null entry at index 0; the solids likewise have two records and a
	// null.
	ASSERT_EQ(Model::GetGModelCount(), 4);
	ASSERT_EQ(Model::GetSModelCount(), 3);
	EXPECT_EQ(Model::GetGModel(0), nullptr);
	EXPECT_NE(dynamic_cast<MeshModel*>(Model::GetGModel(1)), nullptr);
	auto* lod = dynamic_cast<StaticLOD*>(Model::GetGModel(2));
	ASSERT_NE(lod, nullptr);
	EXPECT_EQ(lod->GetLevelCount(), 2);
	EXPECT_FLOAT_EQ(lod->GetLevel(1).Distance, 80);

	auto* box = dynamic_cast<SBox*>(Model::GetSModel(1));
	ASSERT_NE(box, nullptr);
	// The record holds full sizes and the box is centred on its origin, so 2, 4, 6 gives a maximum
	// of 1, 2, 3.
	EXPECT_EQ(box->Max.x, 1);
	EXPECT_EQ(box->Max.y, 2);
	EXPECT_EQ(box->Max.z, 3);
	auto* pole = dynamic_cast<SCylinder*>(Model::GetSModel(2));
	ASSERT_NE(pole, nullptr);
	EXPECT_EQ(pole->Shape.Radius, 0.5f);
	EXPECT_EQ(pole->Shape.Height, 10);

	ASSERT_EQ(Store.Objects.size(), std::size(PLACED));
	for (size_t i = 0; i < std::size(PLACED); i++) {
		SCOPED_TRACE(i);
		const PlacedStatic& p = PLACED[i];
		auto* object = dynamic_cast<OrientedStatic*>(Store.Objects[i].get());
		ASSERT_NE(object, nullptr);
		EXPECT_EQ(object->GetLocation().x, p.World.x);
		EXPECT_EQ(object->GetLocation().y, p.World.y);
		EXPECT_EQ(object->GetLocation().z, p.World.z);
		EXPECT_EQ(object->Visual, Model::GetGModel(p.Visual));
		// For the last object both sides are null, since solid 99 does not exist.
		EXPECT_EQ(object->Solid, Model::GetSModel(p.Solid));
		matrix expected;
		// The expected matrix comes from the same Apply call, so sine and cosine round alike and
		// exact comparison holds.
		OrientationRecord{p.Heading}.Apply(&expected);
		EXPECT_EQ(object->Orientation.X.x, expected.X.x);
		EXPECT_EQ(object->Orientation.X.z, expected.X.z);
		EXPECT_EQ(object->Orientation.Z.x, expected.Z.x);
	}
	// Both meshes share one registry texture, the lodge's its own.
	EXPECT_EQ(TextureLog::Loaded, (std::vector<std::string>{"wood.psd", "lodge.psd"}));
	// Each fake texture counts 100 texels. Three meshes name wood.psd, but it is counted once.
	EXPECT_EQ(Model::GetTexelCount(), 200);
}

TEST_F(SectionsTest, EveryPrefixOfTheSectionsFailsWithAnError)
{
	const BinaryWriter sections = BuildSections();
	const size_t end = sections.Size() - 4; // the sentinel is not part of the sections
	for (size_t length = 0; length < end; length++) {
		SCOPED_TRACE(length);
		BinaryReader reader(std::vector<uint8_t>(sections.Data().begin(), sections.Data().begin() + length), "cut.vmt");
		EXPECT_THROW(LoadAll(reader), Error);
		// A cut may come after some models were already loaded; they must go before the next
		// length starts.
		Model::Clear();
	}
}

TEST_F(SectionsTest, ClearDestroysEverythingAndReturnsTheTexels)
{
	BinaryWriter sections = BuildSections();
	BinaryReader reader = Reader(sections);
	LoadAll(reader);
	Model::Clear();
	EXPECT_EQ(Model::GetGModelCount(), 0);
	EXPECT_EQ(Model::GetSModelCount(), 0);
	EXPECT_TRUE(Store.Objects.empty());
	EXPECT_EQ(Model::GetTexelCount(), 0);
	// Loaders outlive the clear: the same sections load again.
	BinaryReader again = Reader(sections);
	LoadAll(again);
	EXPECT_EQ(Store.Objects.size(), std::size(PLACED));
}

struct Malformed {
	const char* Name;
	// Writes the whole section with its count. A plain function pointer is enough because the
	// lambdas capture nothing.
	void (*Build)(BinaryWriter& out);
	const char* Expected; // a part of the message
};

const Malformed MALFORMED_SECTIONS[] = {
	{"model name without a dot", [](BinaryWriter& out) {
		 out.I32(1);
		 Model::GModelRecord{"", "hut", ""}.Write(out);
	 }, "No loader for GModel of type ''."},
	{"model of an unknown kind", [](BinaryWriter& out) {
		 out.I32(1);
		 Model::GModelRecord{"", "hut.obj", ""}.Write(out);
	 }, "No loader for GModel of type 'obj'."},
	{"absolute model path", [](BinaryWriter& out) {
		 out.I32(1);
		 Model::GModelRecord{"", "/etc/hut.vmm", ""}.Write(out);
	 }, "absolute path"},
	{"model path climbing out", [](BinaryWriter& out) {
		 out.I32(1);
		 Model::GModelRecord{"", "../../hut.vmm", ""}.Write(out);
	 }, "not a plain name"},
	{"negative model count", [](BinaryWriter& out) { out.I32(-1); }, "negative model count"},
	{"huge model count", [](BinaryWriter& out) { out.I32(0x7FFFFFFF); }, "model count"},
	{"over-long model line", [](BinaryWriter& out) {
		 out.I32(1);
		 // One character over the limit of 78. It is written as raw bytes because WriteTextLine
		 // throws on such a line.
		 const std::string line(79, 'a');
		 out.Write(line.data(), line.size());
		 out.U8('\n');
	 }, "longer than 78 characters"},
	{"CR before the LF", [](BinaryWriter& out) {
		 out.I32(1);
		 out.Write("label\r\n", 7);
	 }, "CR"},
	{"unterminated line", [](BinaryWriter& out) {
		 out.I32(1);
		 // 13 bytes leave out the literal's closing NUL. The label line is complete, so it is the
		 // file name line that lacks its LF.
		 out.Write("label\nhut.vmm", 13);
	 }, "unterminated"},
};

TEST_F(SectionsTest, MalformedModelSectionsFailWithAClearError)
{
	for (const Malformed& m : MALFORMED_SECTIONS) {
		SCOPED_TRACE(m.Name);
		BinaryWriter out;
		m.Build(out);
		BinaryReader reader = Reader(out);
		// The streamed text is evaluated only when the check fails, and it needs a fresh reader
		// because the first has been partly consumed.
		EXPECT_NE(ErrorOf([&] { Model::LoadGModels(reader); }).find(m.Expected), std::string::npos)
			<< ErrorOf([&] { BinaryReader again = Reader(out); Model::LoadGModels(again); });
		Model::Clear();
	}
}

struct ObjectCase {
	const char* Name;
	int32_t Count;
	int32_t TypeId;
	const char* Message;
};

// Ids -1 and 20 lie outside the loader table; 5 lies inside it but has no loader registered. The
// two failures have different messages.
TEST_F(SectionsTest, ObjectTypeIdsOutsideTheTableOrWithoutALoaderFail)
{
	const ObjectCase cases[] = {
		{"negative id", 1, -1, "Model::Load(): Can't load illegal type id -1."},
		{"id 20", 1, 20, "Model::Load(): Can't load illegal type id 20."},
		{"id without loader", 1, 5, "Model::Load(): type id 5 lacks a loader function."},
		{"negative count", -3, 4, "negative object count"},
	};
	for (const ObjectCase& c : cases) {
		SCOPED_TRACE(c.Name);
		BinaryWriter out;
		out.I32(c.Count);
		out.I32(c.TypeId);
		// Zero bytes standing in for a record body, so that the load fails on the id or count and
		// not on the end of the data.
		out.Write(std::vector<uint8_t>(28).data(), 28);
		BinaryReader reader = Reader(out);
		EXPECT_NE(ErrorOf([&] { Model::LoadObjects(reader); }).find(c.Message), std::string::npos);
	}
}

TEST_F(SectionsTest, AnObjectSectionOfCountZeroReadsNothingMore)
{
	BinaryWriter out;
	out.I32(0);
	out.I32(-1); // would be an illegal id if it were read
	BinaryReader reader = Reader(out);
	Model::LoadObjects(reader);
	// Only the four bytes of the count were consumed.
	EXPECT_EQ(reader.Tell(), 4u);
}

TEST_F(SectionsTest, SolidSectionsRejectUnknownTypesAndBadMeasures)
{
	const struct {
		const char* Name;
		uint8_t Type;
		float Values[3];
		const char* Message;
	} cases[] = {
		{"unknown type", 7, {1, 1, 1}, "No loader for SModel of type 7."},
		{"negative box size", SBox::TYPE, {1, -2, 1}, "box size is negative or not finite"},
		{"NaN box size", SBox::TYPE, {NAN, 1, 1}, "box size is negative or not finite"},
		{"infinite cylinder", SCylinder::TYPE, {INFINITY, 1, 0}, "radius or height is negative or not finite"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.Name);
		BinaryWriter out;
		out.I32(1);
		Model::SModelHeader{"", "", c.Type}.Write(out);
		// Three floats are written for every type. A cylinder record has just a radius and a
		// height, so the third value does not matter there.
		for (float v : c.Values) out.Float(v);
		BinaryReader reader = Reader(out);
		EXPECT_NE(ErrorOf([&] { Model::LoadSModels(reader); }).find(c.Message), std::string::npos);
		Model::Clear();
	}
}

TEST_F(SectionsTest, ObjectRecordsWithNonFiniteCoordinatesFail)
{
	BinaryWriter out;
	out.I32(1);
	Model::WriteObjectType(out, OrientedStatic::TYPE_ID);
	// NaN passes through FromWorld and the record writer unhindered; it is the reader that refuses
	// it.
	OrientedStatic::WriteRecord(out, LocationRecord::FromWorld(vec3(NAN, 0, 0), 0, 0), {0});
	BinaryReader reader = Reader(out);
	EXPECT_NE(ErrorOf([&] { Model::LoadObjects(reader); }).find("not finite"), std::string::npos);
}

TEST(TextLines, LinesAreBoundedTerminatedAndFreeOfCRAndNUL)
{
	const struct {
		// A std::string and not a pointer, so the NUL case can pass its length of 4. Built from
		// the bare literal it would end after the first letter.
		std::string Bytes;
		const char* Expected; // null: reads back as the text before the LF
	} cases[] = {
		{std::string(78, 'x') + "\n", nullptr},
		{"\n", nullptr},
		{std::string(79, 'x') + "\n", "longer than 78"},
		{"no end", "unterminated"},
		{"", "unterminated"},
		{"dos\r\n", "CR"},
		{std::string("a\0b\n", 4), "NUL"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.Bytes);
		BinaryReader reader(std::vector<uint8_t>(c.Bytes.begin(), c.Bytes.end()), "lines.txt");
		if (!c.Expected) {
			// The LF is consumed but not returned, so a line holding only an LF reads back as an
			// empty string.
			EXPECT_EQ(Model::ReadTextLine(reader, 78, "line"), c.Bytes.substr(0, c.Bytes.size() - 1));
			EXPECT_TRUE(reader.AtEnd());
		} else {
			const std::string message = ErrorOf([&] { Model::ReadTextLine(reader, 78, "line"); });
			EXPECT_NE(message.find(c.Expected), std::string::npos) << message;
			EXPECT_NE(message.find("lines.txt"), std::string::npos) << message;
		}
	}
	BinaryWriter out;
	EXPECT_THROW(Model::WriteTextLine(out, std::string(79, 'x'), 78, "line"), Error);
	EXPECT_THROW(Model::WriteTextLine(out, "two\nlines", 78, "line"), Error);
	// Both refusals come before any byte is written, leaving no half line in the output.
	EXPECT_EQ(out.Size(), 0u);
}

// A path is split at its slashes, and a component that is empty, "." or ".." makes it fail. Dots
// within a longer component are fine, which is why "..." and "a..b.psd" pass.
TEST(PlainNames, OnlyRelativeNamesWithoutDotComponentsPass)
{
	const struct {
		const char* Name;
		bool Plain;
	} cases[] = {
		{"hut.vmm", true},
		{"figure/arm.vmm", true},
		{"...", true},
		{"a..b.psd", true},
		{"", false},
		{"/etc/passwd", false},
		{"../hut.vmm", false},
		{"figure/../../hut.vmm", false},
		{"figure/..", false},
		{"./hut.vmm", false},
		{"figure//arm.vmm", false},
		{"figure/", false},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.Name);
		if (c.Plain) {
			EXPECT_NO_THROW(Model::CheckPlainName(c.Name, "name"));
		} else {
			EXPECT_THROW(Model::CheckPlainName(c.Name, "name"), Error);
		}
	}
}

// Loaders that tell which registration made a model.
GModel* FirstLoader(const char*)
{
	auto* m = new GModel;
	// The radius serves as the tag: 1 for the first registration, 2 for the second.
	m->Radius = 1;
	return m;
}
GModel* SecondLoader(const char*)
{
	auto* m = new GModel;
	m->Radius = 2;
	return m;
}
// Carries its tag in Radius as well, so the test can read it through the SModel pointer that
// GetSModel returns.
struct TaggedSolid : SModel {
	explicit TaggedSolid(float tag) { Radius = tag; }
	bool CheckForContact(Collide::ContactInfo*, const Collide::SegmentInfo&, const Collide::CylinderInfo&) override
	{
		return false;
	}
};
SModel* FirstSolid(BinaryReader&)
{
	return new TaggedSolid(1);
}
SModel* SecondSolid(BinaryReader&)
{
	return new TaggedSolid(2);
}
void NoObject(BinaryReader&) {}

TEST_F(SectionsTest, LaterRegistrationsReplaceEarlierOnes)
{
	Model::AddGModelLoader("tst", &FirstLoader);
	Model::AddGModelLoader("tst", &SecondLoader);
	// A model loaded by name, outside a section, belongs to the caller.
	std::unique_ptr<GModel> model(Model::LoadGModel("thing.tst"));
	EXPECT_EQ(model->Radius, 2);
	// Extensions compare exactly.
	EXPECT_THROW(std::unique_ptr<GModel>(Model::LoadGModel("thing.TST")), Error);

	Model::AddSModelLoader(42, &FirstSolid);
	Model::AddSModelLoader(42, &SecondSolid);
	// The section ends after the header because the tagged loaders read nothing from it.
	BinaryWriter out;
	out.I32(1);
	Model::SModelHeader{"", "", 42}.Write(out);
	BinaryReader reader = Reader(out);
	Model::LoadSModels(reader);
	EXPECT_EQ(Model::GetSModel(1)->Radius, 2);
}

TEST_F(SectionsTest, ObjectLoaderRegistrationRefusesBadAndTakenIds)
{
	EXPECT_EQ(ErrorOf([] { Model::AddObjectLoader(20, &NoObject); }),
		"Model::AddObjectLoader(): type id 20 is illegal.");
	EXPECT_EQ(ErrorOf([] { Model::AddObjectLoader(-1, &NoObject); }),
		"Model::AddObjectLoader(): type id -1 is illegal.");
	// The fixture has already registered the loader for OrientedStatic, so its id is taken.
	EXPECT_EQ(ErrorOf([] { Model::AddObjectLoader(OrientedStatic::TYPE_ID, &NoObject); }),
		"Model::AddObjectLoader(): type id 4 already has a loader defined.");
	// Opening again empties the object loader table, and the id that was refused a moment ago
	// becomes free.
	Model::Open();
	EXPECT_NO_THROW(Model::AddObjectLoader(OrientedStatic::TYPE_ID, &NoObject));
}

TEST_F(SectionsTest, ModelIndicesOutsideTheListGiveNoModel)
{
	BinaryWriter sections = BuildSections();
	BinaryReader reader = Reader(sections);
	LoadAll(reader);
	// Three records occupy 1 to 3, so 4 is the first index past the end; for the two solids it is
	// 3.
	for (int index : {-1, 0, 4, 1000}) EXPECT_EQ(Model::GetGModel(index), nullptr) << index;
	for (int index : {-1, 0, 3}) EXPECT_EQ(Model::GetSModel(index), nullptr) << index;
	// PLACED[3] names solid 99.
	EXPECT_EQ(Store.Objects[3]->Solid, nullptr);
	EXPECT_EQ(Store.Objects[3]->Visual, Model::GetGModel(3));
}

TEST(Records, FileCoordinatesCountFromTheWorldCorner)
{
	LocationRecord record;
	// Only x and z are counted from the corner, half the world's width away; the height y is
	// stored as it is.
	record.FileLocation = vec3(32768, 7, 32768);
	EXPECT_EQ(record.WorldLocation().x, 0);
	EXPECT_EQ(record.WorldLocation().y, 7);
	EXPECT_EQ(record.WorldLocation().z, 0);
}

TEST(Records, AHeadingOf90DegreesTurnsXToMinusZ)
{
	matrix m;
	// A non-zero origin shows that Apply sets the axes and leaves the position alone.
	m.Origin = vec3(1, 2, 3);
	OrientationRecord{90}.Apply(&m);
	// The cosine of 90 degrees does not come out as exactly 0 in floating point, hence the
	// tolerance. Y is the axis of the turn and stays exact.
	EXPECT_NEAR(m.X.x, 0, 1e-6);
	EXPECT_NEAR(m.X.z, -1, 1e-6);
	EXPECT_NEAR(m.Z.x, 1, 1e-6);
	EXPECT_NEAR(m.Z.z, 0, 1e-6);
	EXPECT_EQ(m.Y.y, 1);
	EXPECT_EQ(m.Origin.z, 3);
}

TEST_F(SectionsTest, TextureNamesDifferingInCaseShareOneLoad)
{
	Render::Texture* a = Model::GetTexture("Snow/Crust.PSD", true, false, false);
	// All three flags are the opposite of the first call's, yet the same texture comes back: the
	// name alone is the key, and the first load decides the flags.
	Render::Texture* b = Model::GetTexture("snow/crust.psd", false, true, true);
	EXPECT_EQ(a, b);
	EXPECT_EQ(TextureLog::Loaded, std::vector<std::string>{"snow/crust.psd"});
	EXPECT_EQ(Model::GetTexelCount(), 100);
	// The name is refused before the loader is asked, so the log below still holds one entry.
	EXPECT_THROW(Model::GetTexture("../../secret.psd", false, false, false), Error);
	EXPECT_EQ(TextureLog::Loaded.size(), 1u);
}

TEST_F(SectionsTest, AFailedTextureLoadLeavesTheRegistryUnchanged)
{
	Model::SetTextureLoader([](const char* name, bool, bool, bool) -> Render::Texture* {
		throw Error::Format("Can't load bitmap named '%s'.", name);
	});
	EXPECT_EQ(ErrorOf([] { Model::GetTexture("Missing.psd", false, true, true); }),
		"Can't load bitmap named 'missing.psd'.");
	EXPECT_EQ(Model::GetTexelCount(), 0);
	Model::SetTextureLoader(&TextureLog::Load);
	// Asking again with a working loader must reach it, which shows that the failed attempt left
	// no entry under this name.
	Model::GetTexture("missing.psd", false, true, true);
	EXPECT_EQ(TextureLog::Loaded.size(), 1u);
}

// A dynamic object that notes when it was updated and counts its triangles.
struct Marker : MDynamic {
	// Shared by all markers so that it records the order across objects and players. It outlives a
	// test and must be cleared before use.
	static inline std::vector<std::pair<int, int>> Updates; // (id, current player)
	explicit Marker(int id) : Id(id) {}
	void Update(const UpdateState&) override { Updates.push_back({Id, MultiPlayer::CurrentPlayerIndex()}); }
	void RunDynamics(const UpdateState&) override {}
	void Render(ViewState&, int) override { Model::AddToTriangleCount(3); }
	int Id;
};

TEST_F(SectionsTest, DynamicObjectsAreUpdatedPerPlayerFromTheListHead)
{
	Marker::Updates.clear();
	MultiPlayer::SetNumberOfLocalPlayers(2);
	MultiPlayer::SetCurrentPlayerIndex(0);
	Model::AddDynamicObject(new Marker(1));
	Model::AddDynamicObject(new Marker(2));
	MultiPlayer::SetCurrentPlayerIndex(1);
	Model::AddDynamicObject(new Marker(3));
	// With two local players the indices in play are 0 and 1.
	MultiPlayer::SetCurrentPlayerIndex(2); // not a playing player: never updated
	Model::AddDynamicObject(new Marker(4));

	Model::Update(UpdateState());
	using Updates = std::vector<std::pair<int, int>>;
	// New objects go to the head of the current player's list, so player 0 updates marker 2 before
	// 1, then player 1 updates 3. Marker 4 does not appear.
	EXPECT_EQ(Marker::Updates, (Updates{{2, 0}, {1, 0}, {3, 1}}));
	MObject* head = Model::GetDynamicObjects(0);
	EXPECT_EQ(head->Prev, nullptr);
	EXPECT_EQ(head->Next->Prev, head);
	// The player settings outlive the test, so they go back to a single player.
	MultiPlayer::SetNumberOfLocalPlayers(1);
	MultiPlayer::SetCurrentPlayerIndex(0);
}

TEST_F(SectionsTest, TrianglesAddUpWithinAFrameAndRestartOnTheNext)
{
	Marker::Updates.clear();
	MultiPlayer::SetNumberOfLocalPlayers(1);
	MultiPlayer::SetCurrentPlayerIndex(0);
	auto* marker = new Marker(1);
	marker->Visual = new GModel; // any visual makes it drawable
	// The visual is not in the model list, so the test has to free it.
	std::unique_ptr<GModel> visual(marker->Visual);
	marker->SetLocation(vec3(0, 0, 10));
	Model::AddDynamicObject(marker);

	ViewState view = MakeView(vec3(0, 0, 0), ZAxis);
	view.FrameNumber = 7;
	Model::Render(view);
	Model::Render(view);
	// Two renders with the same frame number add up: 3 + 3.
	EXPECT_EQ(Model::GetRenderedTriangleCount(), 6);
	view.FrameNumber = 8;
	Model::Render(view);
	EXPECT_EQ(Model::GetRenderedTriangleCount(), 3);
	// Behind the viewer: culled.
	marker->SetLocation(vec3(0, 0, -10));
	// A new frame number is needed here, otherwise the count would stay at 3 and the culling would
	// not show.
	view.FrameNumber = 9;
	Model::Render(view);
	EXPECT_EQ(Model::GetRenderedTriangleCount(), 0);
	// Removes the marker while the visual it points to still exists; the unique_ptr frees that at
	// the end of the test.
	Model::Clear();
}

} // namespace
