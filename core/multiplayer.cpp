/*
 * Holds the player count and current index as plain globals, stored as given: callers keep them in
 * range.
 */
#include "core/multiplayer.h"

namespace MultiPlayer {
namespace {
int NumberOfPlayers = 1;
int CurrentIndex = 0;
} // namespace

int NumberOfLocalPlayers() { return NumberOfPlayers; }
void SetNumberOfLocalPlayers(int count) { NumberOfPlayers = count; }
int CurrentPlayerIndex() { return CurrentIndex; }
void SetCurrentPlayerIndex(int index) { CurrentIndex = index; }

} // namespace MultiPlayer
