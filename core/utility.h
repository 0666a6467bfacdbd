#pragma once

#include <cstdint>
#include <cstdio>
#include <sys/stat.h>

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

// Opens a data file: DefaultPath + path first, then path itself, each with a
// case-insensitive match of the last name component as a fallback. Logs the path
// used to "files-used.txt". Null when nothing opens. For reading, only regular files
// open: a directory, FIFO or device found under the name throws Error saying so.
FILE* FileOpen(const char* path, const char* mode);
FILE* fopen_ignore_case(const char* path, const char* mode);
int FileStat(const char* path, struct stat* status);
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
