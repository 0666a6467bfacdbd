#pragma once

#include <string>

// A heightfield section stored alone in a ".vhf" file: for tests, modders and
// velmora-check. The file holds the section and nothing after it.
namespace Heightfield {

// Loads the file into the terrain (replacing what is loaded) and describes it in one
// line: node count, finest level, height range and check code. Throws Error with the
// reader's message, or when bytes follow the section.
std::string DescribeSectionFile(const std::string& path);

} // namespace Heightfield
