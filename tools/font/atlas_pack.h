#pragma once

#include <vector>

struct PackBox {
	int width = 0, height = 0;
	int x = 0, y = 0;  // placed position
};

// Places every box with at least padding pixels around it in the smallest square,
// power-of-two atlas up to maxSize. The result depends only on the box sizes and
// their order. Returns the atlas size, or 0 when they do not fit.
int PackBoxes(std::vector<PackBox>* boxes, int padding, int maxSize);
