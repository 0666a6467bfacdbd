/*
 * Hands out quadtree nodes as 32-bit handles from one large arena, cut into blocks that are put to
 * use one at a time. Free records form a list linked through their Child[0]; AddBlock refills it
 * when TryAllocate finds it empty. Handle 0 means no node. Records never move, so a pointer from
 * At stays valid until FreeAll.
 */
#include "terrain/terrainmesh.h"

#include "core/error.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace TerrainMesh {

static_assert(sizeof(qsquare) == 36, "a node record must stay small");
static_assert(sizeof(qsquare::HeapBlockData) <= QHBSIZE, "a heap block exceeds its nominal size");

qsquare::HeapBlockData* qsquare::HeapArena = nullptr;
qsquare::HeapBlockData* qsquare::HeapBlock[MQHBLOCKS] = {};
int qsquare::HeapBlockCount = 0;
NodeIndex qsquare::FreeList = 0;
int qsquare::SquareCount = 0;

static_assert(alignof(qsquare) == 4 && sizeof(qsquare) % 4 == 0 && sizeof(qsquare::HeapBlockData) % 4 == 0,
	"handles count 32-bit words");
static_assert(sizeof(qsquare::HeapBlockData) * MQHBLOCKS / 4 < UINT32_MAX, "handles must fit 32 bits");

// Counts in 4-byte words from the arena's start: records are 36 bytes, so neighbours in a block
// differ by 9.
static NodeIndex HandleOf(int block, int record)
{
	const size_t offset = sizeof(qsquare::HeapBlockData) * size_t(block) + offsetof(qsquare::HeapBlockData, Record) +
		sizeof(qsquare) * size_t(record);
	return static_cast<NodeIndex>(offset / 4);
}

static bool AddBlock()
{
	if (qsquare::HeapBlockCount >= MQHBLOCKS) return false;
	if (!qsquare::HeapArena) {
		// Address space for every block at once; the system commits a block's pages
		// only when they are first written.
		constexpr size_t HUGE_PAGE = 2 << 20;
		// Rounded up to whole pages, as aligned_alloc wants a multiple of the alignment: 5 MiB
		// becomes 6.
		constexpr size_t bytes = (sizeof(qsquare::HeapBlockData) * MQHBLOCKS + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
		void* arena = std::aligned_alloc(HUGE_PAGE, bytes);
		if (!arena) throw Error("TerrainMesh::qsquare::new() -- out of memory.");
#ifdef MADV_HUGEPAGE
		// Height queries jump around the whole tree; large pages spare them most TLB misses.
		madvise(arena, bytes, MADV_HUGEPAGE);
#endif
		qsquare::HeapArena = static_cast<qsquare::HeapBlockData*>(arena);
	}
	qsquare::HeapBlockData* block = &qsquare::HeapArena[qsquare::HeapBlockCount];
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

// Returns 0 when all blocks are in use, but throws if the arena itself can't be had. The record
// keeps its old contents, so the caller must initialise it.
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

// Releases this record alone and overwrites Child[0], so the caller must deal with its children
// first.
void qsquare::Free(NodeIndex index)
{
	qsquare* s = At(index);
	s->Child[0] = FreeList;
	FreeList = index;
	SquareCount--;
}

void qsquare::FreeAll()
{
	for (int i = 0; i < HeapBlockCount; i++) HeapBlock[i] = nullptr;
	// The HeapBlock entries point into the arena, so this one call releases them all.
	std::free(HeapArena);
	HeapArena = nullptr;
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
