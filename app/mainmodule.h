#pragma once

// Program-level state: quit and pause flags, the version, and the start-up of the
// program-level modules (configuration, scripts, utilities, render settings).
namespace Main {

void Open(const char* commandLine);
void Close();

bool GetQuit();
void SetQuit(bool quit);
bool GetPaused();
void SetPaused(bool paused);
const char* GetVersionString();
void CenterMouse();

} // namespace Main
