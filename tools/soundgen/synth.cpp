/*
 * Builds sounds as buffers of doubles. AddBell and AddTone each render a part under a Strike
 * envelope, and Mix adds it to the caller's buffer, so overlapping notes sum and may pass 1. The
 * filters, FadeEdges and Normalise then rework a whole buffer in place. ToPcm16 comes last, since
 * it is the step that clamps and rounds.
 */
#include "tools/soundgen/synth.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace Synth {
namespace {

constexpr double PI = 3.141592653589793;

// In-place iterative radix-2 FFT; inverse without the 1/n scale.
void Fft(std::vector<std::complex<double>>& a, bool inverse)
{
	const size_t n = a.size();
	// Reorders the input by bit-reversed index, which the butterflies below rely on. j counts with
	// its bits mirrored: for n = 8, i = 1 gives j = 4 and i = 3 gives j = 6. The test i < j swaps
	// each pair once instead of undoing it.
	for (size_t i = 1, j = 0; i < n; i++) {
		size_t bit = n >> 1;
		for (; j & bit; bit >>= 1) j ^= bit;
		j ^= bit;
		if (i < j) std::swap(a[i], a[j]);
	}
	for (size_t length = 2; length <= n; length <<= 1) {
		const double angle = 2.0 * PI / double(length) * (inverse ? 1.0 : -1.0);
		const std::complex<double> step(std::cos(angle), std::sin(angle));
		for (size_t i = 0; i < n; i += length) {
			std::complex<double> w(1.0, 0.0);
			for (size_t k = 0; k < length / 2; k++) {
				const std::complex<double> u = a[i + k], v = a[i + k + length / 2] * w;
				a[i + k] = u + v;
				a[i + k + length / 2] = u - v;
				w *= step;
			}
		}
	}
}

void Mix(Signal& out, int start, const Signal& part)
{
	// Whatever runs past the end of out is dropped, so a ringing tail never grows the buffer.
	for (size_t i = 0; i < part.size(); i++) {
		const size_t at = size_t(start) + i;
		if (at < out.size()) out[at] += part[i];
	}
}

} // namespace

uint64_t Random::Next()
{
	uint64_t z = (State += 0x9E3779B97F4A7C15ull);
	z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
	z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
	return z ^ (z >> 31);
}

double Random::Unit()
{
	// The top 53 bits fit a double exactly, and dividing by 2^53 keeps the result below 1.
	return double(Next() >> 11) * (1.0 / 9007199254740992.0);
}

double Random::Signed()
{
	return Unit() * 2.0 - 1.0;
}

int Samples(double seconds)
{
	return int(std::lround(seconds * RATE));
}

Signal PeriodicNoise(int n, uint64_t seed, const std::function<double(double hertz)>& shape)
{
	Random random(seed);
	std::vector<std::complex<double>> spectrum(size_t(n), 0.0);
	// Bins 0 and n / 2 stay zero, so the noise has no constant offset and shape is never asked
	// about 0 Hz.
	for (int k = 1; k < n / 2; k++) {
		const double magnitude = shape(double(k) * RATE / n);
		const double phase = random.Unit() * 2.0 * PI;
		spectrum[size_t(k)] = std::polar(magnitude, phase);
		spectrum[size_t(n - k)] = std::conj(spectrum[size_t(k)]); // a real signal
	}
	Fft(spectrum, true);
	Signal s(static_cast<size_t>(n));
	double energy = 0.0;
	for (int i = 0; i < n; i++) {
		s[size_t(i)] = spectrum[size_t(i)].real();
		energy += s[size_t(i)] * s[size_t(i)];
	}
	// Dividing by the RMS also absorbs the 1/n scale that Fft leaves out.
	const double rms = std::sqrt(energy / n);
	if (rms > 0.0) {
		for (double& v : s) v /= rms;
	}
	return s;
}

double Strike(double t, double attackSeconds, double decaySeconds)
{
	if (t < 0.0) return 0.0;
	// The decay counts from the end of the attack, so the level reaches 1 there and falls to about
	// 0.37 one decaySeconds later. A zero attack skips the division.
	const double attack = t < attackSeconds ? 0.5 - 0.5 * std::cos(PI * t / attackSeconds) : 1.0;
	return attack * std::exp(-std::max(0.0, t - attackSeconds) / decaySeconds);
}

void AddBell(Signal& out, int start, double hertz, double decaySeconds, double gain)
{
	// Ratios of a free bar's modes, with the octave that gives a ding its brightness.
	const double ratio[] = {1.0, 2.0, 2.756, 5.404};
	const double level[] = {1.0, 0.22, 0.3, 0.1};
	const double decay[] = {1.0, 0.6, 0.45, 0.25};
	// After six time constants about 0.25% of the level is left, so the cut is barely audible.
	Signal part(size_t(Samples(decaySeconds * 6.0)));
	for (size_t i = 0; i < part.size(); i++) {
		const double t = double(i) / RATE;
		double v = 0.0;
		for (int p = 0; p < 4; p++) {
			// Partials from 19845 Hz up are skipped, because those above half of RATE would fold
			// back as false low tones.
			if (hertz * ratio[p] >= RATE * 0.45) continue;
			v += level[p] * std::sin(2.0 * PI * hertz * ratio[p] * t) * Strike(t, 0.003, decaySeconds * decay[p]);
		}
		part[i] = gain * v;
	}
	Mix(out, start, part);
}

void AddTone(Signal& out, int start, double hertz, double seconds, double gain)
{
	Signal part(size_t(Samples(seconds)));
	// The release takes at most 40% of the tone: 0.13 s gets 0.04 s, but 0.05 s gets 0.02 s.
	const double release = std::min(0.04, seconds * 0.4);
	for (size_t i = 0; i < part.size(); i++) {
		const double t = double(i) / RATE;
		const double phase = 2.0 * PI * hertz * t;
		const double wave = std::sin(phase) + 0.18 * std::sin(3.0 * phase) + 0.06 * std::sin(5.0 * phase);
		double env = Strike(t, 0.005, seconds * 0.6);
		if (t > seconds - release) env *= 0.5 + 0.5 * std::cos(PI * (t - (seconds - release)) / release);
		part[i] = gain * wave * env;
	}
	Mix(out, start, part);
}

void LowPass(Signal& s, double hertz)
{
	const double k = 1.0 - std::exp(-2.0 * PI * hertz / RATE);
	double y = 0.0;
	for (double& v : s) v = y += k * (v - y);
}

void HighPass(Signal& s, double hertz)
{
	// LowPass overwrites its input, so it needs a copy to subtract from the original.
	Signal low = s;
	LowPass(low, hertz);
	for (size_t i = 0; i < s.size(); i++) s[i] -= low[i];
}

void Normalise(Signal& s, double peak)
{
	double largest = 0.0;
	for (double v : s) largest = std::max(largest, std::fabs(v));
	if (largest > 0.0) {
		for (double& v : s) v *= peak / largest;
	}
}

void FadeEdges(Signal& s, double inSeconds, double outSeconds)
{
	// Fades are cut to the signal's length; where they overlap, both gains multiply.
	const size_t in = std::min(s.size(), size_t(Samples(inSeconds)));
	const size_t out = std::min(s.size(), size_t(Samples(outSeconds)));
	for (size_t i = 0; i < in; i++) s[i] *= 0.5 - 0.5 * std::cos(PI * double(i) / double(in));
	for (size_t i = 0; i < out; i++) s[s.size() - 1 - i] *= 0.5 - 0.5 * std::cos(PI * double(i) / double(out));
}

std::vector<int16_t> ToPcm16(const Signal& s)
{
	std::vector<int16_t> pcm(s.size());
	for (size_t i = 0; i < s.size(); i++) {
		// Clamping comes before the narrowing cast, which would otherwise wrap loud samples to the
		// opposite sign.
		pcm[i] = int16_t(std::clamp(std::lround(s[i] * 32767.0), -32767L, 32767L));
	}
	return pcm;
}

} // namespace Synth
