#pragma once

#include <string>

struct UpdateState;

// The drop-down console: an output ring of 20 lines, an input ring of the edited
// line and the nine entered before it, and a watch chunk shown every frame. Each line
// typed and entered runs as a script chunk. The backquote opens and closes it.
// Main thread only.
namespace Console {

constexpr int OUTPUT_LINES = 20;
constexpr int COMMAND_LINES = 10;
constexpr int LINE_SIZE = 80; // 79 characters and the terminator

// Clears both rings and registers "print", "_ALERT" and "debug_watch"; sets
// "ConsoleHeight" to 10. Opens the configuration store when needed.
void Open();
// Frees the watch chunk and closes the console window.
void Close();
bool IsActive();

// Handles the characters typed during this step (state.Events).
void Update(const UpdateState& state);
// Draws the watch value while the console is closed, and the console itself while it
// is open, on the 640 x 480 overlay screen in the fixed-width font (app/consoledraw.cpp).
void Render();

// Appends a line (cut at 79 characters); a text with line ends gives one line each.
// Each line is also written to standard output when "ConsoleEcho" is true in the
// configuration or the environment (off by default), and to standard error while the
// console is not open (start-up and shutdown reports would be lost otherwise).
void Log(const char* text);
// Formats at most 78 characters and appends them as a line.
[[gnu::format(printf, 1, 2)]] void Printf(const char* format, ...);

// Read access for the renderer and for tests.
// Line `back` steps above the prompt line (0 is the prompt, "> " and the edited line);
// the empty text outside 0 .. OUTPUT_LINES - 1.
const char* GetLine(int back);
// The line being edited, without the "> ".
const char* GetPromptText();
int GetCursorX();
// "ConsoleHeight" clamped to 1 .. OUTPUT_LINES.
int GetVisibleLineCount();
// Runs the watch chunk: false when none is set or it failed (the error is reported);
// else its first result as text.
bool GetWatchText(std::string* out);

} // namespace Console
