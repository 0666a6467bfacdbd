#pragma once

// The help screen (mode HELP): the keys of the game as a scrolling list beside the
// menu title; escape or "Back" returns to the main menu.
class InitHelpScreen {
public:
	static void Init();
};
