// velmora-mountain run as the data build runs it, on small descriptions and
// elevation files made here; its outputs judged with the game's own readers.
#include "assets/generatortool.h"
#include "support/tempdir.h"

#include "core/binaryreader.h"
#include "game/mountainfile.h"
#include "image/psdread.h"
#include "terrain/terrainmesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A slope of 40 x 40 samples, 10 m apart, falling 200 m to the south.
std::string SlopeGrid(const char* nodata = "")
{
	std::string text = "ncols 40\nnrows 40\nxllcorner 0\nyllcorner 0\ncellsize 10\n";
	if (*nodata) text += std::string("NODATA_value ") + nodata + "\n";
	for (int r = 0; r < 40; r++) {
		for (int c = 0; c < 40; c++) {
			char value[32];
			// Three rows by three columns, the nine samples that the first test expects to be
			// reported as filled.
			const bool hole = *nodata && r >= 18 && r <= 20 && c >= 18 && c <= 20;
			// Row 0 lies near 900 and row 39 near 705, with a ripple of up to 3 m from column to
			// column.
			std::snprintf(value, sizeof value, "%s%.1f", c ? " " : "",
				hole ? std::atof(nodata) : 900 - 5.0 * r + 3 * std::sin(c * 0.7));
			text += value;
		}
		text += "\n";
	}
	return text;
}

// The description with one field replaced: the key's whole line.
std::string Description(const std::string& elevation, const std::string& change = "")
{
	std::string fields[][2] = {
		{"elevation", "elevation = { file = \"" + elevation + "\" },"},
		{"terrain", "terrain = { tolerance = 0.5, margin = 30, node_budget = 60000 },"},
		{"runs", "runs = { { name = \"Down\", start = {0, -150}, finish = {10, 150}, width = 20 } },"},
		{"lifts", "lifts = { { name = \"Up\", base = {-80, 150}, top = {-80, -150} } },"},
		{"objects", "objects = { { model = \"hut.vmm\", at = {100, 0}, box = {6, 4, 6} } },"},
	};
	std::string text = "mountain = {\n\tname = \"small\",\n\tbase_height = 500, snow_line = 400, tree_line = 1500,\n";
	// The key is everything up to the first space, so "runs = { ... }" replaces the runs line. An
	// empty change gives an empty key, which matches no field.
	const std::string key = change.substr(0, change.find(' '));
	for (auto& field : fields) text += "\t" + (field[0] == key ? change : field[1]) + "\n";
	// A key outside the table replaces nothing and is added as a line of its own.
	if (!key.empty() && key != "elevation" && key != "terrain" && key != "runs" && key != "lifts" && key != "objects")
		text += "\t" + change + "\n";
	return text + "}\n";
}

// Status is the exit code, or -1 when the command couldn't be run or didn't end normally.
struct ToolRun {
	int Status;
	std::string Errors;
};

// Runs the tool through the shell and waits for it. The paths are in single quotes, while extra
// goes in as it stands, so it can carry several arguments and has to quote its own paths. Both
// output streams land beside the out folder, not in it, so they don't count among the files built.
ToolRun Build(const TempDir& dir, const std::string& description, const std::string& extra = "")
{
	const std::string command = "'" + GeneratorTool::Path("mountain") + "' '" + description + "' '" + dir.Path() +
		"/out' " + extra + " > '" + dir.Path() + "/stdout' 2> '" + dir.Path() + "/stderr'";
	const int status = std::system(command.c_str());
	return {status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1, TempDir::Read(dir / "stderr")};
}

// A folder that doesn't exist counts as empty: the error ends the loop before the first step. A
// tool that fails before creating its output folder therefore gives 0.
size_t FilesIn(const std::string& path)
{
	std::error_code error;
	size_t n = 0;
	for (auto it = std::filesystem::directory_iterator(path, error); !error && it != std::filesystem::directory_iterator(); ++it) n++;
	return n;
}

// Loads the data file's heightfield into the terrain; false when it fails.
bool LoadTerrain(const std::string& path)
{
	// The heightfield follows the header, so the header is read first even though nothing from it
	// is used here.
	BinaryReader reader = BinaryReader::FromFile(path, MountainFile::MAX_FILE_BYTES);
	MountainFile::ReadHeader(reader, "small.vmt");
	TerrainMesh::Load(reader);
	return TerrainMesh::GetNodesTotalCount() > 1;
}

TEST(MountainToolTest, BuildsTheThreeFilesAndTheSameBytesEveryTime)
{
	// Two folders with the same input: the bytes must not depend on the paths, nor on anything
	// else that differs between two runs.
	TempDir a, b;
	for (const TempDir* dir : {&a, &b}) {
		dir->Write("grid.asc", SlopeGrid("-9999"));
		// Write returns the path of the file it wrote, which goes straight to the tool as its
		// description.
		const ToolRun run = Build(*dir, dir->Write("small.lua", Description("grid.asc")));
		ASSERT_EQ(run.Status, 0) << run.Errors;
	}
	for (const char* file : {"small.vmt", "preload.lua", "postload.lua"}) {
		const std::vector<uint8_t> first = GeneratorTool::ReadBytes(a / ("out/" + std::string(file)));
		EXPECT_FALSE(first.empty()) << file;
		EXPECT_EQ(first, GeneratorTool::ReadBytes(b / ("out/" + std::string(file)))) << file;
	}
	EXPECT_EQ(FilesIn(a / "out"), 3u); // no staging files left over
	EXPECT_NE(TempDir::Read(a / "stdout").find("9 no-data samples filled"), std::string::npos);
	EXPECT_TRUE(LoadTerrain(a / "out/small.vmt"));
	// The void was filled from its edges: no pit where it was.
	const float there = TerrainMesh::GetHeight(-5, -5), beside = TerrainMesh::GetHeight(-5, -45);
	// Samples are 10 m apart and fall 5 m each. The second point lies 40 m further north in the
	// same column, so the ground there is 4 x 5 = 20 m higher and the ripple is equal at both.
	EXPECT_NEAR(there, beside - 20, 6);
	// The terrain is shared by the whole program, so it isn't left behind for the next test.
	TerrainMesh::Clear();
}

TEST(MountainToolTest, BadInputEndsWithTheFileAndTheItemAndLeavesNoMountain)
{
	// Every part listed in message must appear in the error output. An empty change keeps the
	// standard description, and an empty elevation writes no grid file. In the row with two lifts,
	// the first one's top and the second one's base are 15 m apart.
	const struct {
		const char* name;
		std::string change;     // a replaced or added line of the description
		std::string elevation;  // the elevation file's contents
		std::vector<std::string> message;
	} cases[] = {
		{"missing elevation file", "elevation = { file = \"nothere.tif\" },", "", {"nothere.tif"}},
		{"unreadable elevation file", "", "this is no elevation model\n", {"grid.asc"}},
		{"description syntax", "runs = { {",  SlopeGrid(), {"small.lua"}},
		{"description type", "runs = { { name = \"Down\", start = {0, -150}, finish = {10, 150}, width = \"wide\" } },",
			SlopeGrid(), {"small.lua", "runs[1].width"}},
		{"run start outside the model", "runs = { { name = \"Down\", start = {900, -150}, finish = {10, 150} } },",
			SlopeGrid(), {"small.lua", "runs[1].start", "outside the elevation model"}},
		{"run finishing uphill", "runs = { { name = \"Up\", start = {10, 150}, finish = {0, -150} } },", SlopeGrid(),
			{"small.lua", "runs[1]", "below its start"}},
		{"lift of one point", "lifts = { { name = \"Up\", base = {-80, 150}, top = {-80, 150} } },", SlopeGrid(),
			{"small.lua", "lifts[1]", "one point"}},
		{"lift top at another lift's base",
			"lifts = { { base = {-80, 150}, top = {-80, -150} }, { base = {-80, -135}, top = {60, -190} } },",
			SlopeGrid(), {"small.lua", "lifts[1]", "boarding reach of the base of lifts[2]"}},
		{"start inside a solid", "objects = { { model = \"hut.vmm\", at = {0, -150}, box = {6, 4, 6} } },",
			SlopeGrid(), {"small.lua", "runs[1].start", "objects[1]"}},
		{"node budget", "terrain = { tolerance = 0.1, max_tolerance = 0.2, node_budget = 50 },", SlopeGrid(),
			{"small.lua", "terrain.node_budget"}},
		{"no cell size for an ungeoreferenced file", "", "", {"cell_size"}},
	};
	for (const auto& c : cases) {
		TempDir dir;
		std::string elevation = "grid.asc";
		// This row is recognised by its name, as is the syntax row below, so renaming either means
		// changing the comparison too.
		if (std::string(c.name) == "no cell size for an ungeoreferenced file") {
			// A raw grid without georeferencing: ENVI header and samples.
			dir.Write("grid.hdr", "ENVI\nsamples = 8\nlines = 8\nbands = 1\nheader offset = 0\nfile type = ENVI "
								  "Standard\ndata type = 2\ninterleave = bsq\nbyte order = 0\n");
			// 8 x 8 samples of two bytes make 128 bytes. With both bytes equal, each sample is 257
			// in either byte order.
			dir.Write("grid", std::string(128, '\x01'));
			elevation = "grid";
		} else if (!c.elevation.empty()) {
			dir.Write("grid.asc", c.elevation);
		}
		std::string text = Description(elevation, c.change);
		// Written out here so that the text ends with its braces still open.
		if (std::string(c.name) == "description syntax") text = "mountain = {\n\tname = \"small\",\n\t" + c.change + "\n";
		const ToolRun run = Build(dir, dir.Write("small.lua", text));
		EXPECT_EQ(run.Status, 1) << c.name;
		for (const std::string& part : c.message) EXPECT_NE(run.Errors.find(part), std::string::npos) << c.name << ": " << run.Errors;
		// Nothing may remain after a failure, neither a finished file nor a half-written one.
		EXPECT_EQ(FilesIn(dir / "out"), 0u) << c.name;
	}
}

// A 16-bit greyscale PNG with stored (uncompressed) deflate blocks.
std::string Png16(int width, int height, uint16_t (*value)(int x, int y))
{
	// PNG stores its numbers with the high byte first.
	auto be32 = [](std::string& s, uint32_t v) {
		for (int i = 3; i >= 0; i--) s.push_back(char(v >> (8 * i)));
	};
	// The CRC-32 that PNG uses, one bit at a time. The mask is all ones when the lowest bit is set
	// and zero otherwise, so the polynomial is applied only then.
	auto crc = [](const std::string& data) {
		uint32_t c = 0xFFFFFFFF;
		for (unsigned char b : data) {
			c ^= b;
			for (int k = 0; k < 8; k++) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
		}
		return ~c;
	};
	std::string out = "\x89PNG\r\n\x1a\n";
	// The length counts the data alone, but the checksum covers the type and the data.
	auto chunk = [&](const char* type, const std::string& data) {
		be32(out, uint32_t(data.size()));
		const std::string body = type + data;
		out += body;
		be32(out, crc(body));
	};
	std::string header;
	be32(header, width);
	be32(header, height);
	// The length is given because the literal holds zero bytes, at which the string would
	// otherwise end. The bytes are 16 bits a sample, greyscale, then the standard compression and
	// filter, and no interlacing.
	header += std::string("\x10\x00\x00\x00\x00", 5);
	chunk("IHDR", header);
	std::string raw;
	for (int y = 0; y < height; y++) {
		// Each row begins with its filter type, 0 for none, so a row of 40 pixels takes 81 bytes.
		raw.push_back(0);
		for (int x = 0; x < width; x++) {
			const uint16_t v = value(x, y);
			raw.push_back(char(v >> 8));
			raw.push_back(char(v & 0xFF));
		}
	}
	std::string z = "\x78\x01";
	// A stored block has a 16-bit length, so longer data is split into blocks of at most 65535
	// bytes.
	for (size_t at = 0; at < raw.size(); at += 65535) {
		const size_t n = std::min<size_t>(65535, raw.size() - at);
		// Only the block that reaches the end of the data carries the final flag.
		z.push_back(at + n == raw.size() ? 1 : 0);
		z.push_back(char(n & 0xFF));
		z.push_back(char(n >> 8));
		// The length is followed by its complement, low byte first: 3240 bytes give A8 0C, then 57
		// F3.
		z.push_back(char(~n & 0xFF));
		z.push_back(char((~n >> 8) & 0xFF));
		z += raw.substr(at, n);
	}
	uint32_t a = 1, b = 0;
	// Adler-32 over the uncompressed bytes, which closes the zlib stream with b in the upper half.
	for (unsigned char ch : raw) a = (a + ch) % 65521, b = (b + a) % 65521;
	be32(z, (b << 16) | a);
	chunk("IDAT", z);
	chunk("IEND", "");
	return out;
}

TEST(MountainToolTest, ReadsGeographicGridsSrtmTilesAndSixteenBitPngs)
{
	// A geographic ASCII grid (0.004 degrees, about 400 m): usable only in metres.
	TempDir geo;
	// A cell of 0.0001 degrees is about 11 m from north to south. The run's 300 m fit on the grid
	// once it is converted, but not if degrees were taken for metres.
	std::string grid = "ncols 40\nnrows 40\nxllcorner -118.2\nyllcorner 34.3\ncellsize 0.0001\n";
	for (int r = 0; r < 40; r++) {
		for (int c = 0; c < 40; c++) grid += std::to_string(900 - 5 * r) + (c < 39 ? " " : "\n");
	}
	geo.Write("geo.asc", grid);
	geo.Write("geo.prj", "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
						 "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]");
	ToolRun run = Build(geo, geo.Write("small.lua", Description("geo.asc",
		"runs = { { name = \"Down\", start = {0, -150}, finish = {10, 150}, width = 20 } },")));
	EXPECT_EQ(run.Status, 0) << run.Errors;

	// An SRTM tile: 1201 x 1201 big-endian samples, named by its corner; cropped.
	TempDir srtm;
	std::string samples(size_t(1201) * 1201 * 2, '\0');
	for (int r = 0; r < 1201; r++)
		for (int c = 0; c < 1201; c++) {
			// Goes from 30000 in the first row to 1200 in the last, so all samples fit a signed
			// 16-bit number.
			const int h = 30000 - 24 * r;
			samples[(size_t(r) * 1201 + c) * 2] = char(h >> 8);
			samples[(size_t(r) * 1201 + c) * 2 + 1] = char(h & 0xFF);
		}
	srtm.Write("N34W118.hgt", samples);
	// The area is 1000 by 1000, which leaves room for the standard run and lift around its centre.
	run = Build(srtm, srtm.Write("small.lua", Description("N34W118.hgt",
		"elevation = { file = \"N34W118.hgt\", area = {50000, 50000, 51000, 51000} },")));
	EXPECT_EQ(run.Status, 0) << run.Errors;

	// A 16-bit PNG has no georeferencing: the description gives its cells.
	TempDir png;
	// Samples from 9000 down to 7050, which the scale of 0.1 turns into 900 to 705 m.
	png.Write("slope.png", Png16(40, 40, [](int, int y) { return uint16_t(9000 - 50 * y); }));
	run = Build(png, png.Write("small.lua", Description("slope.png",
		"elevation = { file = \"slope.png\", cell_size = 10, vertical_scale = 0.1 },")));
	ASSERT_EQ(run.Status, 0) << run.Errors;
	// The centre lies between rows 19 and 20, at 802.5 m. That is 97.5 m above the lowest row,
	// hence the 100 with a tolerance of 5 below.
	ASSERT_TRUE(LoadTerrain(png / "out/small.vmt"));
	// 900 m at the north edge falling 5 m a sample, placed with its lowest point at 500.
	EXPECT_NEAR(TerrainMesh::GetHeight(0, 0), 500 + 100, 5);
	TerrainMesh::Clear();
}

TEST(MountainToolTest, OverviewIsWrittenOnRequestAsPpmOrPhotoshop)
{
	TempDir dir;
	dir.Write("grid.asc", SlopeGrid());
	const std::string description = dir.Write("small.lua", Description("grid.asc"));
	ToolRun run = Build(dir, description, "--overview '" + dir.Path() + "/map.ppm'");
	ASSERT_EQ(run.Status, 0) << run.Errors;
	const std::string ppm = TempDir::Read(dir / "map.ppm");
	int w = 0, h = 0;
	// Both numbers must be read for the result to be 2, which also proves that the P6 mark is
	// there.
	ASSERT_EQ(std::sscanf(ppm.c_str(), "P6\n%d %d\n255\n", &w, &h), 2);
	EXPECT_GT(w, 100);
	EXPECT_GT(h, 100);
	// Only the file's extension differs from the first call, and it selects the format.
	run = Build(dir, description, "--overview '" + dir.Path() + "/map.psd'");
	ASSERT_EQ(run.Status, 0) << run.Errors;
	const auto image = PSDRead::Load(dir / "map.psd");
	ASSERT_TRUE(image);
	// Both formats must show the same picture, so the width has to match that of the first file.
	EXPECT_EQ(image->width, w);
}

} // namespace
