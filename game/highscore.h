#pragma once

#include <string>

// The local high scores of the loaded mountain: the best score of each run over all
// players, in "<player-data>/<mountain>.local-hs.txt" (game/highscore_file.h). Runs
// are positions in the mountain's run list; the heli-drop is never recorded. Main
// thread only.
namespace HighScore {

constexpr int RUNS = 20;
constexpr int TABLE = 1;

// All three empty the table.
void Open();
void Close();
void Clear();

// Reads the loaded mountain's table. A missing file is an empty table; a damaged one
// is reported on the console and standard error and gives an empty table, and the
// file is moved aside before a new best score rewrites it, so it is never lost.
void Read();
// The same for a file named outright.
void ReadFrom(const std::string& path);
// The file Read() uses for a mountain.
std::string PathFor(const char* mountain);

// A new best score for a run: ignored for a run outside 0 ... RUNS - 1, a negative
// score, or one not above the entry's (an equal score keeps the holder). Otherwise
// the entry takes the score, the name (at most 49 characters) and the note "---",
// and the whole file is rewritten; when that fails the console says so and the
// table keeps the score in memory.
void RegisterScore(const char* player, int run, int score);

// The entry of run for table TABLE; 0 and null for an empty entry or anything else.
int GetLocalHighScore(int run, int table);
const char* GetLocalHighPlayer(int run, int table);

} // namespace HighScore
