/*
 * Packs boxes by trying shelf layouts in squares of 16, 32, 64 and so on until one holds them all.
 * A failed try may leave some positions written; a later success overwrites every one.
 */
#include "tools/font/atlas_pack.h"

#include <algorithm>
#include <numeric>

namespace {

// Shelves, tallest boxes first: rows of similar height waste little space.
bool PackInto(std::vector<PackBox>* boxes, const std::vector<size_t>& order, int padding, int size)
{
	int x = padding, y = padding, rowHeight = 0;
	for (size_t i : order) {
		PackBox& box = (*boxes)[i];
		if (box.width + 2 * padding > size || box.height + 2 * padding > size) return false;
		if (x + box.width + padding > size) {
			x = padding;
			y += rowHeight + padding;
			rowHeight = 0;
		}
		if (y + box.height + padding > size) return false;
		box.x = x;
		box.y = y;
		x += box.width + padding;
		rowHeight = std::max(rowHeight, box.height);
	}
	return true;
}

} // namespace

int PackBoxes(std::vector<PackBox>* boxes, int padding, int maxSize)
{
	std::vector<size_t> order(boxes->size());
	std::iota(order.begin(), order.end(), 0);
	// Only indices are sorted, so the boxes stay in the caller's order, and BuildFont can match
	// them to glyphs by index.
	std::stable_sort(order.begin(), order.end(),
		[&](size_t a, size_t b) { return (*boxes)[a].height > (*boxes)[b].height; });
	for (int size = 16; size <= maxSize; size *= 2) {
		if (PackInto(boxes, order, padding, size)) return size;
	}
	return 0;
}
