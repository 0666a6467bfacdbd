#include "terrain/terrainmesh.h"

#include "app/error.h"

#include <new>

namespace TerrainMesh {

// One allocation per block; the guard words catch writes that run off either end.
struct qsquare::HeapBlockData {
	uint32_t FirstGuard;
	qsquare Record[SQUARES_PER_BLOCK];
	uint32_t SecondGuard;
};

static_assert(sizeof(qsquare) == 36, "a node record must stay small");
static_assert(sizeof(qsquare::HeapBlockData) <= QHBSIZE, "a heap block exceeds its nominal size");

qsquare::HeapBlockData* qsquare::HeapBlock[MQHBLOCKS] = {};
int qsquare::HeapBlockCount = 0;
NodeIndex qsquare::FreeList = 0;
int qsquare::SquareCount = 0;

// Handle = block * SQUARES_PER_BLOCK + record + 1, so 0 stays "no node".
static NodeIndex HandleOf(int block, int record)
{
	return static_cast<NodeIndex>(block) * SQUARES_PER_BLOCK + static_cast<NodeIndex>(record) + 1;
}

static bool AddBlock()
{
	if (qsquare::HeapBlockCount >= MQHBLOCKS) return false;
	auto* block = new qsquare::HeapBlockData;
	block->FirstGuard = HEAP_GUARD;
	block->SecondGuard = HEAP_GUARD;
	const int index = qsquare::HeapBlockCount++;
	qsquare::HeapBlock[index] = block;
	// Pushed from the top down, so the lowest record ends at the head of the list.
	for (int i = SQUARES_PER_BLOCK - 1; i >= 0; i--) {
		block->Record[i].Child[0] = qsquare::FreeList;
		qsquare::FreeList = HandleOf(index, i);
	}
	return true;
}

NodeIndex qsquare::TryAllocate()
{
	if (FreeList == 0 && !AddBlock()) return 0;
	const NodeIndex index = FreeList;
	FreeList = At(index)->Child[0];
	SquareCount++;
	return index;
}

NodeIndex qsquare::Allocate()
{
	const NodeIndex index = TryAllocate();
	if (index == 0) throw Error("TerrainMesh::qsquare::new() -- heap is full.");
	return index;
}

void qsquare::Free(NodeIndex index)
{
	qsquare* s = At(index);
	s->Child[0] = FreeList;
	FreeList = index;
	SquareCount--;
}

qsquare* qsquare::At(NodeIndex index)
{
	const NodeIndex i = index - 1;
	return &HeapBlock[i / SQUARES_PER_BLOCK]->Record[i % SQUARES_PER_BLOCK];
}

void qsquare::FreeAll()
{
	for (int i = 0; i < HeapBlockCount; i++) {
		delete HeapBlock[i];
		HeapBlock[i] = nullptr;
	}
	HeapBlockCount = 0;
	FreeList = 0;
	SquareCount = 0;
}

bool GetHeapBlockGuards(int blockIndex, uint32_t* first, uint32_t* second)
{
	if (blockIndex < 0 || blockIndex >= qsquare::HeapBlockCount) return false;
	*first = qsquare::HeapBlock[blockIndex]->FirstGuard;
	*second = qsquare::HeapBlock[blockIndex]->SecondGuard;
	return true;
}

} // namespace TerrainMesh
