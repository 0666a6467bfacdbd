#pragma once

#include "math/geometry.h"

#include <array>
#include <cstdint>
#include <random>

// The spray particles without GL: a fixed pool of nodes, emitters and the motion
// under gravity and drag. render/particle.h draws them.
namespace Particle {

enum TypeID { SNOW = 0 };

// An emitter at one moment. Emitting code may derive from it to add its own fields.
struct SourceInfo {
	vec3 Position;
	vec3 Velocity;
	float PositionSpread = 0;
	float VelocitySpread = 0;
};

constexpr int POOL_SIZE = 2048;
constexpr int RANDOM_VECTOR_COUNT = 256;
constexpr int LIFE_MS = 1000;
constexpr int FADE_START_MS = 500; // opaque above, alpha life / 500 below
constexpr int FADE_STEP_MS = 25;

// One particle as the motion step leaves it, for drawing.
struct DrawnParticle {
	vec3 Position; // world
	float Alpha = 1;
};

class ParticlePool {
public:
	// Every node free; the random vectors zero until MakeRandomVectors.
	ParticlePool();

	// 256 random points inside the unit ball, the spreads' directions.
	void MakeRandomVectors(std::mt19937& random);
	// Every particle back to the free list.
	void Clear();

	// Emits count particles along the emitter's path from a (start of the step) to b
	// (end of the step) during ticks ms. Particles beyond the pool are dropped.
	void PointSource(std::mt19937& random, const SourceInfo& a, const SourceInfo& b, int count, int ticks);
	// Emits count particles over the strip the segment a0-b0 sweeps while it moves to
	// a1-b1.
	void LineSource(std::mt19937& random, const SourceInfo& a0, const SourceInfo& a1, const SourceInfo& b0,
		const SourceInfo& b1, int count, int ticks);
	// One particle of full life; false (and nothing stored) when the pool is used up.
	bool Add(const vec3& position, const vec3& velocity);

	// Ages every particle by elapsedMs, frees the expired ones and moves the rest;
	// writes the survivors, newest first, to out (room for POOL_SIZE) and returns
	// their number.
	int Step(float elapsedMs, DrawnParticle* out);

	int ActiveCount() const;
	int FreeCount() const;
	// The live particles, newest first: life in ms, position, velocity.
	struct View {
		int Life;
		vec3 Position;
		vec3 Velocity;
	};
	template <class F>
	void ForEachActive(F&& visit) const
	{
		for (int n = ActiveHead; n != NONE; n = Nodes[n].Next)
			visit(View{Nodes[n].Life, Nodes[n].Position, Nodes[n].Velocity});
	}
	const vec3& GetRandomVector(int i) const { return RandomVector[size_t(i & (RANDOM_VECTOR_COUNT - 1))]; }

private:
	static constexpr int NONE = -1;
	struct Node {
		int Life = 0;
		vec3 Position;
		vec3 Velocity;
		int Next = NONE;
	};
	void Emit(std::mt19937& random, float t, SourceInfo s, int ticks);
	void FreeFrom(int previous, int node); // node and all after it

	std::array<Node, POOL_SIZE> Nodes;
	std::array<vec3, RANDOM_VECTOR_COUNT> RandomVector{};
	int FreeHead = 0;
	int ActiveHead = NONE;
};

} // namespace Particle
