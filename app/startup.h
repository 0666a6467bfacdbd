#pragma once

// The program: start-up, the event pump and main loop, and shutdown in order.
// Returns the process exit status: 0 after an orderly end (also after SIGTERM or
// SIGINT), 1 after a fatal error, 2 when the window or GL context could not be made.
int main2(int argc, char** argv);

// The usage text of --help.
const char* UsageText();
