// The GL side of the object classes: the transforms objects draw their models in,
// and the mesh batches.
#include "objects/mesh.h"
#include "objects/model.h"

#include "math/view.h"
#include "render/render.h"

#include <GL/gl.h>

// The arrays below are passed with stride 0, meaning tightly packed, so padding in vec3 would
// shift every vertex after the first.
static_assert(sizeof(vec3) == 3 * sizeof(float), "vertex arrays point straight at vec3 arrays");

void MObject::Render(ViewState& state, int clipFlags)
{
	if (!Visual) return;
	const vec3 location = GetLocation();
	// The GL matrix and state.ViewMatrix are moved together and both restored, since models may
	// read the view matrix: StaticLOD takes its depth from it.
	const vec3 savedOrigin = state.ViewMatrix.Origin;
	glPushMatrix();
	state.ViewMatrix.Translate(location);
	glTranslatef(location.x, location.y, location.z);
	Visual->Render(state, clipFlags);
	glPopMatrix();
	state.ViewMatrix.Origin = savedOrigin;
}

void MOriented::Render(ViewState& state, int clipFlags)
{
	if (!Visual) return;
	const matrix saved = state.ViewMatrix;
	glPushMatrix();
	Render::MultMatrix(Orientation);
	// Composes from the saved copy because the destination is the view matrix itself. The whole
	// matrix is saved, not just its origin, as a rotation changes the axes too.
	Compose(&state.ViewMatrix, saved, Orientation);
	Visual->Render(state, clipFlags);
	glPopMatrix();
	state.ViewMatrix = saved;
}

void MeshModel::Render(ViewState&, int)
{
	for (const MeshData& mesh : Meshes) {
		Render::SetTexture(mesh.Texture);
		Render::CommitRenderState();
		// A mesh without indices draws nothing, yet its texture is still set and its FaceCount
		// still counted.
		if (!mesh.Indices.empty()) {
			glEnableClientState(GL_VERTEX_ARRAY);
			glEnableClientState(GL_TEXTURE_COORD_ARRAY);
			glVertexPointer(3, GL_FLOAT, 0, mesh.Vertices.data());
			glTexCoordPointer(2, GL_FLOAT, 0, mesh.UVs.data());
			glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.Indices.size()), GL_UNSIGNED_SHORT,
				mesh.Indices.data());
			// Switched off after each mesh so that later drawing does not pick up these array
			// pointers.
			glDisableClientState(GL_VERTEX_ARRAY);
			glDisableClientState(GL_TEXTURE_COORD_ARRAY);
		}
		Model::AddToTriangleCount(mesh.FaceCount);
	}
}
