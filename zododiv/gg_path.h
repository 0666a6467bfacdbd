#pragma once

#include <cstddef>

// Names from data files are joined to the current path, so they must stay below it:
// no absolute name (a leading "/" or "\", or a drive letter) and no ".." component.
bool GG_IsSafeRelativeName(const char* name);

// Writes current path + name into buffer; false (buffer "") when name is unsafe or the
// result does not fit.
bool GG_BuildPath(char* buffer, size_t size, const char* name);

// Largest full file name the library handles, its terminating zero included.
constexpr size_t GG_FILE_NAME_SIZE = 512;
