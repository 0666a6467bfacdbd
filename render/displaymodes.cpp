/*
 * Answers display settings queries from a fixed mode table and two remembered indices, reporting
 * one device and one driver. SetDisplayOptions takes a new choice: it records the indices,
 * switches the window's fullscreen state and stores all three values in the configuration.
 * SetCurrentDisplayChoice records the indices alone.
 */
#include "render/render.h"

#include "core/config.h"
#include "render/renderinternal.h"

namespace Render {
namespace {

constexpr ModeInfo Modes[ModeCount] = {
	{320, 240, 16, 0},
	{640, 480, 16, 0},
	{800, 600, 16, 0},
	{1024, 768, 16, 0},
	{1280, 1024, 16, 0},
	{320, 240, 32, 0},
	{640, 480, 32, 0},
	{800, 600, 32, 0},
	{1024, 768, 32, 0},
	{1280, 1024, 32, 0},
};

// Row of Modes: 2 is the 800 x 600, 16 row until a choice is set.
int CurrentMode = 2;
int CurrentDriver = 0;

} // namespace

void SetCurrentDisplayChoice(int driver, int mode)
{
	CurrentDriver = driver;
	CurrentMode = mode;
}

int GetDeviceCount() { return 1; }
int GetCurrentDevice() { return 0; }
const char* GetDeviceDescription(int) { return "---"; }
int GetDriverCount(int) { return 1; }
const char* GetDriverName(int) { return "OpenGL"; }
const char* GetDriverComment(int) { return "---"; }
int GetCurrentDriver(int) { return CurrentDriver; }
int GetModeCount(int) { return ModeCount; }
int GetCurrentMode(int) { return CurrentMode; }

bool GetModeInfo(int, ModeInfo* out, int index)
{
	// Refused before anything is written, so on false the caller's ModeInfo is unchanged.
	if (!out || index < 0 || index >= ModeCount) return false;
	*out = Modes[index];
	return true;
}

void SetDisplayOptions(int, int driver, int mode, bool fullscreen)
{
	SetCurrentDisplayChoice(driver, mode);
	SetWindowFullscreen(fullscreen);
	Config::SetInt("OGLDriverIndex", driver);
	Config::ExportValue("OGLDriverIndex");
	// The mode is stored as a row number, so reordering Modes changes what a stored index means.
	Config::SetInt("OGLModeIndex", mode);
	Config::ExportValue("OGLModeIndex");
	Config::SetBool("Fullscreen", fullscreen);
	Config::ExportValue("Fullscreen");
}

void ReadDriverList() {}
void WriteDriverList() {}
void AddNewDriver(const char*) {}
void DeleteDriver(int) {}
void SetDriverInfo(int, const char*, const char*) {}

} // namespace Render
