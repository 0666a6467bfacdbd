#pragma once

#include <cstdint>
#include <cstdio>

// Fixed-width numbers in streams and byte buffers. Every file of the game is
// little-endian except the Photoshop images (the BE functions).
// The stream readers return EOF bytes past the end; data files are read through
// BinaryReader instead, which refuses to read past the end.

unsigned Read32(FILE* f);
unsigned Read16(FILE* f);
unsigned Read32BE(FILE* f);
unsigned Read16BE(FILE* f);
float ReadFloat(FILE* f);

void Write32(FILE* f, unsigned value);
void Write16(FILE* f, unsigned value);
int Write32BE(FILE* f, unsigned value);
int Write16BE(FILE* f, unsigned value);
void WriteFloat(FILE* f, float value);

// Buffer encoders: each returns the number of bytes produced or consumed.
int EncodeUInt32(unsigned char* buffer, int pos, unsigned value);
int DecodeUInt32(const unsigned char* buffer, int pos, unsigned* value);
int EncodeUInt16(unsigned char* buffer, int pos, unsigned short value);
int DecodeUInt16(const unsigned char* buffer, int pos, unsigned short* value);
int EncodeFloat32(unsigned char* buffer, int pos, float value);
int DecodeFloat32(const unsigned char* buffer, int pos, float* value);

uint32_t FloatBits(float value);
float FloatFromBits(uint32_t bits);
