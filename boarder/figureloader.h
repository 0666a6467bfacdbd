#pragma once

// The rider's figure model: a model-list name ending in "stk" becomes the
// articulated figure (boarder/stickman.h) with its part meshes.
struct InitStickMan {
	static void Init();
};
