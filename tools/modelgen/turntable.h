#pragma once

#include "tools/modelgen/assets.h"

#include <memory>
#include <string>

// Pictures of a model from all round, drawn in software from the generated meshes and
// textures as the game would show them (unlit, alpha-tested stamps), for looking at
// the art without the game.
namespace ModelGen::Turntable {

constexpr int VIEW_SIZE = 320;
constexpr int VIEWS = 8; // six round the model slightly from above, one high, one low

// name: any mesh, level-of-detail model (its nearest level) or stamp the assets hold,
// or "figure" (the rider in the figure's start pose) or "figure-crouch" (the pose of
// a reset). Throws Error for anything else.
std::unique_ptr<bitmap32> Render(const Assets& assets, const std::string& name);

} // namespace ModelGen::Turntable
