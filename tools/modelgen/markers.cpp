#include "tools/modelgen/assets.h"

namespace ModelGen {

void AddMarkers(Assets&) {}

} // namespace ModelGen
