/*
 * Owns the root of the terrain tree and its lifetime. A load empties the heap first, builds the
 * root from corners of height zero, reads the subtree into it and only then derives activation
 * distances from the finished heights. Root and RootCornerData.Square name the same node, so they
 * are set and cleared together.
 */
#include "terrain/terrainmesh.h"

#include "core/binaryreader.h"
#include "core/config.h"
#include "core/console.h"
#include "core/error.h"
#include "core/scripthost.h"
#include "terrain/terrainmeshinternal.h"

#include <algorithm>
#include <cmath>

namespace TerrainMesh {

qsquare* Root = nullptr;
quadcornerdata RootCornerData = {nullptr, nullptr, 0, ROOT_LEVEL, -WORLD_HALF_SIZE, -WORLD_HALF_SIZE, {0, 0, 0, 0}};
float DetailFactor = 128.0f;
unsigned LoadingTickCounter = 0;

namespace {

void (*LoadingTick)() = nullptr;

void EmptyHeap()
{
	qsquare::FreeAll();
	Root = nullptr;
	RootCornerData.Square = nullptr;
	ForgetHeapFullReport();
}

} // namespace

void TickLoading(unsigned period)
{
	if (LoadingTickCounter++ % period == 0 && LoadingTick) LoadingTick();
}

void SetLoadingTickCallback(void (*tick)())
{
	LoadingTick = tick;
}

void Open()
{
	Config::Open();
	Script::Register("qsquare_heap_info", HeapInfo_lua);
	EmptyHeap();
}

void Close()
{
	EmptyHeap();
}

void Clear()
{
	EmptyHeap();
}

int Load(BinaryReader& reader)
{
	EmptyHeap();
	try {
		Root = qsquare::At(qsquare::Allocate());
		RootCornerData.Square = Root;
		Root->InitFromCorners(RootCornerData);
		const uint32_t code = Root->Load(RootCornerData, reader);
		// The root has no parent to interpolate its centre from, so the whole centre height is
		// passed as its error.
		Root->ComputeActivationDistance(RootCornerData, Root->Height[0]);
		return static_cast<int>(code & 0xFFFF);
	} catch (...) {
		// A half-read tree must not answer height queries.
		EmptyHeap();
		throw;
	}
}

int Load(FILE* file)
{
	// The reader may leave the stream beyond the section, so the seek below goes to this start
	// plus the bytes consumed.
	const long start = std::ftell(file);
	if (start < 0) throw Error("TerrainMesh::Load: can't tell the file position");
	// The section and what follows it in a mountain file, which is at most 1 GiB.
	BinaryReader reader = BinaryReader::FromStream(file, "heightfield section", uint64_t(1) << 30);
	const int code = Load(reader);
	if (std::fseek(file, start + static_cast<long>(reader.Tell()), SEEK_SET) != 0) {
		throw Error("TerrainMesh::Load: can't seek past the heightfield section");
	}
	return code;
}

float GetHeightToMetersFactor()
{
	return HEIGHT_TO_METERS_FACTOR;
}

int GetNodesTotalCount()
{
	return qsquare::SquareCount;
}

// Rounds to the nearest index: d = 1 gives 0.693 x 23.73 = 16.45, so 16. Distances beyond about
// 45.4 km share index 255.
uint8_t ADToIndex(float d)
{
	const float index = std::round(std::log(1.0f + d) * 23.734657f);
	if (!(index > 0.0f)) return 0; // also NaN, from d <= -1
	return static_cast<uint8_t>(std::min(index, 255.0f));
}

float ActivationDistance(int error)
{
	// One metre of error is 16 units: 16 x 0.0625 x 128 = 128 m at the initial DetailFactor.
	return float(error) * 0.0625f * DetailFactor;
}

int HeapInfo_lua(lua_State*)
{
	Console::Printf("HeapBlockCount = %d, MQHBLOCKS = %d\n", qsquare::HeapBlockCount, MQHBLOCKS);
	Console::Printf("SquareCount = %d, QHBSIZE = %d\n", qsquare::SquareCount, QHBSIZE);
	Console::Printf("sizeof(qsquare) = %d\n", static_cast<int>(sizeof(qsquare)));
	return 0;
}

} // namespace TerrainMesh
