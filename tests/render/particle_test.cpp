// Spray particles without GL: the pool, emitters, ageing, motion and fading, sprites.
#include "render/particle.h"

#include "core/config.h"
#include "math/view.h"
#include "render/particlepool.h"
#include "render/particlesprites.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Particle::DrawnParticle;
using Particle::ParticlePool;
using Particle::POOL_SIZE;
using Particle::SourceInfo;

// Pools are large; keep them off the stack.
std::unique_ptr<ParticlePool> NewPool(uint32_t seed = 1)
{
	// The vector table is filled before the pool is handed out, since the spreads draw on it.
	// Equal seeds give equal tables, which the repeatability test relies on.
	auto pool = std::make_unique<ParticlePool>();
	std::mt19937 random(seed);
	pool->MakeRandomVectors(random);
	return pool;
}

// The buffer has room for the whole pool because a step can write one entry for each active
// particle. It is then cut to the count that the step returns, so the size of the result is the
// number drawn.
std::vector<DrawnParticle> Step(ParticlePool& pool, float ms)
{
	std::vector<DrawnParticle> out(POOL_SIZE);
	out.resize(size_t(pool.Step(ms, out.data())));
	return out;
}

// A node is either active or free, so any other sum means that one was lost or counted twice.
void ExpectListsPartitionThePool(const ParticlePool& pool)
{
	EXPECT_EQ(pool.ActiveCount() + pool.FreeCount(), POOL_SIZE);
}

// The order is that of the active list, which the tests below expect to run from newest to oldest.
std::vector<int> Lives(const ParticlePool& pool)
{
	std::vector<int> lives;
	pool.ForEachActive([&](const ParticlePool::View& v) { lives.push_back(v.Life); });
	return lives;
}

TEST(ParticlePool, RandomVectorsFillTheUnitBall)
{
	// The fixed seed makes these statistical bounds repeatable. Points spread evenly through the
	// ball put their mean about 0.05 from the origin, so 0.15 leaves room while still catching a
	// lopsided table.
	const auto pool = NewPool(42);
	vec3 sum;
	float longest = 0;
	for (int i = 0; i < Particle::RANDOM_VECTOR_COUNT; i++) {
		const vec3& v = pool->GetRandomVector(i);
		EXPECT_LE(v.magnitude(), 1.0f);
		longest = std::max(longest, v.magnitude());
		sum += v;
	}
	EXPECT_GT(longest, 0.8f);
	// Centred: the mean of 256 points is close to the origin.
	EXPECT_LT((sum * (1.0f / 256)).magnitude(), 0.15f);
}

TEST(ParticlePool, ExhaustedPoolDropsTheRest)
{
	const auto pool = NewPool();
	SourceInfo s;
	std::mt19937 random(5);
	// Asks for more particles than the pool holds. The surplus is dropped without an error, while
	// a single Add reports a full pool by returning false.
	pool->PointSource(random, s, s, 3000, 10);
	EXPECT_EQ(pool->ActiveCount(), POOL_SIZE);
	EXPECT_EQ(pool->FreeCount(), 0);
	EXPECT_FALSE(pool->Add(vec3(), vec3()));
	// Expiry gives every node back, and the pool can fill again.
	EXPECT_TRUE(Step(*pool, 1001).empty());
	EXPECT_EQ(pool->FreeCount(), POOL_SIZE);
	pool->PointSource(random, s, s, 10, 10);
	EXPECT_EQ(pool->ActiveCount(), 10);
	ExpectListsPartitionThePool(*pool);
}

TEST(ParticlePool, ParticleAtRestFallsUnderGravityAndDrag)
{
	const auto pool = NewPool();
	ASSERT_TRUE(pool->Add(vec3(1, 2, 3), vec3()));
	const std::vector<DrawnParticle> drawn = Step(*pool, 100);
	ASSERT_EQ(drawn.size(), 1u);
	// Gravity adds -9.8 * 0.1 = -0.98 m/s, then drag takes 0.08 of the result, which leaves
	// -0.9016 m/s.
	const float vy = -0.98f * 0.92f;
	pool->ForEachActive([&](const ParticlePool::View& v) {
		EXPECT_EQ(v.Life, 900);
		EXPECT_FLOAT_EQ(v.Velocity.x, 0);
		EXPECT_FLOAT_EQ(v.Velocity.y, vy);
		EXPECT_FLOAT_EQ(v.Velocity.z, 0);
	});
	EXPECT_FLOAT_EQ(drawn[0].Position.x, 1);
	// The particle moves with the velocity it has after gravity and drag, not the one it started
	// with: 2 - 0.9016 * 0.1 = 1.90984.
	EXPECT_FLOAT_EQ(drawn[0].Position.y, 2 + vy * 0.1f);
	EXPECT_FLOAT_EQ(drawn[0].Position.z, 3);
	EXPECT_FLOAT_EQ(drawn[0].Alpha, 1);
}

TEST(ParticlePool, DragSlowsAMovingParticle)
{
	const auto pool = NewPool();
	ASSERT_TRUE(pool->Add(vec3(), vec3(10, 0, -5)));
	const std::vector<DrawnParticle> drawn = Step(*pool, 50); // drag 0.04
	ASSERT_EQ(drawn.size(), 1u);
	EXPECT_FLOAT_EQ(drawn[0].Position.x, 10 * 0.96f * 0.05f);
	EXPECT_FLOAT_EQ(drawn[0].Position.z, -5 * 0.96f * 0.05f);
	// Gravity is added before drag, so its 0.49 m/s is scaled by 0.96 like the rest of the
	// velocity.
	EXPECT_FLOAT_EQ(drawn[0].Position.y, -0.49f * 0.96f * 0.05f);
}

TEST(ParticlePool, AlphaFadesOverTheLastHalfSecond)
{
	struct Case {
		float age;
		float alpha;
		bool drawn;
	};
	// Alpha is twice the remaining life in seconds, capped at 1: age 600 leaves 400 ms and gives
	// 0.8. A life of exactly 0 is still drawn, fully transparent; only a life below zero expires.
	for (const Case c : {Case{0, 1, true}, Case{499, 1, true}, Case{501, 0.998f, true}, Case{600, 0.8f, true},
			 Case{900, 0.2f, true}, Case{1000, 0, true}, Case{1001, 0, false}}) {
		SCOPED_TRACE(testing::Message() << "age " << c.age);
		const auto pool = NewPool();
		pool->Add(vec3(), vec3());
		const std::vector<DrawnParticle> drawn = Step(*pool, c.age);
		ASSERT_EQ(drawn.size(), c.drawn ? 1u : 0u);
		if (c.drawn) {
			EXPECT_NEAR(drawn[0].Alpha, c.alpha, 1e-6f);
		}
		ExpectListsPartitionThePool(*pool);
	}
}

TEST(ParticlePool, AlphaChangesOnlyIn25MillisecondSteps)
{
	// Lives after the last step: 400 (newest), 380, 350.
	const auto pool = NewPool();
	// The first particle ages 30 + 20 + 600 = 650 ms, the second 620 and the third 600.
	pool->Add(vec3(), vec3());
	Step(*pool, 30);
	pool->Add(vec3(), vec3());
	Step(*pool, 20);
	pool->Add(vec3(), vec3());
	const std::vector<DrawnParticle> drawn = Step(*pool, 600);
	ASSERT_EQ(drawn.size(), 3u);
	EXPECT_EQ(Lives(*pool), (std::vector<int>{400, 380, 350}));
	// Worked out one by one the alphas would be 0.8, 0.76 and 0.7. The second shares the first
	// one's value, while 350 is 50 ms away from 400 and so gets its own.
	EXPECT_FLOAT_EQ(drawn[0].Alpha, 0.8f);
	EXPECT_FLOAT_EQ(drawn[1].Alpha, 0.8f); // 380 is within 25 ms of 400
	EXPECT_FLOAT_EQ(drawn[2].Alpha, 0.7f);
}

TEST(ParticlePool, ExpiredTailIsCutAndNewestStayFirst)
{
	const auto pool = NewPool();
	// Particle i is stepped 10 - i times after it is added, so number 9 ends with 900 ms and
	// number 0 with exactly 0, which still counts as active.
	for (int i = 0; i < 10; i++) {
		pool->Add(vec3(float(i), 0, 0), vec3());
		Step(*pool, 100);
	}
	// Lives 900 (newest) down to 0.
	EXPECT_EQ(Lives(*pool), (std::vector<int>{900, 800, 700, 600, 500, 400, 300, 200, 100, 0}));
	// The step takes the lives 300, 200, 100 and 0 below zero, so the four oldest go. The x
	// position names the particle, since nothing here moves it sideways.
	const std::vector<DrawnParticle> drawn = Step(*pool, 350);
	EXPECT_EQ(Lives(*pool), (std::vector<int>{550, 450, 350, 250, 150, 50}));
	ASSERT_EQ(drawn.size(), 6u);
	EXPECT_FLOAT_EQ(drawn[0].Position.x, 9);
	EXPECT_FLOAT_EQ(drawn[5].Position.x, 4);
	ExpectListsPartitionThePool(*pool);
	// The freed nodes are used again.
	for (int i = 0; i < POOL_SIZE - 6; i++) ASSERT_TRUE(pool->Add(vec3(), vec3()));
	// Six particles are still active, so exactly POOL_SIZE - 6 additions fit before this one
	// fails.
	EXPECT_FALSE(pool->Add(vec3(), vec3()));
}

TEST(ParticlePool, TimeRunningBackwardsFreesParticlesYoungerThanNew)
{
	const auto pool = NewPool();
	pool->Add(vec3(), vec3());
	Step(*pool, 200); // 800
	pool->Add(vec3(), vec3());
	Step(*pool, 50); // 950, 750
	// A life above LIFE_MS is as invalid as one below zero. Here the bad particle is the newest,
	// so removal has to work at the front of the list and not only at its tail.
	Step(*pool, -100); // 1050 is dropped, 850 stays
	EXPECT_EQ(Lives(*pool), (std::vector<int>{850}));
	ExpectListsPartitionThePool(*pool);
	Step(*pool, NAN); // ignored
	EXPECT_EQ(Lives(*pool), (std::vector<int>{850}));
}

TEST(ParticlePool, PointSourceWithoutSpreadEmitsAlongThePath)
{
	const auto pool = NewPool();
	SourceInfo a, b;
	a.Position = vec3(0, 10, 0);
	b.Position = vec3(4, 10, 0);
	std::mt19937 random(9);
	// Each particle picks a random point between a and b, with b itself excluded. The velocity is
	// zero, so the flight time adds nothing to the position.
	pool->PointSource(random, a, b, 200, 20);
	float lowest = 4, highest = 0;
	pool->ForEachActive([&](const ParticlePool::View& v) {
		EXPECT_EQ(v.Life, Particle::LIFE_MS);
		EXPECT_GE(v.Position.x, 0);
		EXPECT_LT(v.Position.x, 4);
		EXPECT_FLOAT_EQ(v.Position.y, 10);
		EXPECT_FLOAT_EQ(v.Position.z, 0);
		lowest = std::min(lowest, v.Position.x);
		highest = std::max(highest, v.Position.x);
	});
	EXPECT_LT(lowest, 0.2f);
	EXPECT_GT(highest, 3.8f);
}

TEST(ParticlePool, EmittedParticleMovesOnByItsShareOfTheStep)
{
	// The emitter stands still and throws particles at 10 m/s along x for 100 ms.
	// Where each lands depends on its random time t: x = 10 t 0.1.
	const auto pool = NewPool();
	SourceInfo s;
	s.Velocity = vec3(10, 0, 0);
	std::mt19937 random(4);
	// A particle with t = 0.25 lands at 0.25 m and none passes 1 m. The velocity stays exactly 10
	// because emission applies neither gravity nor drag.
	pool->PointSource(random, s, s, 100, 100);
	pool->ForEachActive([&](const ParticlePool::View& v) {
		EXPECT_FLOAT_EQ(v.Velocity.x, 10);
		EXPECT_GE(v.Position.x, 0);
		EXPECT_LE(v.Position.x, 1);
	});
}

TEST(ParticlePool, SpreadsStayWithinTheirRadius)
{
	const auto pool = NewPool();
	SourceInfo s;
	s.Position = vec3(5, 5, 5);
	s.Velocity = vec3(0, 2, 0);
	s.PositionSpread = 0.5f;
	s.VelocitySpread = 1;
	std::mt19937 random(2);
	pool->PointSource(random, s, s, 500, 0); // no flight time: positions are the spread alone
	float widest = 0;
	pool->ForEachActive([&](const ParticlePool::View& v) {
		const float offset = (v.Position - s.Position).magnitude();
		EXPECT_LE(offset, 0.5f + 1e-5f);
		EXPECT_LE((v.Velocity - s.Velocity).magnitude(), 1 + 1e-5f);
		widest = std::max(widest, offset);
	});
	// Some particle must come near the full 0.5 m, or a spread scaled too small would pass the
	// upper bound unnoticed.
	EXPECT_GT(widest, 0.4f);
}

TEST(ParticlePool, LineSourceCoversTheSweptStrip)
{
	// The segment from x = 0 to x = 2 moves 1 m along z during the step.
	const auto pool = NewPool();
	SourceInfo a0, a1, b0, b1;
	a0.Position = vec3(0, 0, 0);
	b0.Position = vec3(2, 0, 0);
	a1.Position = vec3(0, 0, 1);
	b1.Position = vec3(2, 0, 1);
	std::mt19937 random(6);
	// The arguments go by end of the segment, each at the start and then the finish of the step:
	// a0, a1, b0, b1.
	pool->LineSource(random, a0, a1, b0, b1, 400, 10);
	int quadrants[4] = {};
	pool->ForEachActive([&](const ParticlePool::View& v) {
		ASSERT_GE(v.Position.x, 0);
		ASSERT_LT(v.Position.x, 2);
		ASSERT_GE(v.Position.z, 0);
		ASSERT_LT(v.Position.z, 1);
		EXPECT_FLOAT_EQ(v.Position.y, 0);
		// The low bit is the half along x and the next bit the half along z. About 100 of the 400
		// fall in each quadrant; using one random number for both directions would leave two of
		// them empty.
		quadrants[(v.Position.x >= 1) + 2 * (v.Position.z >= 0.5f)]++;
	});
	for (int q : quadrants) EXPECT_GT(q, 60);
}

TEST(ParticlePool, SameSeedSameSpray)
{
	// The seed feeds both the pool's table and the emitter, and each call builds both anew, so
	// nothing carries over between runs.
	auto spray = [](uint32_t seed) {
		const auto pool = NewPool(seed);
		SourceInfo a, b;
		b.Position = vec3(1, 1, 1);
		a.PositionSpread = b.PositionSpread = 0.3f;
		a.VelocitySpread = b.VelocitySpread = 2;
		std::mt19937 random(seed);
		pool->PointSource(random, a, b, 50, 16);
		std::vector<float> values;
		pool->ForEachActive([&](const ParticlePool::View& v) {
			values.insert(values.end(), {v.Position.x, v.Position.y, v.Position.z, v.Velocity.x});
		});
		return values;
	};
	EXPECT_EQ(spray(77), spray(77));
	EXPECT_NE(spray(77), spray(78));
}

TEST(ParticleSprites, QuadsFaceTheCameraInEyeSpace)
{
	matrix view;
	view.Orient(vec3(0, 0, -1), vec3(0, 1, 0), vec3(3, -1, 2)); // a turned, moved camera
	const DrawnParticle particles[2] = {{vec3(1, 2, 3), 0.8f}, {vec3(-4, 0, 1), 1}};
	Particle::SpriteVertex v[8];
	Particle::BuildSpriteQuads(particles, 2, view, 0.2f, 0.4f, v);
	// Half of the 0.2 width and 0.4 height, from the top left corner clockwise. T is 0 along the
	// top edge.
	const float offsets[4][2] = {{-0.1f, 0.2f}, {0.1f, 0.2f}, {0.1f, -0.2f}, {-0.1f, -0.2f}};
	const float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
	for (int p = 0; p < 2; p++) {
		vec3 eye;
		view.Apply(&eye, particles[p].Position);
		for (int k = 0; k < 4; k++) {
			const Particle::SpriteVertex& c = v[p * 4 + k];
			// The offsets are added after the centre is transformed, so they are the same however
			// the camera is turned, and all four corners share the centre's depth.
			EXPECT_NEAR(c.X, eye.x + offsets[k][0], 1e-5f);
			EXPECT_NEAR(c.Y, eye.y + offsets[k][1], 1e-5f);
			EXPECT_NEAR(c.Z, eye.z, 1e-5f);
			EXPECT_EQ(c.S, st[k][0]);
			EXPECT_EQ(c.T, st[k][1]);
			EXPECT_EQ(c.Colour[0], 255);
			EXPECT_EQ(c.Colour[3], p == 0 ? 204 : 255);
		}
	}
}

// The module's timing, without a sprite or a GL context: nothing is drawn.
class ParticleModule : public testing::Test {
protected:
	void SetUp() override
	{
		Config::Open();
		Config::SetDefaults();
		// The module's state is global, so this clears what an earlier test left behind.
		Particle::Close();
	}
	void TearDown() override
	{
		Particle::Close();
		Config::Close();
	}
};

TEST_F(ParticleModule, UpdatesAccumulateScaledTicksUntilTheNextDraw)
{
	UpdateState state;
	state.DeltaTicks = 40;
	state.SpeedScale = 0.5f;
	Particle::Update(state);
	Particle::Update(state);
	// Two updates of 40 ticks at half speed: 2 * 40 * 0.5 = 40.
	EXPECT_FLOAT_EQ(Particle::GetTotalDeltaTicks(), 40);
	Particle::Render(ViewState());
	EXPECT_FLOAT_EQ(Particle::GetTotalDeltaTicks(), 0);
	EXPECT_EQ(Particle::GetTriangleCount(), 0);
}

TEST_F(ParticleModule, ParticlesOffFreezesThemButStillStartsTheNextInterval)
{
	SourceInfo s;
	Particle::PointSource(Particle::SNOW, s, s, 5, 10);
	Config::SetBool("Particles", false);
	UpdateState state;
	state.DeltaTicks = 100;
	// These updates add up to 2000 ms, twice a particle's life, so any ageing would empty the
	// pool.
	for (int i = 0; i < 20; i++) Particle::Update(state);
	Particle::Render(ViewState());
	EXPECT_FLOAT_EQ(Particle::GetTotalDeltaTicks(), 0);
	EXPECT_EQ(Particle::GetPool().ActiveCount(), 5);
	Particle::GetPool().ForEachActive([](const ParticlePool::View& v) { EXPECT_EQ(v.Life, Particle::LIFE_MS); });
	Particle::Close();
	EXPECT_EQ(Particle::GetPool().ActiveCount(), 0);
}

} // namespace
