#pragma once

// Local players sharing the screen: how many (1 to 4) and whose turn it is to act.
// Every per-player array in the game is indexed by CurrentPlayerIndex().
namespace MultiPlayer {

constexpr int MAX_LOCAL_PLAYERS = 4;

int NumberOfLocalPlayers();
void SetNumberOfLocalPlayers(int count);
int CurrentPlayerIndex();
void SetCurrentPlayerIndex(int index);

// Makes a player current for the scope and restores the one before on every way out.
class ActingFor {
public:
	explicit ActingFor(int player) : Previous(CurrentPlayerIndex()) { SetCurrentPlayerIndex(player); }
	~ActingFor() { SetCurrentPlayerIndex(Previous); }
	ActingFor(const ActingFor&) = delete;
	ActingFor& operator=(const ActingFor&) = delete;

private:
	int Previous;
};

} // namespace MultiPlayer
