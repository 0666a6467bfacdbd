#pragma once

#include <string>

namespace Render {

// "<where>: Invalid enum" and so on; unknown codes as ": unknown GL error <code>".
std::string OGLErrorMessage(const char* where, unsigned code);

} // namespace Render
