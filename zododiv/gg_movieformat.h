#pragma once

// The ".ggm" movie text format, written once for its reader and writer:
//
//   ZODODIVMOVIE 1.0
//   #include "ids.h"                  (#define NAME value lines: application IDs)
//   POLYGON NAME [ID= value]          (also TEXTLINE, TEXTBOX, SOUND, MOVIE)
//     V x[%] y[%] [alpha red green blue] [u v]
//     PLAYMODE HANG
//   END
//   SCRIPT
//     0 SETPOS 0 0
//     1000 SETPOS 1 0 ^2              (shaping power of the interpolation after it)
//     500 NAME id= 3                  (a child script driving actor NAME from 500 ms)
//       0 SETCOLOR 1 1 1 1
//     END
//   END
//
// "//" starts a comment outside double quotes. Top-level and actor keywords ignore
// case except "#include" and the common actor keywords END, PLAYMODE and DURATION.

#include <cstddef>
#include <string>

class GG_File;

namespace GG_MovieFormat {

// Far beyond any screen's movie; a larger file is not read. The application-ID
// files a movie includes are held to the same.
constexpr unsigned long long MAX_FILE_BYTES = 1ull << 24;

constexpr char HEADER[] = "ZODODIVMOVIE 1.0";
constexpr char INCLUDE[] = "#include";
constexpr char DEFINE[] = "#define";
constexpr char SCRIPT[] = "SCRIPT";
constexpr char END[] = "END";
constexpr char ID_FIELD[] = "ID=";        // actor header, upper-cased before comparison
constexpr char HIT_ID_FIELD[] = "id=";    // script child line, "ID=" also accepted

constexpr char POLYGON[] = "POLYGON";
constexpr char TEXTLINE[] = "TEXTLINE";
constexpr char TEXTBOX[] = "TEXTBOX";
constexpr char SOUND[] = "SOUND";
constexpr char MOVIE[] = "MOVIE";

constexpr char PLAYMODE[] = "PLAYMODE";
constexpr char DURATION[] = "DURATION";
constexpr const char* PLAYMODE_NAMES[] = {"TOEND", "HANG", "LOOP"};

constexpr char VERTEX[] = "V";
constexpr char BITMAP[] = "BITMAP";
constexpr char FILENAME[] = "FILENAME";
constexpr char SIZE[] = "SIZE";
constexpr char SPACING[] = "SPACING";
constexpr char ALIGN[] = "ALIGN";
constexpr const char* ALIGN_NAMES[] = {"LEFT", "CENTER", "RIGHT"};
constexpr char FONT[] = "FONT";
constexpr char TEXT[] = "TEXT";
constexpr char RECT[] = "RECT";
constexpr char LEADING[] = "LEADING";

// Movie lines are read into buffers of this size, the newline included.
constexpr int LINE_SIZE = 255;
// Include-file lines.
constexpr int INCLUDE_LINE_SIZE = 250;
// Longest line the writer may write, its newline excluded.
constexpr size_t MAX_LINE_LENGTH = LINE_SIZE - 2;
// Longest piece of text on one TEXT line, before escaping.
constexpr size_t TEXT_PIECE = 160;
constexpr int NAME_SIZE = 64;             // actor and application-ID names, the zero included

// Limits that keep a damaged or hostile file from exhausting the stack or
// overflowing the millisecond arithmetic.
constexpr int MAX_SCRIPT_DEPTH = 32;      // child blocks inside child blocks
constexpr int MAX_MOVIE_DEPTH = 8;        // movies nested through MOVIE actors
constexpr int MAX_TIME = 1 << 30;         // any time or duration in milliseconds

enum LineResult { LINE_EOF = 0, LINE_READ = 1 };
// The next line that is not blank or a comment, cut at its comment and trimmed:
// LINE_READ, LINE_EOF, or -7 (logged) for a line that does not fit the buffer, whose
// rest would otherwise be read as a line of its own.
int ReadLine(GG_File* file, char* line, int size);

// A whole word as a decimal int (optional sign), false on junk or overflow.
bool ParseInt(const char* word, int* value);
// A whole word as a finite float.
bool ParseFloat(const char* word, float* value);
// The shortest text that reads back as exactly value (finite values only).
std::string FormatFloat(float value);
// The time of a script line or DURATION: 0 ... MAX_TIME.
bool ParseTime(const char* word, int* value);

} // namespace GG_MovieFormat
