#pragma once

#include <cstddef>
#include <string>
#include <vector>

// velmora-check: one reader-summary function per file format. Each loads a file with
// the game's own reader and returns a one-line summary (kind, sizes, counts), or
// throws Error with the reader's message. To add a format, write check_<kind>.cpp with
// its function, declare it here and add one line to CHECKERS: the tool, its test of
// hostile files and the fuzz targets (tools/fuzz) then all take it.

std::string SummarizePsd(const std::string& path);
std::string SummarizeHeightfield(const std::string& path);
std::string SummarizeWav(const std::string& path);
std::string SummarizeTerrainGrids(const std::string& path);
std::string SummarizeCoverageCache(const std::string& path);
std::string SummarizeFont(const std::string& path);
std::string SummarizeMovie(const std::string& path);
std::string SummarizeMesh(const std::string& path);
std::string SummarizeLOD(const std::string& path);
std::string SummarizeGModelSection(const std::string& path);
std::string SummarizeSModelSection(const std::string& path);
std::string SummarizeObjectSection(const std::string& path);
std::string SummarizeRegionSection(const std::string& path);
std::string SummarizeMountain(const std::string& path);
std::string SummarizeRecording(const std::string& path);
std::string SummarizePlayer(const std::string& path);
std::string SummarizeLocalHighScores(const std::string& path);
std::string SummarizeAvi(const std::string& path);

struct Checker {
	const char* extension; // how the name ends, lower case, without the first dot
	std::string (*summarize)(const std::string& path);
};

inline constexpr Checker CHECKERS[] = {
	{"psd", SummarizePsd},
	{"vhf", SummarizeHeightfield},
	{"wav", SummarizeWav},
	{"vgd", SummarizeTerrainGrids},
	{"dat", SummarizeCoverageCache},
	{"ggf", SummarizeFont},
	{"ggm", SummarizeMovie},
	{"vmm", SummarizeMesh},
	{"lod", SummarizeLOD},
	{"vgm", SummarizeGModelSection},  // a model section on its own
	{"vsm", SummarizeSModelSection},  // a solid section on its own
	{"vob", SummarizeObjectSection},  // an object section on its own
	{"vrg", SummarizeRegionSection},  // a polygon regions section on its own
	{"vmt", SummarizeMountain},       // a whole mountain data file
	{"vmr", SummarizeRecording},      // a recorded run
	{"vmp", SummarizePlayer},         // a player profile
	{"local-hs.txt", SummarizeLocalHighScores},
	{"avi", SummarizeAvi},            // a movie capture
};

// The checker whose extension ends the file name after a dot ("x.local-hs.txt" is a
// high-score file, "x.txt" nothing), the longest such when several do; null for none.
const Checker* FindChecker(const std::string& path);

// Where the header and each section of a mountain file end, in file order (see
// game/mountainfile.h), read as SummarizeMountain reads them; throws as it does.
std::vector<size_t> MountainSectionEnds(const std::string& path);
