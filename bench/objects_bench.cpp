/*
 * Times building a mesh model from encoded bytes in memory, and sweeping segments against two
 * kinds of solid. The mesh benchmark encodes its grid once and then decodes and builds it on each
 * pass, with a texture loader that reads no image. The two contact benchmarks share one template
 * that prepares the segments and runs the loop.
 */
#include "objects/mdynamic.h"
#include "objects/mesh.h"
#include "objects/orientedstatic.h"
#include "objects/sbox.h"
#include "objects/scylinder.h"

#include "core/binaryreader.h"
#include "core/updatestate.h"
#include "render/texture.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

class NoTexture : public Render::Texture {
public:
	void ReplaceImage(bitmap32*) override {}
};

Render::Texture* MakeNoTexture(const char*, bool, bool, bool)
{
	return new NoTexture;
}

// A grid mesh of n x n quads, each corner shared by up to four faces.
VMMFile Grid(int n)
{
	VMMBlock block;
	for (int z = 0; z <= n; z++) {
		for (int x = 0; x <= n; x++) {
			block.Vertices.push_back(vec3(float(x), 0, float(z)));
			block.UVs.push_back({float(x) / n, float(z) / n});
		}
	}
	// Vertices were pushed row by row, n + 1 to a row, so for n = 100 corner (2, 1) is 103. The
	// 16-bit index limits n to 255, where the last corner is 65535.
	auto corner = [n](int x, int z) { return static_cast<uint16_t>(z * (n + 1) + x); };
	for (int z = 0; z < n; z++) {
		for (int x = 0; x < n; x++) {
			const uint16_t q[4] = {corner(x, z), corner(x + 1, z), corner(x + 1, z + 1), corner(x, z + 1)};
			VMMFace a, b;
			// The quad is split along the diagonal from corner 0 to corner 2, which both triangles
			// share.
			const int ta[3] = {0, 1, 2}, tb[3] = {0, 2, 3};
			for (int c = 0; c < 3; c++) {
				// One index serves for both position and UV because the two lists were filled in
				// step.
				a.Vertex[c] = a.UV[c] = q[ta[c]];
				b.Vertex[c] = b.UV[c] = q[tb[c]];
			}
			a.Texture = b.Texture = "grid.psd";
			block.Faces.push_back(a);
			block.Faces.push_back(b);
		}
	}
	VMMFile file;
	file.Blocks = {block};
	return file;
}

// Reading a 20,000-face mesh file and pairing its corners: the load-time cost of a
// large scenery model.
void BM_LoadMesh(benchmark::State& state)
{
	Model::SetTextureLoader(&MakeNoTexture);
	// Encoding stays outside the loop, so only decoding and model building are timed.
	const std::vector<uint8_t> bytes = VMM::Encode(Grid(100));
	for (auto _ : state) {
		BinaryReader reader(bytes, "grid.vmm");
		const VMMFile file = VMM::Decode(reader);
		MeshModel model(file, "grid.vmm");
		benchmark::DoNotOptimize(model.Radius);
	}
	Model::Clear();
	Model::SetTextureLoader(nullptr);
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_LoadMesh)->Unit(benchmark::kMillisecond);

// One swept-cylinder test against a box and a cylinder solid: the inner step of every
// contact search near scenery.
template <class Solid>
void SolidContact(benchmark::State& state, Solid& solid)
{
	std::mt19937 random(7);
	std::uniform_real_distribution<float> coordinate(-6, 6);
	std::vector<Collide::SegmentInfo> segments(256);
	for (Collide::SegmentInfo& s : segments) {
		s.Start = vec3(coordinate(random), coordinate(random), coordinate(random));
		// The vertical part is scaled to a fifth before normalising, which makes most sweeps
		// nearly level.
		s.Direction = vec3(coordinate(random), coordinate(random) * 0.2f, coordinate(random));
		s.Direction.normalize();
		s.Length = 4;
	}
	size_t i = 0;
	for (auto _ : state) {
		Collide::ContactInfo contact;
		// 255 wraps the index over the 256 segments; the two numbers must change together.
		benchmark::DoNotOptimize(solid.CheckForContact(&contact, segments[i++ & 255], MDynamic::MOVER_CYLINDER));
	}
}

void BM_SBoxContact(benchmark::State& state)
{
	SBox box(vec3(4, 3, 6));
	SolidContact(state, box);
}
BENCHMARK(BM_SBoxContact);

void BM_SCylinderContact(benchmark::State& state)
{
	SCylinder cylinder(0.5f, 8);
	SolidContact(state, cylinder);
}
BENCHMARK(BM_SCylinderContact);

} // namespace
