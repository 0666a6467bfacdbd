/*
 * Finds and opens data files, and adds helpers for text, list sorting, random numbers and packed
 * colours. Lookups end in FindIgnoringCase; ResolveDataPath and FileOpen try it under DefaultPath
 * first, and OpenFound turns a found name into a stream. The default path, the log and the
 * generator are shared state without a lock.
 */
#include "core/utility.h"

#include "core/error.h"
#include "core/scripthost.h"
#include "formats/regularfile.h"

#include <cctype>
#include <cstring>
#include <dirent.h>
#include <random>
#include <string>
#include <sys/stat.h>

namespace Utility {
namespace {

constexpr size_t DEFAULT_PATH_MAX = 199;
constexpr size_t PATH_BUFFER = 1000;

bool IsOpen = false;
std::string DefaultPath;
FILE* FilesUsedLog = nullptr;
bool FilesUsedTried = false;
// Fixed seed: until SeedRandom is called, each run draws the same numbers.
std::mt19937 Generator(1);

bool IsRegularFile(const std::string& path)
{
	struct stat status;
	return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// r in 0 .. 2^31 - 1, as the C library's rand gives.
uint32_t NextRandom()
{
	return Generator() >> 1;
}

int ARGB_lua(lua_State* L)
{
	int count = lua_gettop(L);
	unsigned value;
	if (count >= 2) {
		float components[4] = {};
		for (int i = 0; i < count && i < 4; i++) components[i] = static_cast<float>(lua_tonumber(L, i + 1));
		value = ARGBFromComponents(count, components);
	} else {
		// Lua turns a lone number into text too, so ARGB(10) is read as hex 10 and gives 16.
		const char* text = count == 1 ? lua_tostring(L, 1) : nullptr;
		value = ARGBFromHex(text ? text : "");
	}
	lua_pushinteger(L, static_cast<lua_Integer>(value));
	return 1;
}

} // namespace

void Open()
{
	if (IsOpen) return;
	Script::Register("ARGB", &ARGB_lua);
	IsOpen = true;
}

void Close()
{
	IsOpen = false;
	if (FilesUsedLog) std::fclose(FilesUsedLog);
	FilesUsedLog = nullptr;
	// Lets the next FileOpenNotify create the log afresh; DefaultPath and the generator keep their
	// values.
	FilesUsedTried = false;
}

void SetDefaultPath(const char* path)
{
	DefaultPath.assign(path ? path : "");
	// Cut before the slash is added, so the stored path can reach 200 characters. A path that is
	// not empty ends in '/', which lets callers append a name directly.
	if (DefaultPath.size() > DEFAULT_PATH_MAX) DefaultPath.resize(DEFAULT_PATH_MAX);
	if (!DefaultPath.empty()) DefaultPath += '/';
}

const char* GetDefaultPath()
{
	return DefaultPath.c_str();
}

void FileOpenNotify(const char* path)
{
	if (!FilesUsedTried) {
		// Set before the attempt, so a log that cannot be created is not tried again for each
		// file.
		FilesUsedTried = true;
		FilesUsedLog = std::fopen("files-used.txt", "w");
	}
	if (FilesUsedLog) {
		std::fprintf(FilesUsedLog, "%s\n", path);
		std::fflush(FilesUsedLog);
	}
}

std::string FindIgnoringCase(const std::string& path)
{
	if (IsRegularFile(path)) return path;
	const size_t slash = path.rfind('/');
	// The slash stays with the directory: "maps/Rock.txt" splits into "maps/" and "Rock.txt", and
	// joining an entry needs no separator.
	const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
	const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
	if (directory.size() >= PATH_BUFFER) throw Error("Utility::FindIgnoringCase: directory name too long.");

	DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
	if (!dir) return std::string();
	std::string found;
	while (dirent* entry = readdir(dir)) {
		if (StringCompareIgnoreCase(entry->d_name, name.c_str()) != 0) continue;
		const std::string candidate = directory + entry->d_name;
		// A directory of the same name is passed over and the search goes on; among several
		// matching files, the order of readdir decides.
		if (IsRegularFile(candidate)) {
			found = candidate;
			break;
		}
	}
	closedir(dir);
	return found;
}

std::string ResolveDataPath(const char* path)
{
	if (!DefaultPath.empty()) {
		const std::string found = FindIgnoringCase(DefaultPath + path);
		if (!found.empty()) return found;
	}
	return FindIgnoringCase(path);
}

namespace {

// The file found, opened: for reading through the regular-file opener, so that a
// name swapped for a FIFO or a device since it was found can neither block nor flood.
FILE* OpenFound(const std::string& found, const char* mode)
{
	// Nothing found means nothing opened, whatever the mode, so a write mode is no way to create a
	// new file.
	if (found.empty()) return nullptr;
	if (mode[0] != 'r' || std::strchr(mode, '+')) return std::fopen(found.c_str(), mode);
	FILE* stream = nullptr;
	RegularFile::Open(found.c_str(), RegularFile::ANY_SIZE, &stream);
	return stream;
}

} // namespace

FILE* fopen_ignore_case(const char* path, const char* mode)
{
	return OpenFound(FindIgnoringCase(path), mode);
}

FILE* FileOpen(const char* path, const char* mode)
{
	if (!DefaultPath.empty()) {
		const std::string full = DefaultPath + path;
		const std::string found = FindIgnoringCase(full);
		if (!found.empty()) {
			// Logged before the open and in the spelling asked for, not the one found on disk.
			FileOpenNotify(full.c_str());
			return OpenFound(found, mode);
		}
	}
	FileOpenNotify(path);
	return OpenFound(FindIgnoringCase(path), mode);
}

const char* GetExtension(const char* name)
{
	const char* dot = std::strrchr(name, '.');
	// Without a dot the result points at the terminating zero of name, so it is empty and not
	// null.
	return dot ? dot + 1 : name + std::strlen(name);
}

void StringLower(char* text)
{
	// The cast matters: tolower is undefined for negative values, which a signed char above 127
	// would give.
	for (; *text; text++) *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}

int StringCompareIgnoreCase(const char* a, const char* b)
{
	for (;; a++, b++) {
		int ca = std::tolower(static_cast<unsigned char>(*a));
		int cb = std::tolower(static_cast<unsigned char>(*b));
		if (ca != cb) return ca < cb ? -1 : 1;
		if (ca == 0) return 0;
	}
}

StringElem* SortStringList(StringElem* list)
{
	if (!list || !list->next) return list;
	// Split in halves (slow and fast pointers), sort each, merge by relinking.
	StringElem* slow = list;
	// Starting one node ahead splits two nodes into one and one. Starting level would leave the
	// second half empty and the recursion would never end.
	StringElem* fast = list->next;
	while (fast && fast->next) {
		slow = slow->next;
		fast = fast->next->next;
	}
	StringElem* second = slow->next;
	slow->next = nullptr;
	StringElem* a = SortStringList(list);
	StringElem* b = SortStringList(second);

	StringElem head;
	StringElem* tail = &head;
	while (a && b) {
		// Points at a or b itself, so advancing it consumes that list. On a tie a wins, which
		// keeps equal names in their original order.
		StringElem** smaller = StringCompareIgnoreCase(a->text, b->text) <= 0 ? &a : &b;
		tail->next = *smaller;
		tail = *smaller;
		*smaller = (*smaller)->next;
	}
	tail->next = a ? a : b;
	return head.next;
}

void SeedRandom(uint32_t seed)
{
	Generator.seed(seed);
}

// Scales 16 random bits to the range: for n = 6 the largest draw, 65535, gives 393210 / 65536, cut
// to 5.
int RandomInt(int n)
{
	if (n <= 0) return 0;
	// 64-bit product: n * 65535 overflows an int for n above 32768.
	return static_cast<int>(int64_t(n) * int64_t(NextRandom() % 65536) / 65536);
}

float RandomFloat(float a, float b)
{
	// The factor is 1 / 2^31, so the draw becomes a fraction below 1: a draw of 2^30 between 2 and
	// 4 gives 3.
	float r = a + float(double(NextRandom()) * double(b - a) * (1.0 / 2147483648.0));
	return r < b ? r : a; // rounding must not reach b
}

unsigned ARGBFromComponents(int count, const float* components)
{
	unsigned value = 0;
	const int shifts[4] = {24, 16, 8, 0};
	for (int i = 0; i < 4; i++) {
		float f = i < count ? components[i] : 0.0f;
		// The fraction is cut, not rounded: 0.5 gives 127. Components 1, 0.5, 0, 0 pack to
		// FF7F0000 in hex.
		int c = static_cast<int>(f * 255.0f);
		if (c < 0) c = 0;
		if (c > 255) c = 255;
		value |= unsigned(c) << shifts[i];
	}
	return value;
}

unsigned ARGBFromHex(const char* text)
{
	if (text[0] == 'x' || text[0] == '#') text++;
	else if (text[0] == '0' && text[1] == 'x') text += 2;
	unsigned value = 0;
	for (; *text; text++) {
		char c = *text;
		unsigned digit = 0;
		if (c >= '0' && c <= '9') digit = c - '0';
		else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
		else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
		// Earlier digits move up four bits, so "#ff8000" gives 00FF8000 with a zero top byte, and
		// digits beyond the last eight shift out.
		value = value * 16 + digit;
	}
	return value;
}

} // namespace Utility
