#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A node of a singly linked list of names, owned by the caller.
struct StringElem {
	StringElem* next = nullptr;
	char* text = nullptr;
};

// File access relative to the loaded mountain, names, sorting and random numbers.
namespace Utility {

void Open();
void Close();

// The mountain's directory: files are looked for there first, then in the data
// directory. At most 199 characters; an empty name clears it.
void SetDefaultPath(const char* path);
const char* GetDefaultPath();

// The one way data files are found, for every reader: DefaultPath + path first,
// then path itself, each with a case-insensitive match of the last name component
// as a fallback. Only regular files count. Empty when there is none.
std::string ResolveDataPath(const char* path);
// path itself when it is a regular file, else the first regular file of its
// directory whose name matches the last component ignoring case; empty when none.
// A name without a directory is looked for in the working directory and comes back
// without one. Throws Error for a directory part of 1000 characters or more.
std::string FindIgnoringCase(const std::string& path);
// Opens the file ResolveDataPath finds and logs the path asked for (with DefaultPath
// when found there) to "files-used.txt". Null when nothing opens.
FILE* FileOpen(const char* path, const char* mode);
// Opens FindIgnoringCase(path) ignoring an exact match's absence; null when none.
FILE* fopen_ignore_case(const char* path, const char* mode);
void FileOpenNotify(const char* path);

const char* GetExtension(const char* name);
void StringLower(char* text);
int StringCompareIgnoreCase(const char* a, const char* b);
StringElem* SortStringList(StringElem* list);

// Random numbers from the program's own generator, seeded once at start-up.
void SeedRandom(uint32_t seed);
int RandomInt(int n);                // 0 <= result < n for n > 0; 0 otherwise
float RandomFloat(float a, float b); // a <= result < b

// Packs a colour for scripts: ARGB(a, r, g, b) with components 0..1, or ARGB("#rrggbb").
unsigned ARGBFromComponents(int count, const float* components);
unsigned ARGBFromHex(const char* text);

} // namespace Utility
