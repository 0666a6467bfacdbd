#include "tools/modelgen/assets.h"

namespace ModelGen {

void AddBuildings(Assets&) {}

} // namespace ModelGen
