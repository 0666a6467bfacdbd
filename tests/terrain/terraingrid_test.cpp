/*
 * Follows terrain type grids through their stages: a binary section is written and read, a grid is
 * laid out on the texel raster, its cells are resampled to that raster, and type samples are
 * run-length coded. The stages are tested separately on small hand-made data; no test runs the
 * whole chain. Many refusals are recognised by text within the Error's message, so rewording a
 * message can fail a test.
 */
#include "core/binaryreader.h"
#include "core/error.h"
#include "support/tempdir.h"
#include "terrain/terraingrid.h"
#include "terrain/terraingridlayout.h"
#include "terrain/terraingridtypemap.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace TerrainModel;

namespace {

// Follows the section in the bytes: reading it back afterwards proves that the reader consumed
// neither too little nor too much.
constexpr uint32_t SENTINEL = 0xC0FFEE11u;

// Two grids with different cell sizes. Origins count cells, not metres: 300 at shift 2 is 1200 m.
std::vector<GridCells> SmallGrids()
{
	GridCells coarse(8, 6, 2, 3, 6, 5);
	coarse.Fill(1, 1, 4, 3, 2);
	GridCells fine(5, 4, 300, 400, 2, 4);
	fine.Set(4, 3, 0x1F); // the high bits of a cell byte are kept by the file
	return {coarse, fine};
}

std::vector<uint8_t> SectionBytes(const std::vector<GridCells>& grids)
{
	BinaryWriter w;
	WriteGridSection(w, grids);
	w.U32(SENTINEL);
	return w.Data();
}

std::string ReadError(std::vector<uint8_t> bytes)
{
	BinaryReader reader(std::move(bytes), "grids.vgd");
	try {
		ReadGridSection(reader);
	} catch (const Error& e) {
		return e.GetMessage();
	}
	return "";
}

// Writes the count as given, then a single grid header and 64 zero bytes that serve as cells, so a
// large count or a grid of more than 64 cells promises more than the bytes hold.
std::vector<uint8_t> HeaderOnly(int count, int width, int height, int originX, int originZ, int shift)
{
	BinaryWriter w;
	for (int v : {count, width, height, originX, originZ, shift}) w.I32(v);
	w.Write(std::vector<uint8_t>(64, 0).data(), 64);
	return w.Data();
}

} // namespace

TEST(TerrainGridSection, RoundTripEndsExactlyAtTheNextSection)
{
	const std::vector<GridCells> written = SmallGrids();
	BinaryReader reader(SectionBytes(written), "grids.vgd");
	const std::vector<GridCells> read = ReadGridSection(reader);
	EXPECT_EQ(reader.U32(), SENTINEL);
	EXPECT_TRUE(reader.AtEnd());
	ASSERT_EQ(read.size(), written.size());
	for (size_t i = 0; i < read.size(); i++) {
		const GridHeader& a = read[i].Header;
		const GridHeader& b = written[i].Header;
		EXPECT_EQ(a.Width, b.Width);
		EXPECT_EQ(a.Height, b.Height);
		EXPECT_EQ(a.OriginX, b.OriginX);
		EXPECT_EQ(a.OriginZ, b.OriginZ);
		EXPECT_EQ(a.Shift, b.Shift);
		EXPECT_EQ(read[i].Cells, written[i].Cells) << "grid " << i;
	}
}

TEST(TerrainGridSection, ZeroGridsIsAValidSection)
{
	BinaryReader reader(SectionBytes({}), "grids.vgd");
	EXPECT_TRUE(ReadGridSection(reader).empty());
	EXPECT_EQ(reader.U32(), SENTINEL);
}

TEST(TerrainGridSection, EveryPrefixFailsWithAnError)
{
	BinaryWriter w;
	WriteGridSection(w, SmallGrids());
	const std::vector<uint8_t>& whole = w.Data();
	for (size_t length = 0; length < whole.size(); length++) {
		const std::string message = ReadError(std::vector<uint8_t>(whole.begin(), whole.begin() + length));
		EXPECT_NE(message.find("grids.vgd"), std::string::npos) << "prefix of " << length << " bytes: " << message;
	}
}

TEST(TerrainGridSection, DamagedHeadersAreRefusedBeforeAnyAllocation)
{
	struct Case {
		const char* name;
		std::vector<uint8_t> bytes;
		const char* expected;
	};
	// Two of these would wrap in 32-bit arithmetic: 65536 x 65536 cells become 0, and so does an
	// origin of 0x40000000 shifted by 16. Past the east edge, (16383 + 2) * 4 = 65540 m exceeds
	// the 65536 m square.
	const Case cases[] = {
		{"negative count", HeaderOnly(-1, 1, 1, 0, 0, 0), "negative grid count"},
		{"too many grids", HeaderOnly(MAX_GRIDS + 1, 1, 1, 0, 0, 0), "exceeds the limit"},
		{"count beyond the bytes", HeaderOnly(100, 1, 1, 0, 0, 0), "does not fit"},
		{"zero width", HeaderOnly(1, 0, 4, 0, 0, 0), "grid of 0 x 4 cells"},
		{"negative height", HeaderOnly(1, 4, -4, 0, 0, 0), "grid of 4 x -4 cells"},
		{"negative shift", HeaderOnly(1, 4, 4, 0, 0, -1), "grid shift -1"},
		{"shift of 17", HeaderOnly(1, 1, 1, 0, 0, 17), "grid shift 17"},
		{"huge grid", HeaderOnly(1, 65536, 65536, 0, 0, 0), "exceeds the limit"},
		{"negative origin", HeaderOnly(1, 4, 4, -1, 0, 2), "leaves the terrain square"},
		{"past the east edge", HeaderOnly(1, 2, 2, 16383, 0, 2), "leaves the terrain square"},
		{"overflowing origin", HeaderOnly(1, 1, 1, 0x40000000, 0, 16), "leaves the terrain square"},
		{"cells missing", HeaderOnly(1, 16, 16, 0, 0, 0), "grid cells 256 does not fit"},
	};
	for (const Case& c : cases) {
		const std::string message = ReadError(c.bytes);
		EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
	}
}

TEST(TerrainGridSection, WriterRefusesWhatTheReaderWouldRefuse)
{
	GridCells shortCells(4, 4, 0, 0, 0);
	shortCells.Cells.pop_back();
	GridCells badHeader;
	// The fields are assigned directly, past the sized constructor, which throws on a grid outside
	// the square, as the last check shows.
	badHeader.Header = GridHeader{4, 4, 0, 0, 20};
	badHeader.Cells.assign(16, 0);
	for (const GridCells& grid : {shortCells, badHeader}) {
		BinaryWriter w;
		EXPECT_THROW(WriteGridSection(w, {grid}), Error);
	}
	EXPECT_THROW(GridCells(4, 4, 16383, 0, 2), Error);
}

TEST(TerrainGridLayout, DerivesTexelOriginAndSampleCounts)
{
	struct Case {
		GridHeader header;
		int texelX, texelZ, columns, rows;
	};
	// 63 texel units make 16 m. In these cases origins round down to a multiple of 4 units, and
	// samples lie 4 << shift units apart. In the third, the origin is 64 m = 252 units and the far
	// edge 320 m = 1260, so (1260 - 252) / 256 leaves 3 columns.
	const Case cases[] = {
		// 16 m of 1 m cells: 63 texel units, rounded up to 64, 16 samples 4 units apart.
		{{16, 16, 0, 0, 0}, 0, 0, 16, 16},
		// Origin 100 m: 393.75 units, rounded down to 392; the far edge 116 m is 456.75.
		{{16, 8, 100, 50, 0}, 392, 196, 16, 8},
		// 64 m cells: samples 256 units apart.
		{{4, 2, 1, 3, 6}, 252, 756, 3, 1},
		// One 1024 m cell: the far edge (4032 units) lies before the second sample.
		{{1, 1, 0, 0, 10}, 0, 0, 0, 0},
		// The whole square in 64 m cells.
		{{1024, 1024, 0, 0, 6}, 0, 0, 1008, 1008},
	};
	for (const Case& c : cases) {
		const GridLayout g = MakeGridLayout(c.header);
		EXPECT_EQ(g.GridX, c.header.OriginX << c.header.Shift);
		EXPECT_EQ(g.TexelX, c.texelX) << c.header.Width << "x" << c.header.Height;
		EXPECT_EQ(g.TexelZ, c.texelZ);
		EXPECT_EQ(g.Columns, c.columns);
		EXPECT_EQ(g.Rows, c.rows);
	}
}

TEST(TerrainGridLayout, ResamplingTakesTheCellUnderEachSampleClampedToTheGrid)
{
	// 4 m cells numbered by column and row; samples 64/63 cells apart.
	GridCells grid(6, 5, 10, 20, 2);
	// The numbers run to 29, past the four bits a sample keeps, so the comparison below takes the
	// low bits only.
	for (int z = 0; z < 5; z++)
		for (int x = 0; x < 6; x++) grid.Set(x, z, uint8_t(x + 6 * z));
	const GridLayout g = MakeGridLayout(grid.Header);
	const std::vector<uint8_t> samples = ResampleCells(grid, g);
	ASSERT_EQ(samples.size(), size_t(g.Rows * g.Columns));
	for (int r = 0; r < g.Rows; r++) {
		for (int c = 0; c < g.Columns; c++) {
			// Map metres of the sample, to the nearest metre below.
			const double x = (g.TexelX + c * 16.0) * 16.0 / 63.0;
			const double z = (g.TexelZ + r * 16.0) * 16.0 / 63.0;
			// Rounding the texel origin down can put the first sample outside the grid: 40 m is
			// 157.5 units, cut to 156, which is 39.62 m and would give cell -1 without the clamp.
			// The 1e-9 keeps a sample lying exactly on a cell edge from falling into the cell
			// before it.
			const int cx = std::clamp(int(std::floor((x - g.GridX) / 4.0 + 1e-9)), 0, 5);
			const int cz = std::clamp(int(std::floor((z - g.GridZ) / 4.0 + 1e-9)), 0, 4);
			EXPECT_EQ(samples[r * g.Columns + c], (cx + 6 * cz) & 15) << "sample " << r << "," << c;
		}
	}
}

TEST(TerrainGridTypeMap, CodesRowsOfEveryShapeAndDecodesThemBack)
{
	std::mt19937 random(7);
	struct Shape {
		int rows, columns, typeSpread;
	};
	// Spreads of 1 give runs longer than 15; widths around the checkpoint spacing.
	const Shape shapes[] = {{0, 0, 1}, {3, 0, 1}, {1, 1, 16}, {2, 63, 3}, {2, 64, 1}, {3, 65, 2}, {4, 200, 1},
		{5, 513, 4}, {3, 300, 16}};
	for (const Shape& s : shapes) {
		std::vector<uint8_t> samples(size_t(s.rows) * s.columns);
		uint8_t type = 0;
		for (uint8_t& v : samples) {
			// The type is drawn anew at about one sample in 23, and a spread of 1 keeps it at 0,
			// so equal samples run on past the 15 that one byte can count.
			if (random() % 23 == 0) type = uint8_t(random() % s.typeSpread);
			v = uint8_t(type | (random() % 2) << 4); // high bits must be ignored
		}
		const RunLengthTypeMap map = RunLengthTypeMap::Encode(samples.data(), s.rows, s.columns);
		std::vector<uint8_t> expected = samples;
		for (uint8_t& v : expected) v &= 15;
		EXPECT_EQ(map.Decode(), expected) << s.rows << "x" << s.columns;
		for (uint8_t run : map.Data()) {
			EXPECT_GE(run >> 4, 1);
			EXPECT_LE(run >> 4, MAX_RUN_LENGTH);
		}
		// Random access, with and without checkpoints, and a cursor that goes back.
		for (int i = 0; i < 50 && s.rows * s.columns > 0; i++) {
			// The loop's size test keeps an empty map from reaching a modulo by zero.
			const int r = int(random() % s.rows), c = int(random() % s.columns);
			EXPECT_EQ(map.Get(r, c), expected[size_t(r) * s.columns + c]);
		}
		for (int r = 0; r < s.rows && s.columns > 0; r++) {
			TypeRowCursor cursor(map, r);
			// Last column, back to the first, then the middle, its neighbour and the last again,
			// so the cursor is moved both ways and by short and long steps.
			for (int c : {s.columns - 1, 0, s.columns / 2, std::min(s.columns / 2 + 1, s.columns - 1), s.columns - 1})
				EXPECT_EQ(cursor.Get(c), expected[size_t(r) * s.columns + c]) << "row " << r << " column " << c;
		}
	}
}

TEST(TerrainGridTypeMap, CheckpointsHoldTheRunStillToComeAtEvery64thColumn)
{
	// One row: 100 samples of type 3, then 100 of type 7. Column 64 lies in the fifth
	// run of type 3 (60 .. 74); column 128 in the second run of type 7 (115 .. 129).
	std::vector<uint8_t> row(200, 3);
	std::fill(row.begin() + 100, row.end(), 7);
	const RunLengthTypeMap map = RunLengthTypeMap::Encode(row.data(), 1, 200);
	// Checkpoints stand at columns 64, 128 and 192; column 0 has none, as a row starts at its own
	// offset.
	ASSERT_EQ(map.CheckpointsPerRow(), 3);
	const TypeCheckpoint& at64 = map.RowIndex()[0];
	// Run is coded like a data byte, but with the length still to come: 75 - 64 = 11 samples of
	// type 3, stored as 179. NextByte is the index of the run after it, here the sixth.
	EXPECT_EQ(at64.Run, (75 - 64) * 16 + 3);
	EXPECT_EQ(at64.NextByte, 5u);
	const TypeCheckpoint& at128 = map.RowIndex()[1];
	EXPECT_EQ(at128.Run, (130 - 128) * 16 + 7);
	EXPECT_EQ(map.Data()[at128.NextByte - 1] & 15, 7);
}

TEST(TerrainGridTypeMap, PartsFromOutsideAreCheckedRunByRun)
{
	struct Case {
		const char* name;
		int rows, columns;
		std::vector<uint32_t> offsets;
		std::vector<uint8_t> data;
		const char* expected; // null: accepted
	};
	// A data byte is length * 16 + type: 0xF1 is 15 samples of type 1 and 0x52 five of type 2,
	// together the 20 columns. Rows may share bytes, and an offset past the data is accepted when
	// there are no columns.
	const Case cases[] = {
		{"two rows sharing data", 2, 20, {0, 0}, {0xF1, 0x52}, nullptr},
		{"empty rows", 2, 0, {7, 0}, {}, nullptr},
		{"offset count", 2, 4, {0}, {0x41}, "1 row offsets for 2 rows"},
		{"offset past the data", 1, 4, {1}, {0x41}, "runs past the end"},
		{"runs end early", 1, 20, {0}, {0xF1}, "runs past the end"},
		{"zero-length run", 1, 4, {0}, {0x01, 0x41}, "run of length 0"},
		{"run crosses the row end", 1, 4, {0}, {0x31, 0x22}, "runs of 5 samples for 4 columns"},
		{"too many columns", 1, 70000, {0}, {0x11}, "type map of 70000"},
	};
	for (const Case& c : cases) {
		std::string message;
		try {
			const RunLengthTypeMap map = RunLengthTypeMap::FromParts(c.rows, c.columns, c.offsets, c.data, "cache.dat");
			if (c.columns > 0) {
				EXPECT_EQ(map.Get(c.rows - 1, c.columns - 1), c.data.back() & 15) << c.name;
			}
		} catch (const Error& e) {
			message = e.GetMessage();
		}
		if (c.expected) {
			EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
		} else {
			EXPECT_EQ(message, "") << c.name;
		}
	}
}

TEST(TerrainGridSection, CheckerDescribesAStandaloneSectionFileAndRefusesExtraBytes)
{
	TempDir dir;
	BinaryWriter w;
	WriteGridSection(w, SmallGrids());
	const std::string good = dir.Write("good.vgd", std::string(w.Data().begin(), w.Data().end()));
	EXPECT_EQ(DescribeGridSectionFile(good),
		"terrain grids, 2 grids: 8 x 6 cells of 64 m at (128, 192) m, 2 types; 5 x 4 cells of 4 m at (1200, 1600) m, 2 types");
	// A section inside a larger file may be followed by other data, but in a file of its own even
	// one spare byte is an error.
	w.U8(0);
	const std::string longer = dir.Write("longer.vgd", std::string(w.Data().begin(), w.Data().end()));
	EXPECT_THROW(DescribeGridSectionFile(longer), Error);
	EXPECT_THROW(DescribeGridSectionFile(dir / "missing.vgd"), Error);
}
