#pragma once

// Local players sharing the screen: how many (1 to 4) and whose turn it is to act.
// Every per-player array in the game is indexed by CurrentPlayerIndex().
namespace MultiPlayer {

constexpr int MAX_LOCAL_PLAYERS = 4;

int NumberOfLocalPlayers();
void SetNumberOfLocalPlayers(int count);
int CurrentPlayerIndex();
void SetCurrentPlayerIndex(int index);

} // namespace MultiPlayer
