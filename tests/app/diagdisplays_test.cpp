// The developer displays lower floors prepare, shown through the overlay: the
// surface cache's usage picture and every damaged block of the terrain heap.
#include "app/diagdisplays.h"

#include "render/imageoverlay.h"
#include "render/overlay.h"
#include "render/text.h"
#include "render/texture.h"
#include "support/overlayfixture.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmesh_testtree.h"
#include "terrain/terrainmeshrender.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Shown;

class PlainTexture : public Render::Texture {
public:
	void ReplaceImage(bitmap32*) override {}
};

class DiagDisplaysTest : public OverlayTest {
protected:
	DiagDisplaysTest()
	{
		Shown.clear();
		Overlay::RegisterChunkRenderer(Overlay::CHUNK_IMAGE, [](Overlay::Chunk* chunk) {
			const auto* i = reinterpret_cast<const ImageOverlay::ImageChunk*>(chunk);
			char line[120];
			std::snprintf(line, sizeof line, "image %d,%d %dx%d uv %d,%d %08X scale %g", i->X, i->Y, i->Width, i->Height,
				i->U, i->V, i->Colour, double(i->Scale));
			Shown.push_back(line);
		});
		Overlay::RegisterChunkRenderer(Overlay::CHUNK_TEXT, [](Overlay::Chunk* chunk) {
			const auto* t = reinterpret_cast<const Text::TextChunk*>(chunk);
			char line[160];
			std::snprintf(line, sizeof line, "text %d,%d font %d align %d %08X %s", t->X, t->Y, t->Font, t->Align,
				t->Colour, Text::ChunkText(t));
			Shown.push_back(line);
		});
		DiagDisplays::Connect();
	}
	~DiagDisplaysTest() override
	{
		DiagDisplays::Disconnect();
		TerrainMesh::Clear();
	}
};

TEST_F(DiagDisplaysTest, TheCacheUsagePictureSitsInTheLowerLeftCorner)
{
	PlainTexture usage;
	DiagDisplays::ShowCacheUsage(&usage);
	Overlay::Render(0);
	EXPECT_EQ(Shown, std::vector<std::string>{"image 0,352 64x128 uv 0,0 FFFFFFFF scale 1"});
}

// Two damaged blocks in one check: each on its own line at the right, and the console
// is not where they go.
TEST_F(DiagDisplaysTest, DamagedHeapBlocksAreShownOnTheOverlay)
{
	// Every node down to level 9: some 5500 nodes, two heap blocks.
	TestTree::LoadTree(Heightfield::BuildTree(TestTree::Noise, [](const Heightfield::NodeBox& b) { return b.Level >= 9; }));
	ASSERT_NE(TerrainMesh::qsquare::HeapBlock[1], nullptr) << "the tree needs two heap blocks";
	const std::string consoleBefore = Console::GetLine(1);
	TerrainMesh::qsquare::HeapBlock[0]->SecondGuard = 0x1234ABCD;
	TerrainMesh::qsquare::HeapBlock[1]->FirstGuard = 0;
	EXPECT_EQ(TerrainMesh::CheckHeapGuards(), 2);
	TerrainMesh::qsquare::HeapBlock[0]->SecondGuard = TerrainMesh::HEAP_GUARD;
	TerrainMesh::qsquare::HeapBlock[1]->FirstGuard = TerrainMesh::HEAP_GUARD;
	Overlay::Render(0);
	const int line = Text::GetFontHeight(Text::FONT_FIXED);
	EXPECT_EQ(Shown, (std::vector<std::string>{"text 630,200 font 1 align 2 FFFFFFFF 0: xDEADBEEF x1234ABCD",
		"text 630," + std::to_string(200 + line) + " font 1 align 2 FFFFFFFF 1: x0 xDEADBEEF"}));
	EXPECT_EQ(Console::GetLine(1), consoleBefore);

	// Disconnected, the console has them again.
	DiagDisplays::Disconnect();
	TerrainMesh::qsquare::HeapBlock[0]->SecondGuard = 7;
	TerrainMesh::CheckHeapGuards();
	TerrainMesh::qsquare::HeapBlock[0]->SecondGuard = TerrainMesh::HEAP_GUARD;
	EXPECT_NE(std::string(Console::GetLine(1)).find("terrain heap damaged: 0:"), std::string::npos)
		<< Console::GetLine(1);
}

} // namespace
