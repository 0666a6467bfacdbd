#pragma once

#include "math/geometry.h"

#include <cstdint>
#include <cstdio>

class BinaryReader;
struct lua_State;
struct ViewState;

// The terrain heightfield: one adaptive quadtree of square nodes over the
// 65536 x 65536 m square centred on the world origin. Heights are unsigned 16-bit
// counts of 1/16 m. Nodes read from the mountain file are Static and live until the
// next Clear; the level-of-detail update adds and frees nodes on demand. Height and
// ray queries follow only the Static nodes, so their answers never depend on a view.
// Main thread only.
namespace TerrainMesh {

constexpr float HEIGHT_TO_METERS_FACTOR = 0.0625f;

// Edge directions and child quadrants share one numbering.
enum Direction : int { EAST = 0, NORTH = 1, WEST = 2, SOUTH = 3 };
enum Quadrant : int { NE = 0, NW = 1, SW = 2, SE = 3 };

constexpr int ROOT_LEVEL = 15;          // the root spans 2^16 m
constexpr int WORLD_HALF_SIZE = 32768;

// The node heap: MQHBLOCKS blocks of SQUARES_PER_BLOCK records between two guard
// words; QHBSIZE is the nominal block size in bytes.
constexpr int MQHBLOCKS = 335;
constexpr int QHBSIZE = 100000;
constexpr int SQUARES_PER_BLOCK = 2777;
constexpr int MAX_SQUARES = MQHBLOCKS * SQUARES_PER_BLOCK; // 930,295
constexpr uint32_t HEAP_GUARD = 0xDEADBEEF;

// RefBits layout.
constexpr uint8_t REF_EAST_MASK = 0x07;  // enabled descendants needing the east vertex
constexpr uint8_t REF_SOUTH_MASK = 0x38; // the same for the south vertex
constexpr int REF_SOUTH_SHIFT = 3;
constexpr uint8_t REF_CULLED = 0x40;     // failed the frustum test in the last main pass
constexpr uint8_t REF_STATIC = 0x80;     // read from the data file; never freed

// A node's heap handle: its offset in 32-bit words from the start of the heap, so
// that it turns into an address with one add; 0 (a guard word) is no node. 32-bit
// handles instead of pointers keep a node at 36 bytes on 64-bit machines.
using NodeIndex = uint32_t;

struct qsquare;

// Where a node sits, built on the stack while the tree is walked.
struct quadcornerdata {
	const quadcornerdata* Parent = nullptr;
	qsquare* Square = nullptr;
	int ChildIndex = 0;
	int Level = 0;           // the node spans 2^(Level + 1) m
	int OriginX = 0;         // west edge
	int OriginZ = 0;         // north edge
	uint16_t Corner[4] = {}; // NE, NW, SW, SE
};

struct qsquare {
	NodeIndex Child[4];          // by quadrant; 0 when absent
	uint16_t Height[5];          // centre, then east, north, west, south edge midpoints
	uint8_t EnabledMask;         // bits 0-3 edge vertices, 4-7 child quadrants
	uint8_t RefBits;
	uint8_t EdgeActivation[2];   // east, south vertex
	uint8_t ChildActivation[4];
	uint8_t MinHeight;           // in 256ths (16 m), rounded down
	uint8_t MaxHeight;           // in 256ths, rounded up

	// The heap. Its blocks are carved in order from one reservation, HeapArena, so a
	// handle becomes an address without loading a block pointer.
	struct HeapBlockData;
	static HeapBlockData* HeapArena;
	static HeapBlockData* HeapBlock[MQHBLOCKS];
	static int HeapBlockCount;
	static NodeIndex FreeList;
	static int SquareCount;

	// A free record; throws Error "TerrainMesh::qsquare::new() -- heap is full." when
	// a block is needed and MQHBLOCKS exist.
	static NodeIndex Allocate();
	// The same without throwing: 0 when the heap is full.
	static NodeIndex TryAllocate();
	static void Free(NodeIndex index);
	static qsquare* At(NodeIndex index);
	// Releases every block.
	static void FreeAll();

	qsquare* GetChild(int quadrant) const { return Child[quadrant] ? At(Child[quadrant]) : nullptr; }
	bool IsStatic() const { return (RefBits & REF_STATIC) != 0; }

	// A new node interpolating cd's corners (not Static, nothing enabled).
	void InitFromCorners(const quadcornerdata& cd);
	// Corner data of child quadrant `quadrant` of this node, which cd describes.
	void SetupCornerData(quadcornerdata* out, const quadcornerdata& cd, int quadrant) const;

	// Reads this node's record and subtree; returns the subtree's check code.
	uint32_t Load(const quadcornerdata& cd, BinaryReader& reader);
	// Fills the activation indices of the subtree (run once after loading).
	void ComputeActivationDistance(const quadcornerdata& cd, int centerError);

	// The node of the same level adjacent in direction dir, or null.
	static qsquare* GetNeighbor(int dir, const quadcornerdata& cd);

	// The level-of-detail update of one enabled node (terrain/terrainmeshupdate.cpp).
	// ownActivation is the parent's ChildActivation entry for this node; a node created
	// on demand may free itself, so the caller must not touch it afterwards.
	void Update(const quadcornerdata& cd, uint8_t ownActivation);
	// Enables child quadrant index with the two edge vertices it touches, creating it
	// and its neighbours' nodes as needed. False, with this node as it was, when the
	// heap has no room for a node the mesh needs.
	bool EnableChild(int index, const quadcornerdata& cd);
	// Enables the chain of children path[count - 1] .. path[0] below this node and
	// returns the last one; null when the heap is full (the chain may stay enabled
	// part of the way, which is a consistent mesh).
	qsquare* EnableDescendant(int count, const int* path, const quadcornerdata& cd);
	// Enables edge vertex dir and its alias in the node across the edge (created if
	// needed); incrementCount takes a reference for an enabled child. False, with
	// nothing changed, when the heap has no room for the neighbour.
	bool EnableEdgeVertex(int dir, bool incrementCount, const quadcornerdata& cd);

	float GetHeight(const quadcornerdata& cd, int ix, int iz, float x, float z) const;
	float CheckForRayHit(const quadcornerdata& cd, const vec3& origin, const vec3& dir) const;
};

// One block: a guard word, the records, a guard word.
struct qsquare::HeapBlockData {
	uint32_t FirstGuard;
	qsquare Record[SQUARES_PER_BLOCK];
	uint32_t SecondGuard;
};

inline qsquare* qsquare::At(NodeIndex index)
{
	return reinterpret_cast<qsquare*>(reinterpret_cast<char*>(HeapArena) + size_t(index) * 4);
}

// What the mesh did: the last level-of-detail update and the frame being drawn.
struct Statistics {
	int NodesActive = 0;  // nodes visited by the last update
	int NodesEnabled = 0; // children enabled since the renderer's frame start
	int NodesRefused = 0; // enablings the last update refused, heap full (the console
	                      // says so at the first of a terrain)
	int Triangles = 0;    // drawn in the current frame
};
const Statistics& GetStatistics();

// Registers "qsquare_heap_info" and empties the heap. Opens the script host if needed.
void Open();
void Close();
void Clear();

// Reads the heightfield section at the reader's position, leaving the reader just
// past it. Returns the low 16 bits of the check code. A malformed section throws
// Error and leaves no terrain loaded.
int Load(BinaryReader& reader);
// The same from a file's current position; the file is left just past the section.
int Load(FILE* file);

// Called every 8192 node loads and 4096 activation computations while loading,
// to keep the loading screen alive. Null for none.
void SetLoadingTickCallback(void (*tick)());

float GetHeightToMetersFactor();
int GetNodesTotalCount();

// Terrain height in metres at (x, z); 0 when no terrain is loaded.
float GetHeight(float x, float z);
// Unit surface normal from central differences 1 m apart.
vec3 GetNormal(float x, float z);
// Height at (x, z), and the normal of GetNormal in *normal.
float GetHeightAndNormal(float x, float z, vec3* normal);

// Parameter t >= 0 of a point where origin + t * dir meets the terrain, or -1. The
// first hit in quadrant order (NE, NW, SW, SE), not always the nearest: an
// occlusion test. dir is expected to be of unit length.
float CheckForRayHit(const vec3& origin, const vec3& dir);
// One bilinear patch over [x0, x0 + size] x [z0, z0 + size], corners NE, NW, SW, SE
// in 1/16 m. The nearest t >= 0 on the patch, or -1.
float CheckRayAgainstBilinearPatch(float x0, float z0, float size, const uint16_t* corners,
	const vec3& origin, const vec3& dir);
// Marches along the ray in 1 m horizontal steps (20 m coarse steps, 25 km at most)
// to the first sample below the surface; true with that point, on the surface, in
// *out. A vertical ray gives the point under start.
bool FindIntersectionCoarse(vec3* out, const vec3& start, const vec3& dir);

// Activation indices: ln(1 + d) x 23.734657, rounded, clamped to 0..255.
uint8_t ADToIndex(float d);
// error (1/16 m) x 0.0625 x DetailFactor.
float ActivationDistance(int error);

// The view-dependent level of detail (terrain/terrainmeshupdate.cpp). Per view, each
// enabled node enables or disables its edge vertices and child quadrants by integer
// distance tests on the horizontal plane against activation thresholds (their state
// is in terrain/terrainmeshinternal.h).

// Adapts the mesh to the view's viewer. Never throws for a full heap: refinement
// stops where the heap runs out, and the mesh stays crack-free.
void Update(const ViewState& view);
// The detail nudge of a "TerrainMeshSlider" value: 0.333 .. 3.0, 1.0 at 6.
float NudgeFromSlider(float slider);
// Rebuilds ThresholdDistance with DetailNudge.
void InitVertexTestLUTs();
// The vertex at (x, z) is within the threshold of index (octagonal distance).
bool VertexTest(int x, int z, uint8_t index);
// The square box of centre (x, z) and half size half is within the threshold.
bool BoxTest(int x, int z, int half, uint8_t index);
int GetNodesActiveCount();
float GetDetailNudge();

// Heap guard words of block blockIndex; false when that block does not exist.
bool GetHeapBlockGuards(int blockIndex, uint32_t* first, uint32_t* second);

// "qsquare_heap_info": heap statistics on the console.
int HeapInfo_lua(lua_State* L);

} // namespace TerrainMesh
