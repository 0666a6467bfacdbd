#include "audio/soundmixer.h"

#include "formats/regularfile.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cctype>
#include <cstdio>
#include <vector>

namespace Sound {

namespace {

// Ids index these tables (id - 1); a freed slot is null and reused.
template <typename T>
class Table {
public:
	int Add(T* item)
	{
		if (item == nullptr)
			return 0;
		for (size_t i = 0; i < Items.size(); i++) {
			if (Items[i] == nullptr) {
				Items[i] = item;
				return static_cast<int>(i) + 1;
			}
		}
		Items.push_back(item);
		return static_cast<int>(Items.size());
	}
	T* Get(int id) const
	{
		if (id < 1 || id > static_cast<int>(Items.size()))
			return nullptr;
		return Items[id - 1];
	}
	T* Remove(int id)
	{
		T* item = Get(id);
		if (item != nullptr)
			Items[id - 1] = nullptr;
		return item;
	}
	std::vector<T*>& All() { return Items; }

private:
	std::vector<T*> Items;
};

// Effects are decoded whole into memory: a larger file is no effect of ours.
constexpr uint64_t MAX_SAMPLE_FILE_BYTES = uint64_t(256) << 20;

// The decoder by the name's extension, as a load by file name would choose it; other
// names are told by their first bytes.
Mix_MusicType MusicTypeOf(const std::string& path)
{
	const size_t dot = path.find_last_of('.');
	std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
	for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
	if (extension == "ogg") return MUS_OGG;
	if (extension == "mp3") return MUS_MP3;
	if (extension == "flac") return MUS_FLAC;
	if (extension == "wav") return MUS_WAV;
	return MUS_NONE;
}

class SdlMixer : public Mixer {
public:
	~SdlMixer() override { CloseAudio(); }

	int OpenAudio(int frequency, uint16_t format, int channels, int chunkSize) override
	{
		if (!SDL_WasInit(SDL_INIT_AUDIO)) {
			if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0)
				return -1;
			InitialisedAudio = true;
		}
		const int code = Mix_OpenAudio(frequency, format, channels, chunkSize);
		if (code != 0) {
			QuitAudioSubsystem();
			return code;
		}
		// Decoders that are not installed simply fail to load their files later.
		Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
		Opened = true;
		return 0;
	}

	void CloseAudio() override
	{
		if (!Opened)
			return;
		Mix_HaltChannel(-1);
		Mix_HaltMusic();
		for (Mix_Chunk*& chunk : Samples.All()) {
			if (chunk != nullptr)
				Mix_FreeChunk(chunk);
			chunk = nullptr;
		}
		for (Mix_Music*& music : Streams.All()) {
			if (music != nullptr)
				Mix_FreeMusic(music);
			music = nullptr;
		}
		Mix_CloseAudio();
		Mix_Quit();
		QuitAudioSubsystem();
		Opened = false;
	}

	std::string GetError() override { return SDL_GetError(); }
	int AllocateChannels(int count) override { return Mix_AllocateChannels(count); }

	int LoadSample(const std::string& path) override
	{
		std::vector<uint8_t> bytes;
		const RegularFile::Outcome outcome = RegularFile::Read(path.c_str(), MAX_SAMPLE_FILE_BYTES, &bytes);
		if (!outcome.ok()) {
			SDL_SetError("%s", outcome.message.c_str());
			return 0;
		}
		// The chunk holds decoded samples of its own: the bytes may go afterwards.
		SDL_RWops* memory = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
		if (memory == nullptr)
			return 0;
		return Samples.Add(Mix_LoadWAV_RW(memory, 1));
	}

	void FreeSample(int sample) override
	{
		if (Mix_Chunk* chunk = Samples.Remove(sample))
			Mix_FreeChunk(chunk);
	}

	bool IsChannelPlaying(int channel) override { return ValidChannel(channel) && Mix_Playing(channel) != 0; }

	bool PlayChannel(int channel, int sample, int loops) override
	{
		Mix_Chunk* chunk = Samples.Get(sample);
		return chunk != nullptr && ValidChannel(channel) && Mix_PlayChannel(channel, chunk, loops) == channel;
	}

	void SetChannelVolume(int channel, int volume) override
	{
		if (ValidChannel(channel))
			Mix_Volume(channel, volume);
	}

	void HaltChannel(int channel) override
	{
		if (ValidChannel(channel))
			Mix_HaltChannel(channel);
	}

	void HaltAllChannels() override { Mix_HaltChannel(-1); }
	void SetEffectsVolume(int volume) override { Mix_MasterVolume(volume); }

	// Streamed as it plays, so any size will do; but only from a regular file.
	int LoadMusic(const std::string& path) override
	{
		FILE* stream = nullptr;
		const RegularFile::Outcome outcome = RegularFile::Open(path.c_str(), RegularFile::ANY_SIZE, &stream);
		if (!outcome.ok()) {
			SDL_SetError("%s", outcome.message.c_str());
			return 0;
		}
		SDL_RWops* file = SDL_RWFromFP(stream, SDL_TRUE);
		if (file == nullptr) {
			std::fclose(stream);
			return 0;
		}
		return Streams.Add(Mix_LoadMUSType_RW(file, MusicTypeOf(path), 1));
	}

	void FreeMusic(int music) override
	{
		if (Mix_Music* stream = Streams.Remove(music))
			Mix_FreeMusic(stream); // halts it first when it is the one playing
	}

	bool PlayMusic(int music) override
	{
		Mix_Music* stream = Streams.Get(music);
		return stream != nullptr && Mix_PlayMusic(stream, 1) == 0; // 1: play through once
	}

	bool IsMusicPlaying() override { return Mix_PlayingMusic() != 0; }
	void HaltMusic() override { Mix_HaltMusic(); }
	void SetMusicVolume(int volume) override { Mix_VolumeMusic(volume); }

private:
	// Channel -1 means "every channel" to SDL_mixer, and it does not check negative
	// numbers against its channel table.
	static bool ValidChannel(int channel) { return channel >= 0 && channel < Mix_AllocateChannels(-1); }

	void QuitAudioSubsystem()
	{
		if (InitialisedAudio)
			SDL_QuitSubSystem(SDL_INIT_AUDIO);
		InitialisedAudio = false;
	}

	Table<Mix_Chunk> Samples;
	Table<Mix_Music> Streams;
	bool Opened = false;
	bool InitialisedAudio = false;
};

} // namespace

std::unique_ptr<Mixer> MakeSdlMixer()
{
	return std::make_unique<SdlMixer>();
}

} // namespace Sound
