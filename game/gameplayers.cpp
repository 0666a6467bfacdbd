#include "game/gameplayers.h"

#include "core/error.h"
#include "core/multiplayer.h"
#include "core/utility.h"
#include "game/game.h"
#include "game/player.h"
#include "game/playerdata.h"

#include <array>
#include <memory>

namespace Game {

namespace {

std::array<std::shared_ptr<Player>, MultiPlayer::MAX_LOCAL_PLAYERS> Players;

int CurrentIndex()
{
	const int p = MultiPlayer::CurrentPlayerIndex();
	return p >= 0 && p < MultiPlayer::MAX_LOCAL_PLAYERS ? p : 0;
}

// The profile a local player holds under the name (compared ignoring case, as the
// files are found), null when none does.
std::shared_ptr<Player> HeldProfile(const char* name)
{
	for (const std::shared_ptr<Player>& profile : Players)
		if (profile && Utility::StringCompareIgnoreCase(profile->GetName(), name) == 0) return profile;
	return nullptr;
}

// The run after the highest one the profile completed on the loaded mountain.
void ChooseRunFromProgress(const Player& profile)
{
	const int next = profile.GetHighestRunCompleted(GetCurrentMountain()) + 1;
	if (next >= HELI_DROP_RUN && next < GetRunCount()) SetCurrentRun(next);
}

// The replaced profile is saved before it is let go; when that fails the player
// keeps it and the error passes on.
void GiveCurrentPlayer(std::shared_ptr<Player> profile)
{
	std::shared_ptr<Player>& slot = Players[CurrentIndex()];
	if (slot && slot != profile) slot->Save();
	slot = std::move(profile);
	ChooseRunFromProgress(*slot);
}

} // namespace

Player* GetPlayer(int player)
{
	return player >= 0 && player < MultiPlayer::MAX_LOCAL_PLAYERS ? Players[player].get() : nullptr;
}

Player* GetCurrentPlayer()
{
	return Players[CurrentIndex()].get();
}

void LoadPlayer(const char* name)
{
	Player::CheckName(name);
	std::shared_ptr<Player> profile = HeldProfile(name);
	if (!profile) profile = Player::LoadPlayer(name);
	GiveCurrentPlayer(std::move(profile));
}

void StartNewPlayer(const char* name)
{
	Player::CheckName(name);
	std::shared_ptr<Player> profile = HeldProfile(name);
	if (!profile) profile = Player::StartAfresh(name);
	GiveCurrentPlayer(std::move(profile));
}

void DropPlayer()
{
	std::shared_ptr<Player>& slot = Players[CurrentIndex()];
	if (slot) slot->Save();
	slot.reset();
}

void SavePlayers()
{
	for (int p = 0; p < MultiPlayer::MAX_LOCAL_PLAYERS; p++) {
		if (!Players[p]) continue;
		bool savedAlready = false;
		for (int q = 0; q < p; q++) savedAlready = savedAlready || Players[q] == Players[p];
		if (savedAlready) continue;
		try {
			Players[p]->Save();
		} catch (const Error& e) {
			PlayerData::Report(e.GetMessage());
		}
	}
}

void ReleasePlayers()
{
	for (std::shared_ptr<Player>& profile : Players) profile.reset();
}

int PlayerHighestRunCompleted(int player, const char* mountain)
{
	const Player* profile = GetPlayer(player);
	return profile ? profile->GetHighestRunCompleted(mountain) : NO_PLAYER_OBJECT;
}

void PlayerCompletedRun(int run)
{
	if (Player* profile = GetCurrentPlayer()) profile->CompletedRun(run);
}

} // namespace Game
