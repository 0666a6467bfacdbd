/*
 * Tests the VMM mesh format and the MeshModel built from it. VMMFile values made in memory are
 * encoded, decoded and compared field by field, while RawFile writes the same layout by hand so
 * that broken counts, indices and text lines can reach the decoder. The MeshModelTest cases then
 * build models from such values and check how file corners become output vertices and indices, how
 * the radius is found and which texture is loaded. The last test goes through the loader by file
 * name.
 */
#include "objectfixture.h"

#include <cmath>
#include <cstring>

namespace {

// Pairs corner by corner: corner i uses vertex Vertex[i] with UV entry UV[i]. The two index lists
// are independent, which is what the corner pairing tests rely on.
VMMFace Textured(uint16_t a, uint16_t b, uint16_t c, uint16_t ua, uint16_t ub, uint16_t uc, const char* texture)
{
	VMMFace f;
	f.Vertex[0] = a, f.Vertex[1] = b, f.Vertex[2] = c;
	f.UV[0] = ua, f.UV[1] = ub, f.UV[2] = uc;
	f.Texture = texture;
	return f;
}

// Clears Textured, so SameFile compares Colour for this face and leaves its UV indices and texture
// name alone.
VMMFace Plain(uint16_t a, uint16_t b, uint16_t c, int32_t colour)
{
	VMMFace f;
	f.Vertex[0] = a, f.Vertex[1] = b, f.Vertex[2] = c;
	f.Textured = false;
	f.Colour = colour;
	return f;
}

// Two blocks: a textured quad with an untextured face, and a block without faces.
VMMFile SmallFile()
{
	VMMFile file;
	VMMBlock quad;
	quad.Vertices = {vec3(0, 0, 0), vec3(1, 0, 0), vec3(1, 1, 0), vec3(0, 1, 0)};
	quad.UVs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
	quad.Faces = {Textured(0, 1, 2, 0, 1, 2, "wall.psd"), Textured(0, 2, 3, 0, 2, 3, "wall.psd"),
		Plain(1, 2, 3, 0x00FF00)};
	VMMBlock empty;
	// No face uses this vertex. It lies 10 from the origin, so it alone sets the radius of the
	// second block and of the whole model in the radius test.
	empty.Vertices = {vec3(0, 10, 0)};
	file.Blocks = {quad, empty};
	return file;
}

// Compares only what the format keeps for each kind of face: UV indices and texture name when
// textured, the colour otherwise. The other fields may differ without making the files unequal.
bool SameFile(const VMMFile& a, const VMMFile& b)
{
	if (a.Blocks.size() != b.Blocks.size()) return false;
	for (size_t i = 0; i < a.Blocks.size(); i++) {
		const VMMBlock& x = a.Blocks[i];
		const VMMBlock& y = b.Blocks[i];
		if (x.Vertices.size() != y.Vertices.size() || x.UVs.size() != y.UVs.size() || x.Faces.size() != y.Faces.size()) {
			return false;
		}
		for (size_t v = 0; v < x.Vertices.size(); v++) {
			// A bitwise comparison, stricter than ==: 0 and -0 count as different, so coordinates
			// must survive the round trip unchanged to the bit.
			if (std::memcmp(&x.Vertices[v], &y.Vertices[v], sizeof(vec3)) != 0) return false;
		}
		for (size_t v = 0; v < x.UVs.size(); v++) {
			if (x.UVs[v].u != y.UVs[v].u || x.UVs[v].v != y.UVs[v].v) return false;
		}
		for (size_t f = 0; f < x.Faces.size(); f++) {
			const VMMFace& p = x.Faces[f];
			const VMMFace& q = y.Faces[f];
			if (std::memcmp(p.Vertex, q.Vertex, sizeof p.Vertex) != 0 || p.Textured != q.Textured) return false;
			if (p.Textured && (std::memcmp(p.UV, q.UV, sizeof p.UV) != 0 || p.Texture != q.Texture)) return false;
			if (!p.Textured && p.Colour != q.Colour) return false;
		}
	}
	return true;
}

VMMFile Decode(const std::vector<uint8_t>& bytes)
{
	// The name given here turns up in the messages that MalformedFilesFailWithAClearError expects,
	// so the two must change together.
	BinaryReader reader(bytes, "test.vmm");
	return VMM::Decode(reader);
}

TEST(VMMFile, WriteThenReadGivesTheSameFile)
{
	const VMMFile file = SmallFile();
	const std::vector<uint8_t> bytes = VMM::Encode(file);
	EXPECT_TRUE(SameFile(Decode(bytes), file));
	// The header word: "VMM" and the version in the high byte.
	EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "VMM");
	EXPECT_EQ(bytes[3], 1);
	EXPECT_TRUE(SameFile(Decode(bytes), Decode(VMM::Encode(Decode(bytes)))));
}

TEST(VMMFile, EveryPrefixFailsWithAnError)
{
	const std::vector<uint8_t> bytes = VMM::Encode(SmallFile());
	// Runs from the empty file to one byte short of the full one. Even a cut inside the last
	// block, which has no faces, must be noticed.
	for (size_t length = 0; length < bytes.size(); length++) {
		SCOPED_TRACE(length);
		EXPECT_THROW(Decode(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length)), Error);
	}
}

// Raw files for what the writer refuses to produce.
struct RawBlock {
	// The defaults describe one valid textured triangle, so each malformed case overrides just the
	// field it is about and fails for that reason alone.
	int32_t Faces = 1;
	uint16_t Vertices = 3;
	uint16_t UVs = 3;
	float VertexValue = 1;
	uint16_t Corner[3] = {0, 1, 2};
	uint32_t Flags = 1;
	uint16_t UVCorner[3] = {0, 1, 2};
	// Holds its own line end, which lets a case leave the LF out or put a CR before it.
	std::string Line = "t.psd\n";
};

// The signature fills the low 24 bits of the header and the version the top 8. The block count is
// written as given, though one block follows whatever it says.
std::vector<uint8_t> RawFile(const RawBlock& b, uint32_t header = VMM::SIGNATURE | (1u << 24), int32_t blocks = 1)
{
	BinaryWriter out;
	out.U32(header);
	out.I32(blocks);
	out.U16(b.Vertices);
	for (int i = 0; i < 3 * b.Vertices; i++) out.Float(b.VertexValue);
	out.U16(b.UVs);
	for (int i = 0; i < 2 * b.UVs; i++) out.Float(0.5f);
	out.I32(b.Faces);
	// Writes at most four faces however many are declared. A count of 0x10000000 thus promises far
	// more than the bytes hold, and a negative count writes none.
	for (int f = 0; f < std::max(b.Faces, 0) && f < 4; f++) {
		for (uint16_t c : b.Corner) out.U16(c);
		out.U32(b.Flags);
		if (b.Flags & 1) {
			for (uint16_t c : b.UVCorner) out.U16(c);
			out.Write(b.Line.data(), b.Line.size());
		} else {
			out.I32(0);
		}
	}
	return out.Data();
}

TEST(VMMFile, MalformedFilesFailWithAClearError)
{
	const struct {
		const char* Name;
		std::vector<uint8_t> Bytes;
		const char* Expected;
	} cases[] = {
		{"bad signature", RawFile({}, 'V' | ('M' << 8) | ('X' << 16) | (1u << 24)),
			"VMM file 'test.vmm' can't be loaded; has a bad signature."},
		{"version 2", RawFile({}, VMM::SIGNATURE | (2u << 24)), "VMM file 'test.vmm' has an incompatible version."},
		{"negative mesh count", RawFile({}, VMM::SIGNATURE | (1u << 24), -1), "negative mesh count"},
		{"huge mesh count", RawFile({}, VMM::SIGNATURE | (1u << 24), 0x7FFFFFFF), "mesh count"},
		{"negative face count", RawFile({.Faces = -5}), "negative face count"},
		{"huge face count", RawFile({.Faces = 0x10000000}), "face count"},
		{"vertex not finite", RawFile({.VertexValue = NAN}), "vertex is not finite"},
		{"vertex index beyond the list", RawFile({.Corner = {0, 3, 1}}), "face uses vertex 3 of 3"},
		{"UV index beyond the list", RawFile({.UVCorner = {0, 1, 9}}), "face uses UV 9 of 3"},
		{"textured face without UVs", RawFile({.UVs = 0, .UVCorner = {0, 0, 0}}), "face uses UV 0 of 0"},
		{"over-long texture line", RawFile({.Line = std::string(79, 'a') + "\n"}), "longer than 78 characters"},
		{"unterminated texture line", RawFile({.Line = "t.psd"}), "unterminated"},
		{"CR before the LF", RawFile({.Line = "t.psd\r\n"}), "CR"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.Name);
		const std::string message = ErrorOf([&] { Decode(c.Bytes); });
		// Expected is matched as a part of the message, so a case can give a whole sentence or
		// just the telling phrase.
		EXPECT_NE(message.find(c.Expected), std::string::npos) << message;
	}
}

TEST(VMMFile, TheWriterRefusesWhatTheFileCannotHold)
{
	VMMFile badIndex = SmallFile();
	// The quad has vertices 0 to 3, so 4 is the first index out of range; the same holds for the
	// UV below.
	badIndex.Blocks[0].Faces[0].Vertex[1] = 4;
	VMMFile badUV = SmallFile();
	badUV.Blocks[0].Faces[1].UV[2] = 4;
	VMMFile longName = SmallFile();
	// 75 letters and 4 for the extension make 79 characters, one more than a texture line may
	// hold.
	longName.Blocks[0].Faces[0].Texture = std::string(75, 'a') + ".psd";
	VMMFile climbing = SmallFile();
	climbing.Blocks[0].Faces[0].Texture = "../wall.psd";
	VMMFile tooMany = SmallFile();
	// The file stores the vertex count in 16 bits, where 65536 would wrap to 0.
	tooMany.Blocks[1].Vertices.resize(65536);
	for (const VMMFile* file : {&badIndex, &badUV, &longName, &climbing, &tooMany}) {
		EXPECT_THROW(VMM::Encode(*file), Error);
	}
}

class MeshModelTest : public ModelFixture {};

TEST_F(MeshModelTest, CornersArePairedInVertexThenUVOrder)
{
	// Vertex 3 is used with UV 7 and with UV 2: two output vertices, (3, 2) first.
	VMMFile file;
	VMMBlock block;
	// Each vertex has its index as x and each UV its index as v, so an output vertex shows which
	// pair it came from.
	for (int i = 0; i < 5; i++) block.Vertices.push_back(vec3(float(i), 0, 0));
	for (int i = 0; i < 8; i++) block.UVs.push_back({float(i) / 8, float(i)});
	block.Faces = {Textured(3, 0, 4, 7, 1, 1, "a.psd"), Textured(4, 3, 0, 1, 2, 1, "b.psd")};
	file.Blocks = {block};
	MeshModel model(file, "pairs.vmm");

	const MeshModel::MeshData& mesh = model.GetMesh(0);
	// Keys: (0,1) (3,2) (3,7) (4,1); vertices 1 and 2 are never used and dropped.
	ASSERT_EQ(mesh.Vertices.size(), 4u);
	const float expectedX[] = {0, 3, 3, 4};
	const float expectedV[] = {1, 2, 7, 1};
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(mesh.Vertices[i].x, expectedX[i]) << i;
		EXPECT_EQ(mesh.UVs[2 * i + 1], expectedV[i]) << i;
	}
	// The first face's pairs (3,7) (0,1) (4,1) sit at places 2, 0 and 3 of the sorted keys; the
	// second's (4,1) (3,2) (0,1) at 3, 1 and 0.
	EXPECT_EQ(mesh.Indices, (std::vector<uint16_t>{2, 0, 3, 3, 1, 0}));
	EXPECT_EQ(mesh.FaceCount, 2);
	// These counts are of the file's lists, not of the four vertices that were output.
	EXPECT_EQ(mesh.VertexCount, 5);
	EXPECT_EQ(mesh.UVCount, 8);
	// Only the first texture named in a block is used.
	EXPECT_EQ(TextureLog::Loaded, std::vector<std::string>{"a.psd"});
	EXPECT_EQ(static_cast<FakeTexture*>(mesh.Texture)->Name, "a.psd");
}

TEST_F(MeshModelTest, RadiusCoversEveryFileVertexUsedOrNot)
{
	MeshModel model(SmallFile(), "small.vmm");
	ASSERT_EQ(model.GetMeshCount(), 2);
	EXPECT_FLOAT_EQ(model.GetMesh(0).Radius, std::sqrt(2.0f));
	EXPECT_FLOAT_EQ(model.GetMesh(1).Radius, 10);
	EXPECT_TRUE(model.GetMesh(1).Indices.empty());
	EXPECT_FLOAT_EQ(model.Radius, 10);
}

TEST_F(MeshModelTest, UntexturedFacesUseUVEntryZero)
{
	VMMFile file;
	VMMBlock block;
	block.Vertices = {vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)};
	block.Faces = {Plain(0, 1, 2, 7)}; // no UV list at all
	file.Blocks = {block};
	MeshModel model(file, "plain.vmm");
	const MeshModel::MeshData& mesh = model.GetMesh(0);
	EXPECT_EQ(mesh.Texture, nullptr);
	EXPECT_EQ(mesh.Indices, (std::vector<uint16_t>{0, 1, 2}));
	// Three output vertices with two floats each, all zero because there is no entry zero to read.
	EXPECT_EQ(mesh.UVs, std::vector<float>(6, 0.0f));
}

// A block of 257 x 256 possible corners whose faces use the first `corners`.
VMMFile ManyCorners(int corners)
{
	VMMFile file;
	VMMBlock block;
	block.Vertices.resize(257);
	block.UVs.resize(256);
	for (int k = 0; k < corners; k += 3) {
		uint16_t v[3], u[3];
		for (int c = 0; c < 3; c++) {
			// Corner number key stands for vertex key / 256 with UV key % 256. The clamp fills up
			// the last face by repeating the final corner: 65536 corners end in a face that uses
			// 65535 three times. Corner 65536 needs vertex 256, hence the 257 vertices.
			const int key = std::min(k + c, corners - 1);
			v[c] = static_cast<uint16_t>(key / 256);
			u[c] = static_cast<uint16_t>(key % 256);
		}
		block.Faces.push_back(Textured(v[0], v[1], v[2], u[0], u[1], u[2], "c.psd"));
	}
	file.Blocks = {block};
	return file;
}

TEST_F(MeshModelTest, AtMost65536DistinctCornersFitOneBlock)
{
	// Indices are 16 bits wide, so 65536 corners use them up exactly, the last being 65535. One
	// corner more must be refused, not wrapped.
	MeshModel fits(ManyCorners(65536), "fits.vmm");
	EXPECT_EQ(fits.GetMesh(0).Vertices.size(), 65536u);
	EXPECT_EQ(fits.GetMesh(0).Indices.back(), 65535);
	const std::string message = ErrorOf([] { MeshModel(ManyCorners(65537), "big.vmm"); });
	EXPECT_NE(message.find("65537 distinct corners"), std::string::npos) << message;
}

TEST_F(MeshModelTest, TheLoaderReadsThroughTheMountainDirectory)
{
	// Writing this file creates the directory, which VMM::WriteFile would not do.
	Dir.Write("mountain/readme.txt", "");
	VMM::WriteFile(Dir / "mountain/hut.vmm", SmallFile());
	Utility::SetDefaultPath("mountain");
	std::unique_ptr<GModel> model(Model::LoadGModel("hut.vmm"));
	auto* mesh = dynamic_cast<MeshModel*>(model.get());
	ASSERT_NE(mesh, nullptr);
	EXPECT_EQ(mesh->GetMeshCount(), 2);
	Utility::SetDefaultPath("");
	EXPECT_EQ(ErrorOf([] { InitMeshModel::VMMLoader("absent.vmm"); }), "Can't open file 'absent.vmm' for input.");
}

} // namespace
