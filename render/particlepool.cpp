/*
 * Runs the spray on two lists linked by index through one fixed node array, one of free nodes and
 * one of live ones. Emitters scatter particles and pass them to Add, which takes a free node to
 * the live list; Step ages and moves the live ones, copies them out and gives expired nodes back.
 * A node is on one list at a time, and life never rises along the live list, which is what lets
 * Step stop at the first expired node.
 */
#include "render/particlepool.h"

#include <cmath>

namespace Particle {
namespace {

constexpr float GRAVITY_PER_MS = -0.0098f; // m/s gained per ms
constexpr float DRAG_PER_MS = 0.0008f;     // share of the velocity lost per ms
constexpr float ALPHA_PER_MS = 1.0f / FADE_START_MS;

// 0 <= result < 1 from the top 24 bits, which a float holds exactly.
float UnitRandom(std::mt19937& random)
{
	return float(random() >> 8) * (1.0f / 16777216.0f);
}

int RandomIndex(std::mt19937& random)
{
	// The count is a power of two, so the mask keeps the index in 0 ... 255.
	return int(random() & (RANDOM_VECTOR_COUNT - 1));
}

SourceInfo Lerp(const SourceInfo& a, const SourceInfo& b, float t)
{
	SourceInfo s;
	s.Position = a.Position + (b.Position - a.Position) * t;
	s.Velocity = a.Velocity + (b.Velocity - a.Velocity) * t;
	s.PositionSpread = a.PositionSpread + (b.PositionSpread - a.PositionSpread) * t;
	s.VelocitySpread = a.VelocitySpread + (b.VelocitySpread - a.VelocitySpread) * t;
	return s;
}

} // namespace

ParticlePool::ParticlePool()
{
	Clear();
}

void ParticlePool::MakeRandomVectors(std::mt19937& random)
{
	int stored = 0;
	while (stored < RANDOM_VECTOR_COUNT) {
		vec3 v;
		v.z = UnitRandom(random) * 2 - 1;
		v.y = UnitRandom(random) * 2 - 1;
		v.x = UnitRandom(random) * 2 - 1;
		// Points of the cube outside the ball are drawn again, so directions do not crowd towards
		// the cube's corners. About half pass (pi / 6).
		if (v.sqrmag() <= 1) RandomVector[size_t(stored++)] = v;
	}
}

void ParticlePool::Clear()
{
	// Only the links are rebuilt; Add overwrites the old life, position and velocity when a node
	// is used again.
	for (int i = 0; i < POOL_SIZE; i++) Nodes[size_t(i)].Next = i + 1 < POOL_SIZE ? i + 1 : NONE;
	FreeHead = 0;
	ActiveHead = NONE;
}

bool ParticlePool::Add(const vec3& position, const vec3& velocity)
{
	if (FreeHead == NONE) return false;
	const int n = FreeHead;
	Node& node = Nodes[size_t(n)];
	FreeHead = node.Next;
	node.Life = LIFE_MS;
	node.Position = position;
	node.Velocity = velocity;
	// Newest first keeps life falling along the list, so Step can cut the expired
	// tail in one go.
	int previous = NONE;
	int next = ActiveHead;
	while (next != NONE && Nodes[size_t(next)].Life > LIFE_MS) {
		previous = next;
		next = Nodes[size_t(next)].Next;
	}
	node.Next = next;
	if (previous == NONE) {
		ActiveHead = n;
	} else {
		Nodes[size_t(previous)].Next = n;
	}
	return true;
}

void ParticlePool::Emit(std::mt19937& random, float t, SourceInfo s, int ticks)
{
	// Position and velocity each pick their own vector. Its length is at most 1, so a particle is
	// never displaced by more than the spread.
	s.Position += RandomVector[size_t(RandomIndex(random))] * s.PositionSpread;
	s.Velocity += RandomVector[size_t(RandomIndex(random))] * s.VelocitySpread;
	s.Position += s.Velocity * (t * float(ticks) * 0.001f);
	// A full pool drops the particle after its random numbers are drawn, so later emissions see
	// the same sequence either way.
	Add(s.Position, s.Velocity);
}

void ParticlePool::PointSource(std::mt19937& random, const SourceInfo& a, const SourceInfo& b, int count, int ticks)
{
	for (int i = 0; i < count; i++) {
		const float t = UnitRandom(random);
		Emit(random, t, Lerp(a, b, t), ticks);
	}
}

void ParticlePool::LineSource(std::mt19937& random, const SourceInfo& a0, const SourceInfo& a1,
	const SourceInfo& b0, const SourceInfo& b1, int count, int ticks)
{
	for (int i = 0; i < count; i++) {
		const float s = UnitRandom(random);
		const float t = UnitRandom(random);
		// s picks the place along the segment and t how far it has swept: s = 0.5 with t = 0 is
		// the middle of a0-b0.
		const SourceInfo startEdge = Lerp(a0, b0, s);
		const SourceInfo endEdge = Lerp(a1, b1, s);
		Emit(random, t, Lerp(startEdge, endEdge, t), ticks);
	}
}

// previous is the live node before node, or NONE when node heads the list. The expired tail is
// hooked whole in front of the free list, so only its own nodes are walked.
void ParticlePool::FreeFrom(int previous, int node)
{
	int tail = node;
	while (Nodes[size_t(tail)].Next != NONE) tail = Nodes[size_t(tail)].Next;
	Nodes[size_t(tail)].Next = FreeHead;
	FreeHead = node;
	if (previous == NONE) {
		ActiveHead = NONE;
	} else {
		Nodes[size_t(previous)].Next = NONE;
	}
}

int ParticlePool::Step(float elapsedMs, DrawnParticle* out)
{
	if (!std::isfinite(elapsedMs)) elapsedMs = 0;
	// Beyond a few lifetimes every particle expires anyway; the clamp keeps lround in
	// range.
	if (elapsedMs > 1e6f) elapsedMs = 1e6f;
	if (elapsedMs < -1e6f) elapsedMs = -1e6f;
	// A 20 ms step adds -0.196 m/s and takes 1.6% of the velocity. The share would reach 1 at 1250
	// ms, beyond any particle's life, so drag never turns a survivor round.
	const float gravity = elapsedMs * GRAVITY_PER_MS;
	const float drag = elapsedMs * DRAG_PER_MS;
	const float seconds = elapsedMs * 0.001f;
	const int age = int(std::lround(elapsedMs));

	// Threshold and alpha carry over from one particle to the next, older one. A life of 480 sets
	// alpha 0.96 and threshold 455; 460 then keeps 0.96, and 450 sets 0.9.
	int threshold = FADE_START_MS;
	float alpha = 1;
	int drawn = 0;
	int previous = NONE;
	int n = ActiveHead;
	while (n != NONE) {
		Node& node = Nodes[size_t(n)];
		const int next = node.Next;
		node.Life -= age;
		if (node.Life < 0) {
			FreeFrom(previous, n);
			break;
		}
		if (node.Life > LIFE_MS) {
			// Younger than new: time ran backwards. Out of order, so it goes alone.
			if (previous == NONE) {
				ActiveHead = next;
			} else {
				Nodes[size_t(previous)].Next = next;
			}
			node.Next = FreeHead;
			FreeHead = n;
			n = next;
			continue;
		}
		if (node.Life < threshold) {
			// Alpha falls in 25 ms steps, changed only when a particle crosses a step.
			alpha = float(node.Life) * ALPHA_PER_MS;
			threshold = node.Life - FADE_STEP_MS;
		}
		node.Velocity.y += gravity;
		node.Velocity -= node.Velocity * drag;
		node.Position += node.Velocity * seconds;
		out[drawn].Position = node.Position;
		out[drawn].Alpha = alpha;
		drawn++;
		previous = n;
		n = next;
	}
	return drawn;
}

int ParticlePool::ActiveCount() const
{
	int count = 0;
	for (int n = ActiveHead; n != NONE; n = Nodes[size_t(n)].Next) count++;
	return count;
}

int ParticlePool::FreeCount() const
{
	int count = 0;
	for (int n = FreeHead; n != NONE; n = Nodes[size_t(n)].Next) count++;
	return count;
}

} // namespace Particle
