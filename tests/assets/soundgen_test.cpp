// The sound effects velmora-soundgen writes, read back through the WAV reader of
// velmora-check and held to what the mixer and the ear need: the format the mixer
// opens at, no clipping, silent starts and ends without clicks, loops without seams.

#include "support/tempdir.h"
#include "tests/assets/generatortool.h"
#include "tools/soundgen/wavformat.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Expected {
	const char* name;
	bool loop;
	double maxSeconds;
};

// ding1 is also the tick of the time bonus, played eight times a second.
const Expected SOUNDS[] = {
	{"snowdrag.wav", true, 4.0},
	{"icedrag.wav", true, 4.0},
	{"airdrag.wav", true, 4.0},
	{"snowbump.wav", false, 1.0},
	{"ding1.wav", false, 0.5},
	{"ding2.wav", false, 1.5},
	{"ding3.wav", false, 1.5},
	{"ding4.wav", false, 1.5},
	{"deedoodeedoo.wav", false, 1.5},
	{"doodooding.wav", false, 1.5},
	{"ching0.wav", false, 1.5},
	{"rewind.wav", false, 0.5}, // one per rewind left, every 500 ms
	{"ding.wav", false, 0.5},
};

constexpr int FULL_SCALE = 32767;
constexpr uint32_t RATE = 44100;

struct Sound {
	Wav::Info info;
	std::vector<int16_t> samples;
};

double Rms(const std::vector<int16_t>& s, size_t from, size_t count)
{
	double sum = 0;
	for (size_t i = from; i < from + count; i++) sum += double(s[i]) * s[i];
	return std::sqrt(sum / count);
}

class SoundFiles : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		Output = new TempDir;
		Status = GeneratorTool::Run("soundgen", "--out '" + Output->Path() + "'");
	}

	static void TearDownTestSuite()
	{
		delete Output;
		Output = nullptr;
	}

	void SetUp() override
	{
		ASSERT_EQ(Status, 0) << "velmora-soundgen failed or is not built: " << GeneratorTool::Path("soundgen");
	}

	static Sound Load(const char* name)
	{
		BinaryReader reader = BinaryReader::FromFile(*Output / name, Wav::MAX_FILE_BYTES);
		Sound s;
		s.info = Wav::Parse(reader);
		s.samples = Wav::Samples16(reader, s.info);
		return s;
	}

	static TempDir* Output;
	static int Status;
};

TempDir* SoundFiles::Output = nullptr;
int SoundFiles::Status = -1;

TEST_F(SoundFiles, EverySoundIsMonoSixteenBitPcmAtTheMixerRate)
{
	for (const Expected& e : SOUNDS) {
		SCOPED_TRACE(e.name);
		Sound s;
		ASSERT_NO_THROW(s = Load(e.name));
		EXPECT_EQ(s.info.channels, 1);
		EXPECT_EQ(s.info.bitsPerSample, 16);
		EXPECT_EQ(s.info.sampleRate, RATE);
		EXPECT_GE(s.info.Frames(), RATE / 10);
		EXPECT_LE(s.info.Frames(), uint32_t(e.maxSeconds * RATE));
	}
}

TEST_F(SoundFiles, LevelsAreAudibleWithoutClippingOrOffset)
{
	for (const Expected& e : SOUNDS) {
		SCOPED_TRACE(e.name);
		const Sound s = Load(e.name);
		int peak = 0;
		double sum = 0;
		for (int16_t v : s.samples) {
			peak = std::max(peak, std::abs(int(v)));
			sum += v;
		}
		// Headroom for several sounds at once, and for the mixer's volume curve.
		EXPECT_LE(peak, int(0.8 * FULL_SCALE));
		EXPECT_GE(peak, int(0.2 * FULL_SCALE));
		EXPECT_LE(std::fabs(sum / s.samples.size()), 0.01 * FULL_SCALE) << "DC offset";
	}
}

TEST_F(SoundFiles, OneShotsRiseSoftlyFromSilenceAndEndInSilence)
{
	for (const Expected& e : SOUNDS) {
		if (e.loop) continue;
		SCOPED_TRACE(e.name);
		const Sound s = Load(e.name);
		int peak = 0, onset = 0;
		for (size_t i = 0; i < s.samples.size(); i++) {
			peak = std::max(peak, std::abs(int(s.samples[i])));
			if (i < RATE / 2000) onset = std::max(onset, std::abs(int(s.samples[i])));
		}
		EXPECT_LE(std::abs(int(s.samples.front())), 16);
		EXPECT_LE(std::abs(int(s.samples.back())), 16);
		EXPECT_LE(onset, peak / 4) << "the first half millisecond clicks";
		// The last 10 ms die away rather than stop.
		EXPECT_LE(Rms(s.samples, s.samples.size() - RATE / 100, RATE / 100), 0.05 * FULL_SCALE);
	}
}

TEST_F(SoundFiles, LoopsRunFromTheirEndIntoTheirStartWithoutASeam)
{
	for (const Expected& e : SOUNDS) {
		if (!e.loop) continue;
		SCOPED_TRACE(e.name);
		const Sound s = Load(e.name);
		const std::vector<int16_t>& x = s.samples;
		ASSERT_GE(x.size(), size_t(RATE));
		int largestStep = 0;
		for (size_t i = 1; i < x.size(); i++) largestStep = std::max(largestStep, std::abs(x[i] - x[i - 1]));
		EXPECT_LE(std::abs(x.front() - x.back()), largestStep) << "the wrap jumps";
		// Nor may the level jump: the last and the first 50 ms sound alike.
		const size_t window = RATE / 20;
		const double end = Rms(x, x.size() - window, window), start = Rms(x, 0, window);
		EXPECT_LT(std::max(start, end) / std::min(start, end), 1.6) << start << " against " << end;
		// Low frequencies carry a seam most audibly: the wrap's step after smoothing
		// stays within the steps of the smoothed signal.
		const size_t span = 64;
		auto smooth = [&](size_t at) {
			double sum = 0;
			for (size_t k = 0; k < span; k++) sum += x[(at + k) % x.size()];
			return sum / span;
		};
		double largestSmoothStep = 0;
		for (size_t i = 0; i + span < x.size(); i += span) {
			largestSmoothStep = std::max(largestSmoothStep, std::fabs(smooth(i + span) - smooth(i)));
		}
		EXPECT_LE(std::fabs(smooth(0) - smooth(x.size() - span)), largestSmoothStep);
	}
}

TEST_F(SoundFiles, TheMixerLoadsEverySoundAtTheRateTheGameOpensIt)
{
	ASSERT_EQ(SDL_setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
	ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
	ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16MSB, 2, 1024), 0) << Mix_GetError();
	int rate = 0, channels = 0;
	Uint16 format = 0;
	ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
	const uint32_t frameBytes = uint32_t(channels) * (SDL_AUDIO_BITSIZE(format) / 8);
	for (const Expected& e : SOUNDS) {
		Mix_Chunk* chunk = Mix_LoadWAV((*Output / e.name).c_str());
		EXPECT_TRUE(chunk) << e.name << ": " << Mix_GetError();
		// At the file's own rate the mixer keeps every frame: nothing was cut off.
		if (chunk && rate == int(RATE)) {
			EXPECT_EQ(chunk->alen, Load(e.name).info.Frames() * frameBytes) << e.name;
		}
		Mix_FreeChunk(chunk);
	}
	Mix_CloseAudio();
	SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST_F(SoundFiles, ASecondRunWritesTheSameBytes)
{
	TempDir again;
	ASSERT_EQ(GeneratorTool::Run("soundgen", "--out '" + again.Path() + "'"), 0);
	for (const Expected& e : SOUNDS) {
		const std::vector<uint8_t> first = GeneratorTool::ReadBytes(*Output / e.name);
		EXPECT_FALSE(first.empty()) << e.name;
		EXPECT_EQ(GeneratorTool::ReadBytes(again / e.name), first) << e.name;
	}
}

TEST(SoundGenerator, RefusesUnknownNames)
{
	TempDir dir;
	EXPECT_NE(GeneratorTool::Run("soundgen", "--out '" + dir.Path() + "' nosuch.wav"), 0);
	ASSERT_EQ(GeneratorTool::Run("soundgen", "--out '" + dir.Path() + "' ding.wav"), 0);
	EXPECT_FALSE(GeneratorTool::ReadBytes(dir / "ding.wav").empty());
	EXPECT_TRUE(GeneratorTool::ReadBytes(dir / "ding1.wav").empty());
}

} // namespace
