#pragma once

#include "zododiv/gg_actor.h"
#include "zododiv/gg_resource.h"

// A filled polygon with a colour per vertex and an optional texture: the only actor a
// hit test can find.
class GG_Act_Poly : public GG_Actor {
public:
	struct Vertex {
		float x, y, alpha, red, green, blue, u, v;
	};

	// referenceSize: GUI units of each screen half-axis, what "100%" of a vertex
	// coordinate is. Textures come from (and go back to) resources.
	GG_Act_Poly(const GG_Vector2D& referenceSize, GG_ResourceList* resources);

	int parseLine(char* line, GG_File* file) override;
	int read(GG_File* file) override;
	int write(std::string* out) const override;
	int doFrame(const GG_ActorState& state, int t, int dt) override;
	bool detectHit(const GG_Matrix3f& matrix, float x, float y, int t, int id) override;
	bool findHit(const GG_Matrix3f& matrix, float x, float y, int t, int* id) override;

	const std::vector<Vertex>& getVertices() const { return Vertices; }
	bool isTextured() const { return Textured; }
	unsigned int getTexture() const { return Texture; }
	// min x, min y, max x, max y of the vertices and the origin.
	const float* getBounds() const { return Bounds; }
	// True when the point lies inside the polygon transformed by matrix.
	bool contains(const GG_Matrix3f& matrix, float x, float y) const;

private:
	int readVertex(char* numbers);
	int readBitmap(const char* rest);

	GG_Vector2D ReferenceSize;
	GG_ResourceList* Resources;
	std::string BitmapName;  // as the file wrote it
	unsigned int Texture = 0;
	bool Textured = false;
	std::vector<Vertex> Vertices;
};
