#pragma once

#include "tools/soundgen/synth.h"

#include <string>
#include <vector>

// Every sound effect velmora-soundgen makes.
namespace Sounds {

struct Recipe {
	const char* name;
	bool loop; // played looping: the end runs straight into the start
	Synth::Signal (*make)();
};

const std::vector<Recipe>& All();
const Recipe* Find(const std::string& name);

} // namespace Sounds
