#include "tools/modelgen/assets.h"

namespace ModelGen {

void AddTrees(Assets&) {}

} // namespace ModelGen
