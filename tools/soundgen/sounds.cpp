// The sound effects. The three drag loops are noise shaped in the frequency domain
// and so repeat exactly after their length; their levels move on whole cycles of the
// loop too. The one-shots start and end at silence through soft envelopes and peak
// well below full scale: the game plays several at once.

#include "tools/soundgen/sounds.h"

#include <cmath>

namespace Sounds {
namespace {

using namespace Synth;

constexpr double PI = 3.141592653589793;
constexpr int LOOP = 131072; // about 3 s
constexpr double LOOP_PEAK = 0.6;
constexpr double ONE_SHOT_PEAK = 0.7;

// Slow level changes that repeat a whole number of times per loop.
void Swell(Signal& s, const double (&depth)[3], const int (&cycles)[3], uint64_t seed)
{
	Random random(seed);
	double phase[3];
	for (double& p : phase) p = random.Unit() * 2.0 * PI;
	for (size_t i = 0; i < s.size(); i++) {
		const double t = double(i) / double(s.size());
		double level = 1.0;
		for (int k = 0; k < 3; k++) level += depth[k] * std::sin(2.0 * PI * cycles[k] * t + phase[k]);
		s[i] *= level;
	}
}

// A band between low and high hertz with soft shoulders.
double Band(double f, double low, double high, int order)
{
	return std::pow(f / (f + low), order) / (1.0 + std::pow(f / high, 2 * order));
}

double Resonance(double f, double centre, double width)
{
	const double x = (f - centre) / width;
	return 1.0 / (1.0 + x * x);
}

Signal SnowDrag()
{
	// The hiss of the board through snow, a little crunchy.
	Signal s = PeriodicNoise(LOOP, 0x5D1, [](double f) {
		return Band(f, 180.0, 3800.0, 2) / std::sqrt(f / 1000.0 + 0.2);
	});
	Swell(s, {0.22, 0.12, 0.06}, {3, 7, 19}, 0x5D2);
	Normalise(s, LOOP_PEAK);
	return s;
}

Signal IceDrag()
{
	// Edges scraping over ice: higher, with a few ringing tones, fluttering.
	Signal s = PeriodicNoise(LOOP, 0x1CE, [](double f) {
		return Band(f, 1200.0, 6500.0, 2) *
			(0.35 + Resonance(f, 2300.0, 120.0) + 0.7 * Resonance(f, 3900.0, 180.0) + 0.5 * Resonance(f, 5600.0, 260.0));
	});
	Swell(s, {0.25, 0.15, 0.1}, {5, 13, 31}, 0x1CF);
	Normalise(s, LOOP_PEAK * 0.8);
	return s;
}

Signal AirDrag()
{
	// Wind past the rider: low and rushing, slowly rising and falling.
	Signal s = PeriodicNoise(LOOP, 0xA1D, [](double f) { return Band(f, 35.0, 420.0, 1); });
	Swell(s, {0.3, 0.15, 0.08}, {2, 5, 11}, 0xA1E);
	Normalise(s, LOOP_PEAK);
	return s;
}

Signal SnowBump()
{
	// A landing: a falling thump with a burst of packed snow.
	Signal s(size_t(Samples(0.4)));
	Random random(0xB09);
	Signal crunch(s.size());
	for (double& v : crunch) v = random.Signed();
	LowPass(crunch, 900.0);
	LowPass(crunch, 900.0);
	double phase = 0.0;
	for (size_t i = 0; i < s.size(); i++) {
		const double t = double(i) / RATE;
		const double hertz = 55.0 + 55.0 * std::exp(-t / 0.05);
		phase += 2.0 * PI * hertz / RATE;
		s[i] = std::sin(phase) * Strike(t, 0.004, 0.08) + 2.5 * crunch[i] * Strike(t, 0.004, 0.035);
	}
	FadeEdges(s, 0.002, 0.03);
	Normalise(s, ONE_SHOT_PEAK);
	return s;
}

// Notes by semitone from A4 = 440 Hz.
double Note(int semitonesFromA4)
{
	return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}
constexpr int G5 = 10, A5 = 12, C6 = 15, E6 = 19, G6 = 22, C7 = 27;

Signal Bells(double seconds, std::initializer_list<std::pair<double, int>> notes, double ring)
{
	Signal s(size_t(Samples(seconds)));
	for (const auto& [at, note] : notes) AddBell(s, Samples(at), Note(note), ring, 1.0);
	FadeEdges(s, 0.001, 0.05);
	Normalise(s, ONE_SHOT_PEAK);
	return s;
}

// The air bonuses climb from one ding to a four-note run; ding1 doubles as the tick of
// the time bonus, eight a second, so it rings briefly.
Signal Ding1() { return Bells(0.35, {{0.0, C6}}, 0.07); }
Signal Ding2() { return Bells(0.6, {{0.0, E6}}, 0.12); }
Signal Ding3() { return Bells(0.8, {{0.0, G5}, {0.09, C6}}, 0.14); }
Signal Ding4() { return Bells(1.1, {{0.0, C6}, {0.07, E6}, {0.14, G6}, {0.21, C7}}, 0.16); }
// The sound options' click.
Signal Ding() { return Bells(0.3, {{0.0, A5}}, 0.06); }

Signal DeeDooDeeDoo()
{
	// The spin bonus: high, low, high, low.
	Signal s(size_t(Samples(0.62)));
	const int notes[] = {E6, C6, E6, C6};
	for (int i = 0; i < 4; i++) AddTone(s, Samples(0.12 * i), Note(notes[i]), 0.13, 1.0);
	FadeEdges(s, 0.001, 0.05);
	// Held tones sound louder than struck ones at the same peak.
	Normalise(s, ONE_SHOT_PEAK * 0.6);
	return s;
}

Signal DooDooDing()
{
	// The flip bonus: two low notes and a ding.
	Signal s(size_t(Samples(1.0)));
	AddTone(s, 0, Note(G5), 0.11, 1.0);
	AddTone(s, Samples(0.13), Note(G5), 0.11, 1.0);
	AddBell(s, Samples(0.26), Note(G6), 0.15, 1.3);
	FadeEdges(s, 0.001, 0.05);
	Normalise(s, ONE_SHOT_PEAK);
	return s;
}

Signal Ching()
{
	// A grab: a small cymbal-like ring of inharmonic partials over a short shimmer.
	Signal s(size_t(Samples(0.7)));
	const double ratio[] = {1.0, 1.47, 2.09, 2.83, 3.51};
	const double decay[] = {0.22, 0.18, 0.14, 0.1, 0.07};
	for (size_t i = 0; i < s.size(); i++) {
		const double t = double(i) / RATE;
		for (int p = 0; p < 5; p++) {
			s[i] += std::sin(2.0 * PI * 1900.0 * ratio[p] * t) * Strike(t, 0.003, decay[p]) / (1.0 + p * 0.4);
		}
	}
	Random random(0xC41);
	Signal shimmer(s.size());
	for (double& v : shimmer) v = random.Signed();
	HighPass(shimmer, 4000.0);
	for (size_t i = 0; i < s.size(); i++) s[i] += 0.8 * shimmer[i] * Strike(double(i) / RATE, 0.003, 0.05);
	FadeEdges(s, 0.001, 0.08);
	Normalise(s, ONE_SHOT_PEAK);
	return s;
}

Signal Rewind()
{
	// A rewind left over: a rising, warbling tape sweep.
	Signal s(size_t(Samples(0.32)));
	double phase = 0.0;
	for (size_t i = 0; i < s.size(); i++) {
		const double t = double(i) / RATE;
		const double hertz = 300.0 * std::pow(6.0, t / 0.32) * (1.0 + 0.03 * std::sin(2.0 * PI * 28.0 * t));
		phase += 2.0 * PI * hertz / RATE;
		s[i] = std::sin(phase) + 0.3 * std::sin(2.0 * phase);
	}
	FadeEdges(s, 0.04, 0.07);
	Normalise(s, ONE_SHOT_PEAK * 0.5);
	return s;
}

const std::vector<Recipe> TABLE = {
	{"snowdrag.wav", true, SnowDrag},
	{"icedrag.wav", true, IceDrag},
	{"airdrag.wav", true, AirDrag},
	{"snowbump.wav", false, SnowBump},
	{"ding1.wav", false, Ding1},
	{"ding2.wav", false, Ding2},
	{"ding3.wav", false, Ding3},
	{"ding4.wav", false, Ding4},
	{"deedoodeedoo.wav", false, DeeDooDeeDoo},
	{"doodooding.wav", false, DooDooDing},
	{"ching0.wav", false, Ching},
	{"rewind.wav", false, Rewind},
	{"ding.wav", false, Ding},
};

} // namespace

const std::vector<Recipe>& All()
{
	return TABLE;
}

const Recipe* Find(const std::string& name)
{
	for (const Recipe& s : TABLE) {
		if (name == s.name) return &s;
	}
	return nullptr;
}

} // namespace Sounds
