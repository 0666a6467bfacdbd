#pragma once

#include <string>

// velmora-mountain's work: a mountain description in, the mountain's data file and
// scripts out, written under temporary names and renamed only when all are made, so a
// failed build leaves no partial mountain behind.
namespace Mountain {

struct BuildOptions {
	std::string DescriptionPath;
	std::string OutputDirectory;
	std::string OverviewPath; // empty: none
	bool Quiet = false;
};

// Throws Error naming the file and the item for every fault.
void BuildMountain(const BuildOptions& options);

} // namespace Mountain
