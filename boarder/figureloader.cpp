#include "boarder/figureloader.h"

#include "boarder/stickman.h"
#include "objects/model.h"

namespace {

// The file itself is not read: the name only says "the rider's figure here".
GModel* LoadFigure(const char*)
{
	return new StickMan;
}

} // namespace

void InitStickMan::Init()
{
	Model::AddGModelLoader("stk", &LoadFigure);
}
