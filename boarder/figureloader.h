#pragma once

// The rider's figure model (a model-list name ending in "stk"). Until the articulated
// figure is drawn, it loads as an empty model, so a mountain naming it loads.
struct InitStickMan {
	static void Init();
};
