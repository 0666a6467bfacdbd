/*
 * Drives the surface shader from image files to finished tiles. The tests write small PSD images,
 * most of whose texels encode their own origin, load them, and compare level chains and generated
 * tiles with values computed here. The type images, the shade table and the flush hook are global,
 * so the fixture sets up its hook and scratch directory before each test and afterwards undoes
 * them along with whatever the test loaded. Flushes of the tile cache are seen only as a count.
 */
#include "terrain/surfaceshader.h"

#include "core/error.h"
#include "core/scriptfixture.h"
#include "core/updatestate.h"
#include "image/psdread.h"
#include "image/raster.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

using namespace Surface;

namespace {

constexpr int T = TILE_TEXELS;
constexpr int TABLE_TYPES = 9;

using PixelFunction = std::function<uint32_t(int x, int y)>;

// The images of the table identify themselves: red is 20 x type + 10 x which image,
// green and blue are the texel's column and row.
uint32_t TypeTexel(int type, int which, int x, int y) { return MakePixel(20 * type + 10 * which, x, y, 255); }

// Uniform inputs for GenerateTexture: every texel has the same light, type and noise, so an
// expected colour depends only on where the image is sampled.
struct Tile {
	uint8_t light[T][T];
	uint8_t type[T][T];
	uint16_t noise[T][T];

	Tile(uint8_t l, uint8_t t, uint16_t n)
	{
		std::memset(light, l, sizeof light);
		std::memset(type, t, sizeof type);
		for (auto& row : noise)
			for (uint16_t& v : row) v = n;
	}
};

} // namespace

class SurfaceShaderTest : public ScriptTest {
protected:
	void SetUp() override
	{
		ScriptTest::SetUp();
		// The shader opens its images by bare name, so the scratch directory has to be the working
		// directory before anything is loaded.
		chdir = std::make_unique<ScopedChdir>(dir.Path());
		SetFlushCacheFunction(&CountFlush);
		flushes = 0;
	}

	void TearDown() override
	{
		// With the hook gone first, resetting the table below cannot reach CountFlush.
		SetFlushCacheFunction(nullptr);
		CloseSurfaceShader();
		// The table outlives a test that sets its own; a name without a file brings back the
		// default ramp.
		LoadShadeTable("no shade table here.psd");
		chdir.reset();
		ScriptTest::TearDown();
	}

public: // for the tables of cases
	void WriteImage(const std::string& name, int width, int height, const PixelFunction& pixel)
	{
		bitmap32 image(width, height);
		for (int y = 0; y < height; y++)
			for (int x = 0; x < width; x++) image.data[y * width + x] = pixel(x, y);
		const std::vector<uint8_t> bytes = PSDRead::Encode(image, true);
		dir.Write(name, std::string(bytes.begin(), bytes.end()));
	}

	// Writes only the first level of each image, so the loader has to filter the smaller ones.
	// Rewriting the whole set also repairs an image spoiled by an earlier case.
	void WriteTypeImages(int size)
	{
		for (int t = 0; t < TABLE_TYPES; t++) {
			WriteImage(SurfaceInitTable[t].FirstImage, size, size, [=](int x, int y) { return TypeTexel(t, 0, x, y); });
			WriteImage(SurfaceInitTable[t].SecondImage, size, size, [=](int x, int y) { return TypeTexel(t, 1, x, y); });
		}
	}

	static std::string ResetError()
	{
		try {
			ResetSurfaceShader();
		} catch (const Error& e) {
			return e.GetMessage();
		}
		return "";
	}

	static void CountFlush() { flushes++; }
	static inline int flushes = 0;

	TempDir dir;
	std::unique_ptr<ScopedChdir> chdir;
};

TEST_F(SurfaceShaderTest, ResetLoadsBothImagesOfEveryTypeIntoEightLevels)
{
	WriteTypeImages(16);
	ResetSurfaceShader();
	ASSERT_EQ(GetSurfaceTypeCount(), TABLE_TYPES);
	const SurfaceTileInfo& powder = GetSurfaceImage(4, 1);
	// Each level halves the one before until 1 x 1, which then repeats: 16 reaches 1 at level 4.
	const int sizes[SURFACE_MIP_LEVELS] = {16, 8, 4, 2, 1, 1, 1, 1};
	for (int i = 0; i < SURFACE_MIP_LEVELS; i++) {
		ASSERT_TRUE(powder.Level[i]);
		EXPECT_EQ(powder.Level[i]->width, sizes[i]);
		EXPECT_EQ(powder.Level[i]->height, sizes[i]);
	}
	EXPECT_EQ(powder.Level[0]->data[3 * 16 + 5], TypeTexel(4, 1, 5, 3));
	const std::unique_ptr<bitmap32> half = SubFilter(*powder.Level[0]);
	EXPECT_EQ(std::memcmp(half->data, powder.Level[1]->data, 8 * 8 * 4), 0);
	CloseSurfaceShader();
	EXPECT_EQ(GetSurfaceTypeCount(), 0);
}

TEST_F(SurfaceShaderTest, LevelsBelowTheImageAreTakenAsTheyAre)
{
	// 16 wide, 16 + 8 + 4 rows: two levels below the first, each a flat colour.
	WriteImage("levels.psd", 16, 28, [](int x, int y) {
		const int level = y < 16 ? 0 : y < 24 ? 1 : 2;
		return MakePixel(level * 100, x, y, 255);
	});
	SurfaceTileInfo levels;
	InitSurfaceImages(&levels, "levels.psd");
	EXPECT_EQ(levels.Level[1]->width, 8);
	EXPECT_EQ(levels.Level[1]->data[7 * 8 + 7], MakePixel(100, 7, 23, 255));
	EXPECT_EQ(levels.Level[2]->data[0], MakePixel(200, 0, 24, 255));
	EXPECT_EQ(levels.Level[2]->data[3 * 4 + 3], MakePixel(200, 3, 27, 255));
	// The file stops after the 4 x 4 level, so level 3 is filtered from that one and not from the
	// first.
	const std::unique_ptr<bitmap32> filtered = SubFilter(*levels.Level[2]);
	EXPECT_EQ(std::memcmp(filtered->data, levels.Level[3]->data, 2 * 2 * 4), 0);
}

TEST_F(SurfaceShaderTest, UnusableImagesStopTheLoadWithTheirName)
{
	struct Case {
		const char* name;
		std::function<void(SurfaceShaderTest&)> spoil;
		const char* expected;
	};
	// Type 0's first image sets the width for the rest. The last case is 32 wide as well, yet must
	// be reported for its height: 28 rows cannot hold even a 32 x 32 first level.
	const Case cases[] = {
		{"missing", [](SurfaceShaderTest& t) { std::remove((t.dir / "ice1.psd").c_str()); }, "Can't load image 'ice1.psd'."},
		{"not an image", [](SurfaceShaderTest& t) { t.dir.Write("rock0.psd", "8BPS but no more"); },
			"Can't load image 'rock0.psd'."},
		{"width not a power of two",
			[](SurfaceShaderTest& t) { t.WriteImage("forest0.psd", 12, 12, [](int, int) { return 0xFF000000u; }); },
			"'forest0.psd' is 12 wide"},
		{"other width than type 0",
			[](SurfaceShaderTest& t) { t.WriteImage("sand1.psd", 32, 32, [](int, int) { return 0xFF000000u; }); },
			"'sand1.psd' is 32 wide, unlike 'forest0.psd' (16)"},
		{"too short for its levels",
			[](SurfaceShaderTest& t) { t.WriteImage("water0.psd", 32, 28, [](int, int) { return 0xFF000000u; }); },
			"'water0.psd' of 32 x 28 is too short"},
	};
	for (const Case& c : cases) {
		// A sound set is written and loaded first, so each case has one spoiled file, and the
		// count of 0 below shows that a failed reload also drops the types loaded before.
		WriteTypeImages(16);
		ResetSurfaceShader();
		c.spoil(*this);
		const std::string message = ResetError();
		EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
		EXPECT_EQ(GetSurfaceTypeCount(), 0) << c.name << ": nothing stays loaded";
	}
}

TEST_F(SurfaceShaderTest, TilesSampleTheImageLevelOfTheirSize)
{
	WriteTypeImages(256);
	ResetSurfaceShader();
	struct Case {
		int L, level;
	};
	// The level is L - 6, held at the last level, 7, from L = 13 on.
	const Case cases[] = {{6, 0}, {7, 1}, {9, 3}, {12, 6}, {13, 7}, {16, 7}};
	const Tile tile(255, 2, 0);
	const int tx = 5000, tz = 7300;
	bitmap32 out(T, T);
	uint8_t shade[256][3];
	GetShadeTable(shade);
	const uint8_t* tint = shade[255];
	for (const Case& c : cases) {
		GenerateTexture(&out, tx, tz, c.L, tile.light, tile.type, tile.noise);
		const bitmap32& image = *GetSurfaceImage(2, 0).Level[c.level];
		const int W = image.width;
		for (int r : {0, 17, 63}) {
			for (int col : {0, 40, 63}) {
				// The tile origin is scaled to the level and the image repeats; the mask works
				// because W is a power of two. At L = 9 the level is 3 and W is 32, so column 40
				// reads (625 + 40) & 31 = 25.
				const int x = ((tx >> c.level) + col) & (W - 1), y = ((tz >> c.level) + r) & (W - 1);
				const uint32_t colour = image.data[y * W + x];
				const uint32_t expected = MakePixel((PixelChannel(colour, 0) * tint[0]) >> 8,
					(PixelChannel(colour, 1) * tint[1]) >> 8, (PixelChannel(colour, 2) * tint[2]) >> 8, 255);
				EXPECT_EQ(out.data[r * T + col], expected) << "L " << c.L << " texel " << r << "," << col;
			}
		}
	}
	bitmap32 wrongSize(32, 32);
	EXPECT_THROW(GenerateTexture(&wrongSize, tx, tz, 6, tile.light, tile.type, tile.noise), Error);
}

TEST_F(SurfaceShaderTest, TheNoiseChoosesTheImageAndUnknownTypesDrawAsTheLast)
{
	WriteTypeImages(16);
	ResetSurfaceShader();
	uint8_t white[256][3];
	std::memset(white, 255, sizeof white);
	// A table of 255 makes the light irrelevant, so a red of 60 comes out as 60 * 255 >> 8 = 59.
	SetShadeTable(white);
	struct Case {
		uint8_t type;
		uint16_t noise;
		int image; // the red of its texels: 20 x type + 10 x which
	};
	// The top noise bit picks the image: 0x7FFF the first, 0x8000 the second. Only the low four
	// bits of the type count, so 0x13 is 3; types past the last, such as 12, draw as 8.
	const Case cases[] = {{3, 0x0000, 60}, {3, 0x7FFF, 60}, {3, 0x8000, 70}, {0x13, 0x0000, 60}, {12, 0x0000, 160},
		{15, 0xFFFF, 170}, {8, 0x8001, 170}};
	bitmap32 out(T, T);
	for (const Case& c : cases) {
		const Tile tile(9, c.type, c.noise);
		GenerateTexture(&out, 0, 0, 6, tile.light, tile.type, tile.noise);
		EXPECT_EQ(int(PixelChannel(out.data[0], 0)), (c.image * 255) >> 8) << int(c.type) << " " << c.noise;
	}
}

TEST_F(SurfaceShaderTest, TheDefaultShadeTableDarkensToBlue)
{
	WriteTypeImages(16);
	ResetSurfaceShader();
	OpenSurfaceShader(); // no "shadetable.psd" here: the default ramp
	uint8_t shade[256][3];
	GetShadeTable(shade);
	EXPECT_EQ(shade[0][0], 0);
	EXPECT_EQ(shade[0][2], 50);
	EXPECT_EQ(shade[100][0], 100);
	EXPECT_EQ(shade[100][2], 50 + 50 + 25);
	// Blue is i / 2 + i / 4 + 50 with each quotient cut off on its own: 240 at 255, not the 241 of
	// 255 * 3 / 4 + 50.
	EXPECT_EQ(shade[255][2], 127 + 63 + 50);
	// Light 0: red and green vanish, blue keeps 50/256.
	const Tile tile(0, 5, 0);
	bitmap32 out(T, T);
	GenerateTexture(&out, 0, 0, 6, tile.light, tile.type, tile.noise);
	const uint32_t colour = TypeTexel(5, 0, 7, 2);
	EXPECT_EQ(out.data[2 * T + 7], MakePixel(0, 0, (PixelChannel(colour, 2) * 50) >> 8, 255));
}

TEST_F(SurfaceShaderTest, TheShadeTableComesFromAnImageAndFlushesTiles)
{
	OpenSurfaceShader();
	// Red is the pixel's index, x + 16 * y, so entry 200 comes from column 8 of row 12 and its
	// blue is 255 - 8.
	WriteImage("shadetable.psd", 16, 16, [](int x, int y) { return MakePixel(x + 16 * y, 7, 255 - x, 255); });
	WriteImage("short.psd", 10, 10, [](int, int) { return MakePixel(1, 2, 3, 255); });
	uint8_t shade[256][3];

	Run("shadetable_reset()");
	GetShadeTable(shade);
	EXPECT_EQ(shade[200][0], 200);
	EXPECT_EQ(shade[200][1], 7);
	EXPECT_EQ(shade[200][2], 255 - 200 % 16);
	EXPECT_EQ(flushes, 1);

	// Fewer than 256 pixels: the rest of the entries are the default ramp.
	Run("shadetable_reset('short.psd')");
	GetShadeTable(shade);
	EXPECT_EQ(shade[99][0], 1);
	EXPECT_EQ(shade[99][2], 3);
	EXPECT_EQ(shade[100][0], 100);
	EXPECT_EQ(shade[100][2], 125);
	EXPECT_EQ(flushes, 2);

	// Setting an identical table flushes nothing; a changed one flushes once.
	SetShadeTable(shade);
	EXPECT_EQ(flushes, 2);
	shade[17][1] ^= 1;
	SetShadeTable(shade);
	EXPECT_EQ(flushes, 3);

	// F4 reloads "shadetable.psd".
	UpdateState state;
	Update(state);
	EXPECT_EQ(flushes, 3);
	Config::SetBool("F4Pressed", true);
	Update(state);
	EXPECT_EQ(flushes, 4);
	GetShadeTable(shade);
	// Pixel 17 of the file; the short image had left red 1 here, so 17 proves the reload.
	EXPECT_EQ(shade[17][0], 17);
}

TEST(SurfaceTypeInfo, ParametersOfTheTableAndType0ForUnknownTypes)
{
	const SurfaceInfo& powder = SurfaceInitTable[4].Info;
	EXPECT_FLOAT_EQ(powder.Depth, 0.4f);
	EXPECT_FLOAT_EQ(powder.Damping, 600.0f);
	EXPECT_FLOAT_EQ(SurfaceInitTable[8].Info.PlaningSpeed, 8.0f);
	EXPECT_EQ(SurfaceInitTable[TABLE_TYPES].FirstImage, nullptr);
	// Nothing loaded: every type reads as type 0.
	for (int type : {-1, 0, 4, 12, 99}) EXPECT_FLOAT_EQ(GetSurfaceInfo(type).Friction, 0.7f) << type;
}

TEST_F(SurfaceShaderTest, ParametersOfLoadedTypes)
{
	WriteTypeImages(16);
	ResetSurfaceShader();
	EXPECT_FLOAT_EQ(GetSurfaceInfo(4).Depth, 0.4f);
	EXPECT_FLOAT_EQ(GetSurfaceInfo(1).Friction, 0.02f);
	// Parameters of unknown types fall back to type 0, whereas GenerateTexture draws type 12 as
	// the last one.
	for (int type : {-1, 9, 12}) EXPECT_FLOAT_EQ(GetSurfaceInfo(type).Friction, 0.7f) << type;
}
