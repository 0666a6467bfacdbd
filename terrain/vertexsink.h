#pragma once

namespace Render {
class Texture;
}

namespace TerrainMesh {

// Where the terrain renderer sends what it draws: GL in the game, a recorder in tests.
// Positions are whole metres in x and z and raw heights (1/16 m) in y.
class VertexSink {
public:
	virtual ~VertexSink() = default;
	// The surface texture for the fans that follow.
	virtual void BindTexture(Render::Texture* texture) = 0;
	// Texture coordinates for the fans that follow come from positions, mapping the
	// tile of side 2^level with its north-west corner at (x0, z0) (world metres).
	virtual void MapTile(int x0, int z0, int level) = 0;
	// One triangle fan, counter-clockwise seen from above.
	virtual void BeginFan() = 0;
	virtual void Vertex(int x, int height, int z) = 0;
	virtual void EndFan() = 0;
};

} // namespace TerrainMesh
