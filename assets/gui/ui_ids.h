// Application IDs of the texts of the menu backdrop ("hud-menu.ggm") and the status
// backdrop ("player_status.ggm"), set by the game's UI.
#define MENU_TITLE 600        // the menu's title ("MAIN MENU", "OPTIONS", ...)
#define PLAYER_NAME 601       // the player's name
#define MOUNTAIN_NAME 602     // the mountain's name
#define PLAYER_CAPTION 603    // "Player:", or "Player 2:" with several players
#define MOUNTAIN_CAPTION 604  // "Mountain:"
