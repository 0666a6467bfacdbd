// The textures velmora-texturegen writes, read back with the game's Photoshop reader
// and held to what the game's users of each image need.

#include "core/binaryreader.h"
#include "image/psdread.h"
#include "support/tempdir.h"
#include "terrain/surfaceshader.h"
#include "tests/assets/generatortool.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Selects the tests an image takes part in: NONE means three channels in the file, BINARY goes
// through the icon test, SOFT through the fringe test.
enum class Alpha {
	NONE,   // three channels: opaque
	BINARY, // drawn 1:1 without mipmaps: every texel opaque or clear
	SOFT,   // blended and mipmapped
};

// One row per file the generator must write. The tests loop over these rows and skip those whose
// fields do not concern them, so a new texture is covered by adding a row.
struct Expected {
	const char* name;
	Alpha alpha;
	bool tiles;            // repeated across the terrain or the sky
	// Zero is also checked: such an image must carry no resolution resource at all.
	float printedSize = 0; // size output of the resolution resource; 0: none wanted
};

// The snowflake's printed size is in centimetres (the game scales by 0.01); the spray
// particle's is used as metres as it stands.
const Expected TEXTURES[] = {
	{"forest0.psd", Alpha::NONE, true},
	{"forest1.psd", Alpha::NONE, true},
	{"ice0.psd", Alpha::NONE, true},
	{"ice1.psd", Alpha::NONE, true},
	{"granular0.psd", Alpha::NONE, true},
	{"granular1.psd", Alpha::NONE, true},
	{"hardpack0.psd", Alpha::NONE, true},
	{"hardpack1.psd", Alpha::NONE, true},
	{"powder0.psd", Alpha::NONE, true},
	{"powder1.psd", Alpha::NONE, true},
	{"rock0.psd", Alpha::NONE, true},
	{"rock1.psd", Alpha::NONE, true},
	{"sand0.psd", Alpha::NONE, true},
	{"sand1.psd", Alpha::NONE, true},
	{"asphalt0.psd", Alpha::NONE, true},
	{"asphalt1.psd", Alpha::NONE, true},
	{"water0.psd", Alpha::NONE, true},
	{"water1.psd", Alpha::NONE, true},
	{"detail.psd", Alpha::NONE, true},
	{"shadetable.psd", Alpha::NONE, false},
	{"skydome.psd", Alpha::NONE, false},
	{"cloud0.psd", Alpha::SOFT, true},
	{"snowflake.psd", Alpha::SOFT, false, 5.0f},
	{"snow-particle.psd", Alpha::SOFT, false, 0.15f},
	{"cursor.psd", Alpha::BINARY, false},
	{"arrow-cursor.psd", Alpha::BINARY, false},
	{"cross-cursor.psd", Alpha::BINARY, false},
	{"mapcursor.psd", Alpha::BINARY, false},
	{"dropmarker.psd", Alpha::BINARY, false},
	{"rewind-icon.psd", Alpha::BINARY, false},
};

// Stems of the surface images, each completed with 0 or 1 and ".psd". The length of this list is
// also the number of types the surface shader must report.
const char* const SURFACE_TYPES[] = {"forest", "ice", "granular", "hardpack", "powder", "rock", "sand", "asphalt",
	"water"};

// Rows are stored one after another, so the index is y * width + x. Channels 0 to 2 are red, green
// and blue, 3 is alpha. The coordinates are not checked, and the result is unsigned, so cast
// before subtracting.
uint32_t Channel(const bitmap32& b, int x, int y, int c)
{
	return PixelChannel(b.data[size_t(y) * b.width + x], c);
}

// Mean absolute difference between neighbouring texels across the image's wrap (last
// column to first, or last row to first) and between all interior neighbours along
// the same axis, over every channel.
struct Steps {
	double wrap = 0, interior = 0;
};

// Both sums become means per texel and channel, so images of different sizes compare alike. The
// interior mean divides by along - 1, so the side measured must have at least two texels.
Steps NeighbourSteps(const bitmap32& b, bool alongX)
{
	const int along = alongX ? b.width : b.height, across = alongX ? b.height : b.width;
	// Here i runs along the measured axis and j across it. Swapping them for the vertical case
	// lets one loop serve both directions.
	auto at = [&](int i, int j, int c) { return double(alongX ? Channel(b, i, j, c) : Channel(b, j, i, c)); };
	Steps s;
	for (int j = 0; j < across; j++) {
		for (int c = 0; c < 4; c++) {
			s.wrap += std::fabs(at(along - 1, j, c) - at(0, j, c));
			for (int i = 0; i + 1 < along; i++) s.interior += std::fabs(at(i + 1, j, c) - at(i, j, c));
		}
	}
	s.wrap /= across * 4.0;
	s.interior /= across * 4.0 * (along - 1);
	return s;
}

// A seam is a wrap step well above the image's ordinary neighbour step.
bool Continues(const Steps& s)
{
	// The factor allows for ordinary variation. The added half keeps a nearly flat image, whose
	// interior step is close to 0, from failing over a tiny wrap step.
	return s.wrap <= 1.5 * s.interior + 0.5;
}

class TextureFiles : public ::testing::Test {
protected:
	// Runs once for the whole suite, so the generator writes its files a single time and the tests
	// share them. Tests must therefore only read from Output.
	static void SetUpTestSuite()
	{
		Output = new TempDir;
		Status = GeneratorTool::Run("texturegen", "--out '" + Output->Path() + "'");
	}

	static void TearDownTestSuite()
	{
		delete Output;
		Output = nullptr;
	}

	void SetUp() override
	{
		// A fatal failure in SetUp makes the framework skip the test body, so no test goes on to
		// read files that were never written.
		ASSERT_EQ(Status, 0) << "velmora-texturegen failed or is not built: " << GeneratorTool::Path("texturegen");
	}

	static std::unique_ptr<bitmap32> Load(const std::string& name, PSDRead::ImageInfo* info = nullptr)
	{
		return PSDRead::Load(*Output / name, info);
	}

	static const Expected& Find(const std::string& name)
	{
		for (const Expected& e : TEXTURES) {
			if (name == e.name) return e;
		}
		throw std::runtime_error("no expectation for " + name);
	}

	static TempDir* Output;
	static int Status;
};

TempDir* TextureFiles::Output = nullptr;
// Any value but 0 counts as failure, so the tests cannot pass before the generator has run.
int TextureFiles::Status = -1;

TEST_F(TextureFiles, EveryTextureLoadsWithPowerOfTwoSidesTheRendererKeeps)
{
	// Names are struck off as the rows find them. A failed erase is a missing file, and whatever
	// remains at the end is a file without a row.
	std::set<std::string> written;
	for (const auto& entry : std::filesystem::directory_iterator(Output->Path())) {
		written.insert(entry.path().filename().string());
	}
	for (const Expected& e : TEXTURES) {
		SCOPED_TRACE(e.name);
		EXPECT_EQ(written.erase(e.name), 1u) << "not written";
		PSDRead::ImageInfo info;
		std::unique_ptr<bitmap32> image;
		ASSERT_NO_THROW(image = Load(e.name, &info));
		// The cast is needed because has_single_bit takes only unsigned types. A side of 0 has no
		// bit set and fails too.
		EXPECT_TRUE(std::has_single_bit(unsigned(info.width)) && std::has_single_bit(unsigned(info.height)))
			<< info.width << " x " << info.height;
		// Wider than 256 or 512 rows and more would be shrunk at every load.
		EXPECT_LE(info.width, 256);
		EXPECT_LE(info.height, 256);
		EXPECT_EQ(info.channels, e.alpha == Alpha::NONE ? 3 : 4);
		EXPECT_EQ(info.hasResolution, e.printedSize > 0);
	}
	// The message is evaluated only when the check fails, so begin() is dereferenced only on a set
	// that is not empty.
	EXPECT_TRUE(written.empty()) << "unexpected file " << *written.begin();
}

TEST_F(TextureFiles, SurfaceImagesShareOneSquareSizeWithEightMipLevels)
{
	const auto first = Load("forest0.psd");
	EXPECT_EQ(first->width, first->height);
	// Halving 128 gives 128, 64, 32, 16, 8, 4, 2, 1: eight levels.
	EXPECT_GE(first->width, 128) << "eight levels need 128 texels";
	for (const char* type : SURFACE_TYPES) {
		for (int variant = 0; variant < 2; variant++) {
			const std::string name = std::string(type) + std::to_string(variant) + ".psd";
			const auto image = Load(name);
			EXPECT_EQ(image->width, first->width) << name;
			EXPECT_EQ(image->height, first->height) << name;
		}
	}
}

TEST_F(TextureFiles, TilingImagesContinueAcrossTheirEdges)
{
	for (const Expected& e : TEXTURES) {
		if (!e.tiles) continue;
		SCOPED_TRACE(e.name);
		const auto image = Load(e.name);
		// The axes are judged separately, so a seam in one direction cannot be averaged away by a
		// smooth wrap in the other.
		for (bool alongX : {true, false}) {
			const Steps s = NeighbourSteps(*image, alongX);
			EXPECT_TRUE(Continues(s)) << (alongX ? "left/right" : "top/bottom") << " seam: step " << s.wrap
									  << " against " << s.interior << " inside";
		}
	}
}

// Proves that the measure can fail. Along x only red changes: the wrap step is 252 / 4 = 63 over
// the four channels, the interior step 4 / 4 = 1. The limit is 1.5 * 1 + 0.5 = 2, so the seam is
// found. Green does the same along y.
TEST(TextureSeamMeasure, FindsTheSeamOfAnImageThatDoesNotTile)
{
	bitmap32 ramp(64, 64);
	for (int y = 0; y < 64; y++) {
		for (int x = 0; x < 64; x++) ramp.data[y * 64 + x] = MakePixel(x * 4, y * 4, 128, 255);
	}
	EXPECT_FALSE(Continues(NeighbourSteps(ramp, true)));
	EXPECT_FALSE(Continues(NeighbourSteps(ramp, false)));
}

TEST_F(TextureFiles, SurfacePairsMatchInToneButDifferInDetail)
{
	// The shader picks one of the pair per texel by noise: a difference in tone would
	// show as blotches, identical images as the plain repeat.
	for (const char* type : SURFACE_TYPES) {
		SCOPED_TRACE(type);
		const auto a = Load(std::string(type) + "0.psd"), b = Load(std::string(type) + "1.psd");
		// Both images are walked with one flat index below, so the counts must agree before any
		// texel is read.
		ASSERT_EQ(a->PixelCount(), b->PixelCount());
		double meanA[3] = {}, meanB[3] = {};
		for (int i = 0; i < a->PixelCount(); i++) {
			for (int c = 0; c < 3; c++) {
				meanA[c] += PixelChannel(a->data[i], c);
				meanB[c] += PixelChannel(b->data[i], c);
			}
		}
		// Pooled over the three channels, but each value is taken relative to its own channel's
		// mean. Otherwise the common colour of the pair would itself count as likeness.
		double covariance = 0, varianceA = 0, varianceB = 0;
		for (int c = 0; c < 3; c++) {
			meanA[c] /= a->PixelCount();
			meanB[c] /= b->PixelCount();
			EXPECT_NEAR(meanA[c], meanB[c], 3.0) << "channel " << c;
			for (int i = 0; i < a->PixelCount(); i++) {
				const double da = PixelChannel(a->data[i], c) - meanA[c], db = PixelChannel(b->data[i], c) - meanB[c];
				covariance += da * db;
				varianceA += da * da;
				varianceB += db * db;
			}
		}
		// This is the correlation coefficient: 1 for identical pictures, about 0 for unrelated
		// ones. Two flat images give 0 / 0, which is not a number and fails the comparison as
		// well.
		EXPECT_LT(covariance / std::sqrt(varianceA * varianceB), 0.5) << "the pair is nearly one picture";
	}
}

TEST_F(TextureFiles, IconsAreOpaqueOrClearWithTheirHotSpotsWhereTheGameDrawsThem)
{
	for (const Expected& e : TEXTURES) {
		if (e.alpha != Alpha::BINARY) continue;
		SCOPED_TRACE(e.name);
		const auto image = Load(e.name);
		std::map<uint32_t, int> alphas;
		for (int i = 0; i < image->PixelCount(); i++) alphas[PixelChannel(image->data[i], 3)]++;
		// Must come before the two lookups below, because operator[] inserts a missing key and
		// would change the size. Two distinct values, with both 0 and 255 present, leave no room
		// for a third.
		EXPECT_EQ(alphas.size(), 2u) << "alpha values other than 0 and 255";
		EXPECT_GT(alphas[0], 0);
		EXPECT_GT(alphas[255], 0);
	}
	// The pointer icons are drawn centred on the pointer; the heli-drop cursor with its
	// top-left corner there. Pointing icons have nothing above and left of the tip.
	struct HotSpot {
		const char* name;
		bool centred;
		bool pointing;
	};
	for (const HotSpot& h : {HotSpot{"arrow-cursor.psd", true, true}, HotSpot{"cross-cursor.psd", true, false},
			 HotSpot{"dropmarker.psd", true, false}, HotSpot{"mapcursor.psd", false, true}}) {
		SCOPED_TRACE(h.name);
		const auto image = Load(h.name);
		// A 32 by 32 centred icon has its hot spot at texel 16, 16.
		const int hx = h.centred ? image->width / 2 : 0, hy = h.centred ? image->height / 2 : 0;
		EXPECT_EQ(Channel(*image, hx, hy, 3), 255u) << "hot spot texel is clear";
		if (!h.pointing) continue;
		// Covers the quadrant strictly above and left of the tip. With the hot spot in the corner,
		// hx and hy are 0 and there is nothing to check.
		for (int y = 0; y < hy; y++) {
			for (int x = 0; x < hx; x++) EXPECT_EQ(Channel(*image, x, y, 3), 0u) << x << ", " << y;
		}
	}
}

TEST_F(TextureFiles, BlendedImagesHaveNoDarkFringesAndSpritesClearBorders)
{
	for (const Expected& e : TEXTURES) {
		if (e.alpha != Alpha::SOFT) continue;
		SCOPED_TRACE(e.name);
		const auto image = Load(e.name);
		// Mipmapping averages colour regardless of alpha: clear texels must carry the
		// colour of the visible ones, or the rims turn grey.
		double clear[3] = {}, solid[3] = {};
		int clearCount = 0, solidCount = 0;
		for (int i = 0; i < image->PixelCount(); i++) {
			const uint32_t a = PixelChannel(image->data[i], 3);
			for (int c = 0; c < 3; c++) {
				if (a == 0) clear[c] += PixelChannel(image->data[i], c);
				if (a >= 128) solid[c] += PixelChannel(image->data[i], c);
			}
			clearCount += a == 0;
			solidCount += a >= 128;
		}
		// Both counts are divisors below, so an image lacking either group has to stop here.
		ASSERT_GT(clearCount, 0);
		ASSERT_GT(solidCount, 0);
		for (int c = 0; c < 3; c++) EXPECT_NEAR(clear[c] / clearCount, solid[c] / solidCount, 24.0) << "channel " << c;
		// A tiling image continues into its own copy, so visible texels on its border are right.
		if (e.tiles) continue;
		// A sprite's quad must not show its edge.
		for (int i = 0; i < image->width; i++) {
			// One index walks all four borders, which relies on the sprite being square.
			EXPECT_EQ(Channel(*image, i, 0, 3), 0u);
			EXPECT_EQ(Channel(*image, i, image->height - 1, 3), 0u);
			EXPECT_EQ(Channel(*image, 0, i, 3), 0u);
			EXPECT_EQ(Channel(*image, image->width - 1, i, 3), 0u);
		}
	}
}

TEST_F(TextureFiles, SpriteSizesComeFromTheResolutionResource)
{
	for (const Expected& e : TEXTURES) {
		if (e.printedSize <= 0) continue;
		SCOPED_TRACE(e.name);
		// The game's own entry, with outputs preset as the callers do.
		float width = -1, height = -1;
		std::unique_ptr<bitmap32> image(PSDRead::ReadImageData32((*Output / e.name).c_str(), &width, &height));
		ASSERT_TRUE(image);
		// The tolerance is a thousandth of the size: 0.005 for a size of 5, 0.00015 for 0.15.
		EXPECT_NEAR(width, e.printedSize, e.printedSize * 0.001);
		EXPECT_NEAR(height, e.printedSize, e.printedSize * 0.001);
	}
}

TEST_F(TextureFiles, ShadeTableBrightensWithTheLightValueUpToWhite)
{
	const auto table = Load("shadetable.psd");
	// The table is read as the first 256 texels in row order, whatever the image's width, with the
	// light value as index.
	ASSERT_GE(table->PixelCount(), 256);
	for (int c = 0; c < 3; c++) {
		SCOPED_TRACE(c);
		// Equal neighbours are allowed, so the curve may level out, but no channel may ever drop.
		for (int i = 1; i < 256; i++) EXPECT_GE(PixelChannel(table->data[i], c), PixelChannel(table->data[i - 1], c)) << i;
		EXPECT_GE(PixelChannel(table->data[255], c), 250u);
		EXPECT_LE(PixelChannel(table->data[0], c), 80u);
	}
}

TEST_F(TextureFiles, SkyDomeTopRowGradesFromTheHorizonToTheZenith)
{
	const auto sky = Load("skydome.psd");
	ASSERT_GE(sky->width, 15) << "one texel per dome ring";
	// Sum of red, green and blue in the top row, where texel 0 is the horizon and texel 14 the
	// zenith.
	auto brightness = [&](int x) { return Channel(*sky, x, 0, 0) + Channel(*sky, x, 0, 1) + Channel(*sky, x, 0, 2); };
	EXPECT_GT(brightness(0), brightness(14));
	EXPECT_GT(Channel(*sky, 14, 0, 2), Channel(*sky, 14, 0, 0)) << "the zenith is blue";
	for (int x = 1; x < 15; x++) {
		for (int c = 0; c < 3; c++) {
			// The casts matter: the channels are unsigned, and a step from 120 down to 100 would
			// otherwise wrap to a huge number.
			EXPECT_LE(std::abs(int(Channel(*sky, x, 0, c)) - int(Channel(*sky, x - 1, 0, c))), 40) << "ring " << x;
		}
	}
}

TEST_F(TextureFiles, TheSurfaceShaderLoadsEveryTypeAndTheShadeTable)
{
	// Module state: leave it as found for the tests that run after this one.
	uint8_t before[256][3];
	Surface::GetShadeTable(before);
	// A destructor does the restoring because a failed ASSERT returns from the test early. The
	// saved table is declared first and so outlives the reference held here.
	struct Restore {
		uint8_t (&table)[256][3];
		~Restore()
		{
			Surface::SetShadeTable(table);
			Surface::ClearSurfaceShader();
		}
	} restore{before};
	// From here on the bare file names given to the shader resolve in the generator's output
	// directory.
	ScopedChdir inData(Output->Path());
	ASSERT_NO_THROW(Surface::ResetSurfaceShader());
	EXPECT_EQ(Surface::GetSurfaceTypeCount(), int(std::size(SURFACE_TYPES)));
	Surface::LoadShadeTable("shadetable.psd");
	uint8_t shades[256][3];
	Surface::GetShadeTable(shades);
	const auto table = Load("shadetable.psd");
	for (int i = 0; i < 256; i++) {
		for (int c = 0; c < 3; c++) EXPECT_EQ(shades[i][c], PixelChannel(table->data[i], c)) << i;
	}
}

TEST_F(TextureFiles, ASecondRunWritesTheSameBytes)
{
	// A different directory, so the bytes may depend neither on the output path nor on anything
	// else that varies between runs.
	TempDir again;
	ASSERT_EQ(GeneratorTool::Run("texturegen", "--out '" + again.Path() + "'"), 0);
	for (const Expected& e : TEXTURES) {
		const std::vector<uint8_t> first = GeneratorTool::ReadBytes(*Output / e.name);
		// A missing file reads as empty, and two missing files would compare equal without this
		// check.
		EXPECT_FALSE(first.empty()) << e.name;
		EXPECT_EQ(GeneratorTool::ReadBytes(again / e.name), first) << e.name;
	}
}

TEST(TextureGenerator, WritesOnlyTheNamedTexturesAndRefusesUnknownNames)
{
	TempDir dir;
	ASSERT_EQ(GeneratorTool::Run("texturegen", "--out '" + dir.Path() + "' skydome.psd cursor.psd"), 0);
	std::set<std::string> written;
	for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
		written.insert(entry.path().filename().string());
	}
	// The listing was taken before the refused runs below, so it shows the effect of the named
	// textures alone.
	EXPECT_EQ(written, (std::set<std::string>{"skydome.psd", "cursor.psd"}));
	EXPECT_NE(GeneratorTool::Run("texturegen", "--out '" + dir.Path() + "' nosuch.psd"), 0);
	EXPECT_NE(GeneratorTool::Run("texturegen", "--frobnicate"), 0);
}

// The contact sheet: an opaque picture of every texture, PNG or PPM by its name.
TEST(TextureGenerator, ContactSheetIsAValidPngOrPpmAndWritesNothingElse)
{
	TempDir dir;
	ASSERT_EQ(GeneratorTool::Run("texturegen", "--sheet '" + (dir / "sheet.png") + "'"), 0);
	ASSERT_EQ(GeneratorTool::Run("texturegen", "--sheet '" + (dir / "sheet.ppm") + "'"), 0);
	EXPECT_NE(GeneratorTool::Run("texturegen", "--sheet '" + (dir / "sheet.gif") + "'"), 0);
	// Two entries are the two sheets: the refused GIF left nothing behind, and no texture was
	// written beside them.
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 2);

	BinaryReader png(GeneratorTool::ReadBytes(dir / "sheet.png"), "sheet.png");
	ASSERT_EQ(std::string(reinterpret_cast<const char*>(png.Take(8)), 8), "\x89PNG\r\n\x1a\n");
	// The header's 13 bytes are width and height at 4 each, then five single bytes.
	ASSERT_EQ(png.U32BE(), 13u);
	ASSERT_EQ(std::string(reinterpret_cast<const char*>(png.Take(4)), 4), "IHDR");
	const uint32_t width = png.U32BE(), height = png.U32BE();
	EXPECT_EQ(png.U8(), 8);
	EXPECT_EQ(png.U8(), 2); // RGB
	// The three remaining header bytes, then the chunk's checksum.
	png.Skip(3 + 4);
	// The image data: zlib stored blocks holding every scanline with its filter byte.
	const uint32_t dataLength = png.U32BE();
	ASSERT_EQ(std::string(reinterpret_cast<const char*>(png.Take(4)), 4), "IDAT");
	// The chunk length counts neither the type name nor the checksum, so measuring starts after
	// the name.
	const size_t dataStart = png.Tell();
	png.Skip(2); // zlib header
	uint64_t stored = 0;
	for (bool last = false; !last;) {
		// Bit 0 of a block's first byte marks the last block. A 16-bit length and its complement
		// follow, low byte first, unlike the big-endian numbers of the PNG chunks.
		last = png.U8() & 1;
		const uint16_t n = png.U16();
		// The operator ~ widens to int, so the cast back is needed: for length 5 the complement is
		// 0xFFFA, and inverting it gives 5 only in 16 bits.
		EXPECT_EQ(uint16_t(~png.U16()), n);
		png.Skip(n);
		stored += n;
	}
	// Each scanline is one filter byte and three bytes per pixel: a 100 by 50 sheet would store
	// 301 * 50 = 15050 bytes.
	EXPECT_EQ(stored, uint64_t(width * 3 + 1) * height);
	EXPECT_EQ(png.Tell() + 4, dataStart + dataLength) << "the checksum ends the data";

	const std::vector<uint8_t> ppm = GeneratorTool::ReadBytes(dir / "sheet.ppm");
	const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
	// Guards the header comparison, which would otherwise run its iterator past the end of a short
	// file.
	ASSERT_GE(ppm.size(), header.size());
	EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + header.size()), header);
	EXPECT_EQ(ppm.size(), header.size() + size_t(width) * height * 3);
}

} // namespace
