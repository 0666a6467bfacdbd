#include "boarder/figureloader.h"

#include "objects/model.h"

namespace {

GModel* LoadFigure(const char*)
{
	return new GModel;
}

} // namespace

void InitStickMan::Init()
{
	Model::AddGModelLoader("stk", &LoadFigure);
}
