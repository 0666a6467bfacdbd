// The static-object quadtree with a loaded forest: one Model::Render traversal (no GL:
// billboards go to a counting sink) and one mover's contact search.
#include "core/binaryreader.h"
#include "math/view.h"
#include "math/viewsetup.h"
#include "objects/gstamp.h"
#include "objects/model.h"
#include "objects/quadtree.h"
#include "objects/scylinder.h"
#include "objects/tree.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

constexpr int TREES = 10000;
constexpr int OTHER_OBJECTS = 100;
constexpr float FOREST_HALF_SIZE = 500; // a 1 km square forest around the world centre
constexpr float GROUND = 1200;

class CountingSink : public Stamp::Sink {
public:
	void Begin(Render::Texture*, const StampQuad&) override { Batches++; }
	void Draw(const vec3&) override { Quads++; }
	void End() override {}
	long long Batches = 0;
	long long Quads = 0;
};

// Scenery that costs what the traversal costs to reach it, not what GL costs.
class Scenery : public MObject {
public:
	explicit Scenery(const vec3& location) : Location(location)
	{
		Shape.Radius = 6;
		Visual = &Shape;
	}
	const vec3& GetLocation() const override { return Location; }
	void SetLocation(const vec3& location) override { Location = location; }
	void Update(const UpdateState&) override {}
	void Render(ViewState&, int) override { Drawn++; }

	static inline long long Drawn = 0;
	vec3 Location;
	GModel Shape;
};

GModel* LoadBenchStamp(const char*)
{
	return new GStampImp(nullptr, 3, 9);
}

// A loaded mountain: one stamp and one trunk solid, TREES stamp trees in clumps, and
// OTHER_OBJECTS other static objects, in a tree of its own.
class Forest {
public:
	Forest()
	{
		Model::Open();
		Model::SetStaticObjectStore(&Quadtree);
		Model::AddGModelLoader("benchstamp", &LoadBenchStamp);
		InitSCylinder::Init();
		InitTreeClump::Init();
		InitTreeClump::DataInit();

		BinaryWriter out;
		Model::SectionWriter models(out);
		Stamp::ModelRecord("pine.benchstamp").Write(models.Record());
		models.Finish();
		Model::SectionWriter solids(out);
		Model::SModelHeader{"trunk", "", SCylinder::TYPE}.Write(solids.Record());
		SCylinder::WriteRecord(out, 0.4f, 8);
		solids.Finish();
		std::mt19937 random(17);
		std::uniform_real_distribution<float> coordinate(-FOREST_HALF_SIZE, FOREST_HALF_SIZE), bump(0, 30);
		Model::SectionWriter objects(out);
		for (int i = 0; i < TREES; i++) {
			Model::WriteObjectType(objects.Record(), Tree::TYPE_ID);
			const vec3 at(coordinate(random), GROUND + bump(random), coordinate(random));
			Tree::WriteRecord(out, LocationRecord::FromWorld(at, 1, 1));
		}
		objects.Finish();

		BinaryReader in(out.Data(), "forest.vmt");
		Model::LoadGModels(in);
		Model::LoadSModels(in);
		Model::LoadObjects(in);
		InitTreeClump::PostLoad();
		for (int i = 0; i < OTHER_OBJECTS; i++) {
			Model::AddStaticObject(new Scenery({coordinate(random), GROUND + bump(random), coordinate(random)}));
		}
		Stamp::SetSink(&Sink);
	}

	~Forest()
	{
		InitTreeClump::DataClear();
		Model::Clear();
		Model::SetStaticObjectStore(nullptr);
		Stamp::SetSink(nullptr);
	}

	Model::StaticQuadTree Quadtree;
	CountingSink Sink;
};

void BM_ForestRender(benchmark::State& state)
{
	Forest forest;
	ViewState view;
	ViewSetup::BuildView(&view, vec3(0.8f, 0, 0.6f), YAxis, vec3(-300, GROUND + 20, -200), 90, 640, 480, 640, 480);
	ViewSetup::SetDepthRange(&view, 0.3f, 2000);
	for (auto _ : state) {
		view.FrameNumber++;
		Model::Render(view);
		benchmark::DoNotOptimize(forest.Sink.Quads);
	}
	state.counters["trees_drawn"] = double(forest.Sink.Quads) / double(state.iterations());
	state.counters["clumps_drawn"] = double(forest.Sink.Batches) / double(state.iterations());
	state.counters["others_drawn"] = double(Scenery::Drawn) / double(state.iterations());
	Scenery::Drawn = 0;
}
BENCHMARK(BM_ForestRender)->Unit(benchmark::kMicrosecond);

// A rider's step through the forest: start anywhere among the trees at trunk height,
// a step of state.range(0) centimetres in a random horizontal direction.
void BM_ForestContact(benchmark::State& state)
{
	Forest forest;
	std::mt19937 random(29);
	std::uniform_real_distribution<float> coordinate(-FOREST_HALF_SIZE, FOREST_HALF_SIZE), unit(0, 1);
	constexpr int SEGMENTS = 4096;
	std::vector<Collide::SegmentInfo> segments(SEGMENTS);
	for (Collide::SegmentInfo& s : segments) {
		s.Start = vec3(coordinate(random), GROUND + 2 + unit(random) * 30, coordinate(random));
		s.Direction = vec3(unit(random) - 0.5f, -0.1f, unit(random) - 0.5f);
		s.Direction.normalize();
		s.Length = state.range(0) * 0.01f;
	}
	long long hits = 0;
	size_t i = 0;
	for (auto _ : state) {
		Collide::ContactInfo contact;
		hits += Model::CheckForContact(&contact, segments[i++ % SEGMENTS], MDynamic::MOVER_CYLINDER);
	}
	state.counters["hit_fraction"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_ForestContact)->Arg(20)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace
