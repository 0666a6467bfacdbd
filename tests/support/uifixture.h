#pragma once

// The UI framework open without a window: the overlay fixture's fake GUI services and
// movies, stand-in textures, and a handler for every mode that logs each call with the
// player current at the time.

#include "core/inputstate.h"
#include "core/multiplayer.h"
#include "render/texture.h"
#include "support/overlayfixture.h"
#include "math/view.h"
#include "ui/ui.h"
#include "ui/uitextures.h"

#include <memory>
#include <string>
#include <vector>

class StandInTexture : public Render::Texture {
public:
	StandInTexture(int width, int height, std::string file) : File(std::move(file))
	{
		Width = width;
		Height = height;
	}
	void ReplaceImage(bitmap32*) override {}
	std::string File;
};

class LoggingHandler : public UI::ModeHandler {
public:
	LoggingHandler(std::string name, std::vector<std::string>* log) : Name(std::move(name)), Log(log) {}
	void Open(int ticks) override { Write("open", std::to_string(ticks)); }
	void Close() override { Write("close"); }
	void MountainInit() override { Write("init"); }
	void MountainClear() override { Write("clear"); }
	void Update(const UpdateState&) override { Write("update"); }
	void Render(const ViewState&) override { Write("render"); }
	void Action(int cursor, UI::ActionCode code, int) override
	{
		static const char* const CODES[] = {"select", "left", "right", "cancel"};
		Write(CODES[code], std::to_string(cursor));
	}

	std::string Name;

private:
	// "<mode>.<call>(<current player>)[ detail]"
	void Write(const char* call, const std::string& detail = "")
	{
		Log->push_back(Name + "." + call + "(" + std::to_string(MultiPlayer::CurrentPlayerIndex()) + ")" +
			(detail.empty() ? "" : " " + detail));
	}
	std::vector<std::string>* Log;
};

class UITest : public OverlayTest {
protected:
	UITest()
	{
		UIInstance = this;
		MultiPlayer::SetNumberOfLocalPlayers(1);
		MultiPlayer::SetCurrentPlayerIndex(0);
		static const UI::TextureSource STAND_INS = {
			[](const char* file, bool) -> Render::Texture* {
				UIInstance->TexturesLoaded.push_back(file);
				return new StandInTexture(std::string(file) == "cursor.psd" ? 16 : 32, 16, file);
			},
			[](Render::Texture* texture) {
				UIInstance->TexturesDeleted.push_back(static_cast<StandInTexture*>(texture)->File);
				delete texture;
			}};
		UI::SetTextureSource(&STAND_INS);
		UI::Open();
	}
	~UITest() override
	{
		UI::Close();
		UI::SetTextureSource(nullptr);
		MultiPlayer::SetNumberOfLocalPlayers(1);
		MultiPlayer::SetCurrentPlayerIndex(0);
		UIInstance = nullptr;
	}

	// A logging handler for every mode but NONE.
	void RegisterAll()
	{
		for (int mode = 1; mode < UI::MODECOUNT; mode++) {
			Handlers.push_back(std::make_unique<LoggingHandler>(UI::ModeName(static_cast<UI::Mode>(mode)), &Log));
			UI::RegisterModeHandler(static_cast<UI::Mode>(mode), Handlers.back().get());
		}
	}
	// Puts the slots into these modes (NONE for the slots not listed) and forgets the
	// calls that took.
	void PutInto(const std::vector<UI::Mode>& modes)
	{
		for (int slot = 0; slot < UI::MAX_PLAYERS; slot++) {
			UI::SetMode(slot < static_cast<int>(modes.size()) ? modes[slot] : UI::NONE, 0, slot);
		}
		Log.clear();
	}
	// A step with these buttons pressed in this order.
	static UpdateState StepState(int ticks, int delta = 16, const std::vector<int>& presses = {})
	{
		UpdateState state;
		state.Ticks = ticks;
		state.DeltaTicks = delta;
		for (int b : presses) {
			state.Events.Presses[state.Events.PressCount++] = static_cast<unsigned char>(b);
			state.Events.Down |= uint64_t(1) << b;
		}
		return state;
	}
	FakePlayer* Backdrop(const char* file, int slot)
	{
		int seen = 0;
		for (FakePlayer& movie : Movies) {
			if (movie.Name == file && seen++ == slot) return &movie;
		}
		return nullptr;
	}

	static inline UITest* UIInstance = nullptr;
	std::vector<std::unique_ptr<LoggingHandler>> Handlers;
	std::vector<std::string> Log;
	std::vector<std::string> TexturesLoaded, TexturesDeleted;
};
