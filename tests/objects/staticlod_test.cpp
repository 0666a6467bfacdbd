/*
 * Checks level-of-detail models from their file bytes up to the choice and drawing of a level. The
 * first tests encode a LODFile, or lay out raw bytes by hand, and pass them to LOD::Decode through
 * the Decode helper. The next ones fill a StaticLOD with Probe models, whose static record of
 * draws and destructions is shared between tests and so has to be reset before use. The last ones
 * write files to the fixture's directory and load them by name through Model::LoadGModel,
 * including files that nest or loop.
 */
#include "objectfixture.h"

#include "math/view.h"

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// DistancesMustBeFiniteAndNotNegative patches bytes at an offset worked out from the first name
// here, so a change to "near.vmm" has to be made there too.
LODFile ThreeLevels()
{
	LODFile file;
	file.Levels = {{0, "near.vmm"}, {50, "figure/mid.vmm"}, {200, "far.psd"}};
	return file;
}

LODFile Decode(const std::vector<uint8_t>& bytes)
{
	BinaryReader reader(bytes, "test.lod");
	return LOD::Decode(reader);
}

TEST(LODFile, WriteThenReadGivesTheSameLevels)
{
	const LODFile file = ThreeLevels();
	const LODFile back = Decode(LOD::Encode(file));
	ASSERT_EQ(back.Levels.size(), file.Levels.size());
	for (size_t i = 0; i < file.Levels.size(); i++) {
		EXPECT_EQ(back.Levels[i].Distance, file.Levels[i].Distance);
		EXPECT_EQ(back.Levels[i].ModelName, file.Levels[i].ModelName);
	}
}

TEST(LODFile, EveryPrefixFailsWithAnError)
{
	const std::vector<uint8_t> bytes = LOD::Encode(ThreeLevels());
	// The full length is left out because that file is valid; length 0, an empty file, is
	// included.
	for (size_t length = 0; length < bytes.size(); length++) {
		SCOPED_TRACE(length);
		EXPECT_THROW(Decode(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length)), Error);
	}
}

// Writes three 32-bit header fields, then one distance of 10 and the name text. Only one distance
// is written whatever count says, so 1 is the only count that matches the data. The caller
// supplies the line end within lines, which lets a case leave it out or spoil it.
std::vector<uint8_t> RawLOD(int32_t signature, int32_t version, int32_t count, const std::string& lines)
{
	BinaryWriter out;
	out.I32(signature);
	out.I32(version);
	out.I32(count);
	out.Float(10);
	out.Write(lines.data(), lines.size());
	return out.Data();
}

TEST(LODFile, MalformedFilesFailWithAClearError)
{
	const struct {
		const char* Name;
		std::vector<uint8_t> Bytes;
		const char* Expected;
	} cases[] = {
		{"bad signature", RawLOD(4476749, 1, 1, "a.vmm\n"), "StaticLOD: Unknown file type; looking for LOD"},
		{"version 2", RawLOD(LOD::SIGNATURE, 2, 1, "a.vmm\n"), "StaticLOD: incompatible file version"},
		{"negative count", RawLOD(LOD::SIGNATURE, 1, -1, "a.vmm\n"), "negative level count"},
		{"huge count", RawLOD(LOD::SIGNATURE, 1, 1 << 30, "a.vmm\n"), "level count"},
		{"over-long name", RawLOD(LOD::SIGNATURE, 1, 1, std::string(255, 'a') + "\n"), "longer than 254"},
		{"unterminated name", RawLOD(LOD::SIGNATURE, 1, 1, "a.vmm"), "unterminated"},
		{"CR before the LF", RawLOD(LOD::SIGNATURE, 1, 1, "a.vmm\r\n"), "CR"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.Name);
		// ErrorOf gives an empty string when nothing is thrown, so a file accepted by mistake
		// fails the search below.
		const std::string message = ErrorOf([&] { Decode(c.Bytes); });
		EXPECT_NE(message.find(c.Expected), std::string::npos) << message;
	}
	// A 254-character name is the longest that fits.
	EXPECT_NO_THROW(Decode(RawLOD(LOD::SIGNATURE, 1, 1, std::string(250, 'a') + ".vmm\n")));
}

TEST(LODFile, DistancesMustBeFiniteAndNotNegative)
{
	const float inf = std::numeric_limits<float>::infinity();
	// Minus zero is accepted because it compares equal to 0, while -denorm_min, the negative
	// number closest to zero, is refused: the bound is exactly zero, with no tolerance.
	const struct {
		float Distance;
		bool Accepted;
	} cases[] = {
		{0, true}, {-0.0f, true}, {std::numeric_limits<float>::max(), true}, {-1, false}, {-inf, false}, {inf, false},
		{std::numeric_limits<float>::quiet_NaN(), false}, {-std::numeric_limits<float>::denorm_min(), false},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.Distance);
		LODFile file = ThreeLevels();
		file.Levels[1].Distance = c.Distance;
		if (c.Accepted) {
			EXPECT_EQ(Decode(LOD::Encode(file)).Levels[1].Distance, c.Distance);
			continue;
		}
		EXPECT_THROW(LOD::Encode(file), Error);
		// The same bytes as a writer without the check would give.
		std::vector<uint8_t> bytes = LOD::Encode(ThreeLevels());
		// Offset of the second level's distance: 12 bytes of header, 4 for the first distance and
		// 9 for "near.vmm" with its line feed, which makes 25.
		const size_t at = 12 + 4 + std::string("near.vmm\n").size();
		uint32_t bits;
		std::memcpy(&bits, &c.Distance, 4);
		// Stores the lowest byte first whatever the byte order of the host.
		for (int i = 0; i < 4; i++) bytes[at + i] = uint8_t(bits >> (8 * i));
		const std::string message = ErrorOf([&] { Decode(bytes); });
		EXPECT_NE(message.find("level distance"), std::string::npos) << message;
	}
}

TEST(LODFile, NamesAreLowerCasedAndLevelsMayNestButNotClimb)
{
	LODFile mixed;
	mixed.Levels = {{0, "Near.VMM"}, {80, "Far/Other.LOD"}};
	const LODFile back = Decode(LOD::Encode(mixed));
	EXPECT_EQ(back.Levels[0].ModelName, "near.vmm");
	EXPECT_EQ(back.Levels[1].ModelName, "far/other.lod");
	// Folders inside a name are kept, but a name that climbs out with ../ is refused already when
	// encoding.
	LODFile climbing;
	climbing.Levels = {{0, "../x.vmm"}};
	EXPECT_THROW(LOD::Encode(climbing), Error);
}

// Level models that note when they are drawn and destroyed.
struct Probe : GModel {
	// Static because the StaticLOD deletes its probes, and the record has to outlive them.
	static inline std::vector<int> Drawn;
	static inline int Destroyed = 0;
	Probe(int id, float radius) : Id(id) { Radius = radius; }
	~Probe() override { Destroyed++; }
	void Render(ViewState&, int) override { Drawn.push_back(Id); }
	int Id;
};

TEST(StaticLODModel, TheLevelIsChosenByDepthFromTheFarEnd)
{
	StaticLOD lod;
	lod.AddLevel(0, new Probe(0, 1));
	lod.AddLevel(50, new Probe(1, 1));
	lod.AddLevel(200, new Probe(2, 1));
	// A level takes over only once the depth is greater than its distance: 50 still gives level 0,
	// 60 gives level 1. Depths of 0 and below exceed no level's distance, and the answer is then
	// the last level, 2.
	const struct {
		float Depth;
		int Level;
	} cases[] = {{10, 0}, {50, 0}, {60, 1}, {200, 1}, {250, 2}, {-5, 2}, {0, 2}};
	for (const auto& c : cases) {
		EXPECT_EQ(lod.ChooseLevel(c.Depth), c.Level) << c.Depth;
		Probe::Drawn.clear();
		ViewState view;
		// The sideways offset shows that only z counts: at depth 50 the straight-line distance is
		// about 50.13, which would already pick level 1.
		view.ViewMatrix.Origin = vec3(3, -2, c.Depth);
		lod.Render(view, 0);
		EXPECT_EQ(Probe::Drawn, std::vector<int>{c.Level}) << c.Depth;
	}
	EXPECT_EQ(StaticLOD().ChooseLevel(10), -1);
}

TEST(StaticLODModel, OwnsItsLevelsAndEnclosesTheLargest)
{
	Probe::Destroyed = 0;
	{
		StaticLOD lod;
		lod.AddLevel(0, new Probe(0, 4));
		lod.AddLevel(30, nullptr); // a level that draws nothing
		lod.AddLevel(90, new Probe(1, 2.5f));
		EXPECT_EQ(lod.Radius, 4);
		ViewState view;
		// Depth 40 is past 30 but not past 90, so the null level is the one chosen.
		view.ViewMatrix.Origin.z = 40;
		Probe::Drawn.clear();
		lod.Render(view, 0);
		EXPECT_TRUE(Probe::Drawn.empty());
	}
	// The block has ended and lod has deleted its two probes; the null level adds nothing to the
	// count.
	EXPECT_EQ(Probe::Destroyed, 2);
}

class LODLoaderTest : public ModelFixture {};

TEST_F(LODLoaderTest, LevelsLoadThroughTheRegistryLoaders)
{
	VMMFile mesh;
	VMMBlock block;
	// This vertex lies 10 from the origin (6, 8, 10), which is the radius expected of the loaded
	// model.
	block.Vertices = {vec3(0, 6, 8)};
	mesh.Blocks = {block};
	VMM::WriteFile(Dir / "near.vmm", mesh);
	LODFile file;
	file.Levels = {{0, "NEAR.vmm"}, {100, "near.vmm"}};
	LOD::WriteFile(Dir / "hut.lod", file);

	std::unique_ptr<GModel> model(Model::LoadGModel("hut.lod"));
	auto* lod = dynamic_cast<StaticLOD*>(model.get());
	ASSERT_NE(lod, nullptr);
	ASSERT_EQ(lod->GetLevelCount(), 2);
	EXPECT_NE(lod->GetLevel(0).Model, lod->GetLevel(1).Model); // each level its own model
	EXPECT_FLOAT_EQ(lod->Radius, 10);

	// A level that cannot load fails the whole file and leaks nothing.
	file.Levels.push_back({200, "missing.vmm"});
	LOD::WriteFile(Dir / "broken.lod", file);
	// The delete only matters if the load succeeds unexpectedly; on the expected path LoadGModel
	// throws first.
	EXPECT_EQ(ErrorOf([] { delete Model::LoadGModel("broken.lod"); }), "Can't open file 'missing.vmm' for input.");
}

// A level may be another level-of-detail file, to any depth up to the limit, but not
// one of the files it is a level of; a refused load leaves nothing behind (the leak
// checker would say), so the next load starts afresh.
TEST_F(LODLoaderTest, LevelsNestButNeverLoop)
{
	VMMFile mesh;
	VMMBlock block;
	block.Vertices = {vec3(0, 3, 4)};
	mesh.Blocks = {block};
	VMM::WriteFile(Dir / "leaf.vmm", mesh);
	// Distances follow the place in the list (0, 100, 200), so the first name is level 0, the one
	// the depth count below follows.
	auto write = [&](const std::string& name, std::vector<std::string> levels) {
		LODFile file;
		for (size_t i = 0; i < levels.size(); i++) file.Levels.push_back({float(i) * 100, levels[i]});
		LOD::WriteFile(Dir / name, file);
	};
	// chain0.lod > chain1.lod > ... > chainN.lod > leaf.vmm: N + 1 files deep.
	auto writeChain = [&](size_t files) {
		for (size_t i = 0; i < files; i++) {
			write("chain" + std::to_string(i) + ".lod",
				{i + 1 < files ? "chain" + std::to_string(i + 1) + ".lod" : "leaf.vmm", "leaf.vmm"});
		}
	};
	write("outer.lod", {"leaf.vmm", "inner.lod"});
	write("inner.lod", {"leaf.vmm", "leaf.vmm"});
	write("self.lod", {"leaf.vmm", "Self.LOD"});
	write("ping.lod", {"pong.lod"});
	write("pong.lod", {"leaf.vmm", "ping.lod"});

	// Each prepare has to run just before its own case, because both chain cases write the same
	// names: with 8 files chain7.lod leads to leaf.vmm, and the 9-file chain rewrites it to lead
	// to chain8.lod.
	const struct Case {
		const char* name;
		std::function<void()> prepare;
		const char* file;
		const char* refusal; // empty: it loads
	} cases[] = {
		{"one level nested", [] {}, "outer.lod", ""},
		{"naming itself", [] {}, "self.lod", "'self.lod' is a level of itself (self.lod > self.lod)"},
		{"a loop of two", [] {}, "ping.lod", "'ping.lod' is a level of itself (ping.lod > pong.lod > ping.lod)"},
		{"as deep as allowed", [&] { writeChain(LOD::MAX_NESTING); }, "chain0.lod", ""},
		{"one deeper", [&] { writeChain(LOD::MAX_NESTING + 1); }, "chain0.lod", "nest more than 8 deep"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		c.prepare();
		const std::string message = ErrorOf([&] {
			std::unique_ptr<GModel> model(Model::LoadGModel(c.file));
			auto* lod = dynamic_cast<StaticLOD*>(model.get());
			// A failed assertion leaves only this lambda, so the loop still goes on to the next
			// case.
			ASSERT_NE(lod, nullptr);
			// The innermost mesh reaches the outermost radius.
			EXPECT_FLOAT_EQ(lod->Radius, 5);
			const StaticLOD* inner = lod;
			int depth = 1;
			// Counts files by following level 0 until it is no longer a StaticLOD. In outer.lod
			// the nested file is level 1, so the count stays at 1 there, and it is compared for
			// the chain alone.
			while (const auto* next = dynamic_cast<const StaticLOD*>(inner->GetLevel(0).Model)) {
				inner = next;
				depth++;
			}
			if (std::string(c.file) == "chain0.lod") EXPECT_EQ(depth, int(LOD::MAX_NESTING));
		});
		if (*c.refusal) EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
		else EXPECT_EQ(message, "");
	}
}

} // namespace
