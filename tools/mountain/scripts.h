#pragma once

#include "description.h"
#include "placement.h"

#include <string>

// The mountain's scripts. "preload.lua" runs before the data file is read, with the
// configuration scoped to the mountain: it fills the mountain's table with its
// heli-drop centre, fog and sun values and the run names and descriptions as
// localised texts (text.<language>.run.<n>.name / .desc, n counting the runs in
// order). "postload.lua" runs after the load.
namespace Mountain {

std::string PreloadScript(const Description& description, const MountainLayout& layout);
std::string PostloadScript(const Description& description);
// A Lua string literal of any bytes.
std::string LuaQuote(const std::string& text);

} // namespace Mountain
