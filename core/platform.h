#pragma once

#include <string>

// Where the player's own files live, outside the data directory.
namespace Platform {

// $HOME/Documents/Velmora/PlayerData. Without HOME, the account's home directory;
// without either, "PlayerData" in the resource directory (beside config.txt).
std::string PlayerDataDirectory();
// Makes the directory and its parents (mode 0755); an existing level is kept.
// Returns false when it cannot be made.
bool MakeDirectories(const std::string& path);

} // namespace Platform
