#pragma once

// Hands every module's init function to the game loop, in one fixed order. Called
// once at start-up, before the game loop opens: registration is explicit rather
// than left to the order of static initialisers across files.
void RegisterModuleInitFunctions();
