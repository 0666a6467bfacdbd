#include "tools/modelgen/assets.h"

namespace ModelGen {

void AddLift(Assets&) {}

} // namespace ModelGen
