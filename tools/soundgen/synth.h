#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Building blocks of the sound effects: mono signals as doubles in -1 ... 1 at RATE.
namespace Synth {

constexpr int RATE = 44100;
using Signal = std::vector<double>;

// A seeded generator (splitmix64): the same numbers on every run.
class Random {
public:
	explicit Random(uint64_t seed) : State(seed) {}
	uint64_t Next();
	double Unit();    // [0, 1)
	double Signed();  // [-1, 1)

private:
	uint64_t State;
};

int Samples(double seconds);

// Noise of length n (a power of two) with the magnitude spectrum shape(hertz) and
// random phases, made by an inverse FFT: it repeats exactly after n samples, so it
// loops without a seam. Normalised to an RMS of 1.
Signal PeriodicNoise(int n, uint64_t seed, const std::function<double(double hertz)>& shape);

// Amplitude of a raised-cosine attack over attackSeconds, then exponential decay with
// time constant decaySeconds; 0 before t = 0.
double Strike(double t, double attackSeconds, double decaySeconds);

// Partials of a struck bar (a glockenspiel-like "ding") at fundamental hertz, mixed
// into out from sample start, ringing for decaySeconds.
void AddBell(Signal& out, int start, double hertz, double decaySeconds, double gain);
// A soft, rounded tone (fundamental with weak odd harmonics).
void AddTone(Signal& out, int start, double hertz, double seconds, double gain);

// One-pole filters, cut-off in hertz.
void LowPass(Signal& s, double hertz);
void HighPass(Signal& s, double hertz);

// Scales so the largest magnitude is peak.
void Normalise(Signal& s, double peak);
// Raised-cosine fades over the first and last seconds, ending exactly at 0.
void FadeEdges(Signal& s, double inSeconds, double outSeconds);

// Rounded to 16 bits, clamped.
std::vector<int16_t> ToPcm16(const Signal& s);

} // namespace Synth
