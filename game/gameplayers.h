#pragma once

#include <string>

class Player;

// The player profile of each local player (game/player.h). Two local players who
// choose the same name share one profile object, so neither's progress overwrites
// the other's. Main thread only.
namespace Game {

// The profile of local player `player` (0 ... 3), null without one.
Player* GetPlayer(int player);
// The current local player's (MultiPlayer::CurrentPlayerIndex).
Player* GetCurrentPlayer();

// Gives the current local player the profile `name`: the one another local player
// holds under that name, else the one saved, else a new one. The profile it replaces
// is saved first. With a mountain loaded, the run after the highest one the profile
// completed there becomes the current run when the mountain has it. Throws Error
// for a bad name or a profile file that cannot be read; the player then keeps the
// profile it had, and nothing is written.
void LoadPlayer(const char* name);
// After LoadPlayer refused a damaged file: the player's choice of a new profile
// under that name (Player::StartAfresh keeps the damaged file aside).
void StartNewPlayer(const char* name);
// Saves the current local player's profile and leaves the player without one.
void DropPlayer();

// Saves every profile once (the module hooks' SavePlayers: on clearing a mountain
// and on closing). A profile that cannot be written is reported on the console and
// standard error; the others are still saved.
void SavePlayers();
// Forgets every profile without saving (Game::Close, after SavePlayers).
void ReleasePlayers();

// The module hooks' player entries: the highest run local player `player`
// completed on the mountain (NO_PLAYER_OBJECT without a profile), and the current
// local player's completion of a run.
int PlayerHighestRunCompleted(int player, const char* mountain);
void PlayerCompletedRun(int run);

} // namespace Game
