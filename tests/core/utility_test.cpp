/*
 * Checks Utility's file lookup, string helpers, random numbers and colour conversion. The file
 * tests share a fixture that builds a small data directory with a mountain directory inside and
 * makes it the working directory, so relative requests start there. A test sets the default path
 * and then asks for a file; the lookup tries that path first and the working directory second. The
 * default path and the log of used files are global state in Utility, which is why the fixture
 * resets both after each test.
 */
#include "core/error.h"
#include "core/utility.h"

#include "support/hostilefiles.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

std::string ReadAll(FILE* f)
{
	std::string text;
	// An int, because a char could not tell EOF from the byte 0xFF.
	int c;
	while ((c = std::fgetc(f)) != EOF) text.push_back(static_cast<char>(c));
	return text;
}

class FileOpenTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		dir.Write("mymountain/trail.psd", "mountain trail");
		// Same name but for case, and different contents, so what is read tells which of the two
		// was opened.
		dir.Write("Shared.TXT", "shared");
		dir.Write("mymountain/shared.txt", "mountain copy");
	}
	void TearDown() override
	{
		Utility::SetDefaultPath("");
		// Closes the log, which lies in the temporary directory. TearDown runs before the members
		// are destroyed, so the directory still exists.
		Utility::Close();
	}
	TempDir dir;
	// Has to follow dir, whose path it needs. Members are destroyed in reverse order, so this one
	// goes before the directory does.
	ScopedChdir cd{dir.Path()};
};

} // namespace

TEST_F(FileOpenTest, FindsAMountainFileIgnoringCaseAndLogsTheFormedPath)
{
	Utility::SetDefaultPath("mymountain");
	FILE* f = Utility::FileOpen("Trail.PSD", "rb");
	ASSERT_NE(f, nullptr);
	EXPECT_EQ(ReadAll(f), "mountain trail");
	std::fclose(f);
	Utility::Close(); // flushes and closes the log
	// The log keeps the spelling of the request, "Trail.PSD", not that of the file on disk,
	// "trail.psd".
	EXPECT_EQ(TempDir::Read(dir / "files-used.txt"), "mymountain/Trail.PSD\n");
}

TEST_F(FileOpenTest, PrefersTheMountainDirectoryThenFallsBackToTheDataDirectory)
{
	Utility::SetDefaultPath("mymountain");
	FILE* f = Utility::FileOpen("shared.txt", "rb");
	ASSERT_NE(f, nullptr);
	EXPECT_EQ(ReadAll(f), "mountain copy");
	std::fclose(f);

	// With no default path only the working directory is left, where the request matches
	// Shared.TXT by folding case.
	Utility::SetDefaultPath("");
	f = Utility::FileOpen("shared.txt", "rb");
	ASSERT_NE(f, nullptr);
	EXPECT_EQ(ReadAll(f), "shared");
	std::fclose(f);

	EXPECT_EQ(Utility::FileOpen("missing.psd", "rb"), nullptr);
}

TEST_F(FileOpenTest, ADirectoryFifoOrDeviceIsNoDataFileAndNeverBlocks)
{
	const HostileFiles files("psd");
	for (const HostileFiles::Entry& e : files.Entries()) {
		if (e.kind == HostileFiles::HUGE_SPARSE) continue; // the reader's limit, not the opener's
		SCOPED_TRACE(e.name);
		FifoRescue rescue(e.path);
		// No file has this exact name, so the request goes through the search that ignores case,
		// which must pass over irregular files as well.
		std::string upper = e.fileName;
		// The cast is needed because toupper is undefined for negative char values.
		for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
		// By its own name, in the mountain's directory, and by a name in other case.
		for (const auto& [defaultPath, asked] : {std::pair{std::string(), e.path},
				 std::pair{files.Dir().Path(), e.fileName}, std::pair{files.Dir().Path(), upper}}) {
			Utility::SetDefaultPath(defaultPath.c_str());
			FILE* f = Utility::FileOpen(asked.c_str(), "rb");
			EXPECT_EQ(f, nullptr) << asked;
			// Keeps a failed check from leaking the handle into the next rounds.
			if (f) std::fclose(f);
		}
	}
	// A regular file of the same name in the data directory is found instead.
	dir.Write("zero.psd", "the data directory's");
	Utility::SetDefaultPath(files.Dir().Path().c_str());
	FILE* f = Utility::FileOpen("zero.psd", "rb");
	ASSERT_NE(f, nullptr);
	EXPECT_EQ(ReadAll(f), "the data directory's");
	std::fclose(f);
}

TEST_F(FileOpenTest, IgnoresCaseOnlyInTheLastComponent)
{
	// Relies on a case-sensitive file system, as do the two spellings of lodge.dat in the next
	// test.
	EXPECT_EQ(Utility::fopen_ignore_case("MyMountain/trail.psd", "rb"), nullptr);
	FILE* f = Utility::fopen_ignore_case("mymountain/TRAIL.psd", "rb");
	ASSERT_NE(f, nullptr);
	std::fclose(f);
}

// The finder every reader shares: the path found for each request, in the mountain's
// directory first, regular files only, case folded in the last component alone.
TEST_F(FileOpenTest, ResolveDataPathFindsWhatFileOpenOpens)
{
	dir.Write("mymountain/Sky.psd", "sky");
	// Creates a directory whose name matches the later request exactly. Being no regular file, it
	// must not end the search before LODGE.DAT is found.
	dir.Write("lodge.dat/inner", "a directory called lodge.dat");
	dir.Write("LODGE.DAT", "the lodge");
	struct Case {
		const char* defaultPath;
		const char* request;
		const char* found; // empty: nothing
	};
	const Case cases[] = {
		{"mymountain", "trail.psd", "mymountain/trail.psd"},
		{"mymountain", "TRAIL.psd", "mymountain/trail.psd"},
		{"mymountain", "sky.PSD", "mymountain/Sky.psd"},
		{"mymountain", "shared.txt", "mymountain/shared.txt"}, // the mountain's copy first
		{"", "shared.txt", "Shared.TXT"},                      // bare: no "./" in front
		{"", "mymountain/SHARED.TXT", "mymountain/shared.txt"},
		{"", "MyMountain/shared.txt", ""},                    // only the last component folds
		{"", "lodge.dat", "LODGE.DAT"},                       // the directory is passed over
		{"mymountain", "missing.psd", ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.defaultPath) + " + " + c.request);
		Utility::SetDefaultPath(c.defaultPath);
		EXPECT_EQ(Utility::ResolveDataPath(c.request), c.found);
		FILE* f = Utility::FileOpen(c.request, "rb");
		// An empty expected path means that both functions must find nothing.
		EXPECT_EQ(f != nullptr, *c.found != 0);
		if (f) {
			// Comparing contents shows that FileOpen opened the very file that ResolveDataPath
			// named.
			EXPECT_EQ(ReadAll(f), TempDir::Read(dir / c.found));
			std::fclose(f);
		}
	}
}

TEST_F(FileOpenTest, OverlongDirectoryIsAnErrorNotAnOverflow)
{
	// The directory part alone has 1200 characters. The result must be an Error, not the null
	// pointer that a missing file gives.
	std::string path(1200, 'a');
	path += "/file";
	EXPECT_THROW(Utility::fopen_ignore_case(path.c_str(), "rb"), Error);
}

TEST(Utility, GetExtension)
{
	// The part after the last dot, without the dot. A name without one gives an empty string,
	// never null.
	EXPECT_STREQ(Utility::GetExtension("archive.tar.gz"), "gz");
	EXPECT_STREQ(Utility::GetExtension("README"), "");
	EXPECT_STREQ(Utility::GetExtension("run.vmr"), "vmr");
}

TEST(Utility, StringCompareIgnoreCase)
{
	// The result is exactly -1, 0 or 1, not just a sign. "B" sorts after "a" although its
	// character code is lower, and a prefix sorts before the longer string.
	struct Case {
		const char* a;
		const char* b;
		int expected;
	} cases[] = {
		{"abc", "ABC", 0}, {"abc", "abd", -1}, {"B", "a", 1}, {"ab", "abc", -1}, {"abc", "ab", 1}, {"", "", 0},
	};
	for (const Case& c : cases) EXPECT_EQ(Utility::StringCompareIgnoreCase(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(Utility, SortStringListRelinksTheNodesInCaseInsensitiveOrder)
{
	std::vector<std::string> names = {"zeta", "Alpha", "beta", "alpha2", "Gamma", "delta", "Beta"};
	std::vector<StringElem> nodes(names.size());
	for (size_t i = 0; i < names.size(); i++) {
		// The nodes point into the strings of names, so that vector must stay unchanged while the
		// list is in use.
		nodes[i].text = names[i].data();
		nodes[i].next = i + 1 < names.size() ? &nodes[i + 1] : nullptr;
	}
	// The old head, "zeta", ends up last, so the list can only be walked from the returned
	// pointer.
	StringElem* sorted = Utility::SortStringList(&nodes[0]);
	std::vector<std::string> order;
	std::set<StringElem*> seen;
	for (StringElem* e = sorted; e; e = e->next) {
		order.push_back(e->text);
		seen.insert(e);
	}
	// "beta" and "Beta" are equal when case is ignored and keep their input order.
	EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "alpha2", "beta", "Beta", "delta", "Gamma", "zeta"}));
	EXPECT_EQ(seen.size(), nodes.size()); // the same nodes, none copied
	EXPECT_EQ(Utility::SortStringList(nullptr), nullptr);
}

TEST(Utility, RandomIntStaysInRangeForEveryN)
{
	Utility::SeedRandom(7);
	// The bounds run up to the largest int. From 40000 on they exceed 32767, the smallest RAND_MAX
	// the standard permits, so a single rand() might not cover them.
	for (int n : {1, 2, 3, 1000, 40000, 1 << 30, 0x7FFFFFFF}) {
		for (int i = 0; i < 2000; i++) {
			int r = Utility::RandomInt(n);
			ASSERT_GE(r, 0) << n;
			ASSERT_LT(r, n) << n;
		}
	}
	EXPECT_EQ(Utility::RandomInt(1), 0);
	// No value lies in an empty range, so zero and negative bounds give 0.
	EXPECT_EQ(Utility::RandomInt(0), 0);
	EXPECT_EQ(Utility::RandomInt(-5), 0);
}

TEST(Utility, RandomIsRepeatableForASeedAndFloatsStayBelowTheBound)
{
	Utility::SeedRandom(42);
	std::vector<int> first;
	for (int i = 0; i < 20; i++) first.push_back(Utility::RandomInt(1000));
	Utility::SeedRandom(42);
	for (int i = 0; i < 20; i++) EXPECT_EQ(Utility::RandomInt(1000), first[i]);
	// The lower bound may occur, the upper may not, even where rounding to float would reach it.
	for (int i = 0; i < 10000; i++) {
		float f = Utility::RandomFloat(-1.0f, 1.0f);
		ASSERT_GE(f, -1.0f);
		ASSERT_LT(f, 1.0f);
	}
}

TEST(Utility, ARGB)
{
	const float orange[4] = {1, 1, 0.5f, 0};
	// Components come as alpha, red, green, blue. 0.5 * 255 = 127.5 is cut to 127, which is 0x7F.
	EXPECT_EQ(Utility::ARGBFromComponents(4, orange), 0xFFFF7F00u);
	const float two[2] = {0.5f, 2.0f};
	EXPECT_EQ(Utility::ARGBFromComponents(2, two), 0x7FFF0000u); // missing green and blue count 0; 2.0 clamps
	const float negative[4] = {-1, 0, 0, 1};
	EXPECT_EQ(Utility::ARGBFromComponents(4, negative), 0x000000FFu);

	struct Case {
		const char* text;
		unsigned expected;
	} cases[] = {{"#ff8000", 0xFF8000}, {"0x1g", 0x10}, {"x10", 0x10}, {"", 0}, {"FFFFFFFF", 0xFFFFFFFF}, {"abc", 0xABC}};
	// A character that is no hex digit counts as a zero digit: "0x1g" reads as 0, 0, 1, 0 and
	// gives 0x10, and a leading "#" changes nothing.
	for (const Case& c : cases) EXPECT_EQ(Utility::ARGBFromHex(c.text), c.expected) << c.text;
}
