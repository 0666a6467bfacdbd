#pragma once

#include "core/error.h"

#include <cstdint>
#include <string>

struct matrix;

// The render layer: the one place that opens the GL window and context, marks frame
// boundaries, owns the cached render state (alpha test, depth test, lightmap blend,
// bound texture) and reads the screen back. Textures are in render/texture.h.
// Everything runs on the main thread, which owns the context.
namespace Render {

class Texture;
struct RenderState;

class RenderError : public Error {
public:
	explicit RenderError(const char* message) : Error(message) {}
};

// Reads "Fullscreen", "OGLDriverIndex" and "OGLModeIndex"; opens no window.
void Open();
void Close();
// Opens the window and GL context; throws RenderError (or Error) on failure, leaving
// nothing open, so it can be tried again.
void Open3D();
// Destroys the context and the window; Open3D may run again afterwards.
void Close3D();
bool IsOpen();
bool Is3DOpen();

void SetWindowWidth(int w);
void SetWindowHeight(int h);
void SetWindowDepth(int bpp);
void SetWindowFullscreen(bool fullscreen);
int GetWindowWidth();
int GetWindowHeight();
int GetWindowDepth();
bool GetWindowFullscreen();
bool GetFullscreen();

// Frame calls, in this order: BeginFrame, ClearFrame, far pass, ClearZBuffer, near
// pass, EndFrame, GUI, ShowFrame.
void BeginFrame();
void ClearFrame();
void ClearZBuffer();
void EndFrame();
void ShowFrame();

// The cached state: these only change the desired record; CommitRenderState sends
// what differs from what GL was last given. Code that changes one of these four GL
// states itself must put it back as GetShadowState() says.
void EnableAlphaTest();
void DisableAlphaTest();
void EnableZBuffer();
void DisableZBuffer();
void EnableLightmapBlend();
void DisableLightmapBlend();
void SetTexture(Texture* t);
void CommitRenderState();
const RenderState& GetDesiredState();
const RenderState& GetShadowState();

// Multiplies the current GL matrix by an object's transform.
void MultMatrix(const matrix& m);
// A textured quad at (x, y) of w x h in the current 2-D projection, sampling
// w / scale x h / scale texels at (u, v); color is 0xAARRGGBB. A null texture draws
// nothing.
void BlitImage(int x, int y, int w, int h, Texture* t, int u, int v, unsigned color, float scale);
// The blit's quad, corners in drawing order: (x, y + h), (x + w, y + h), (x + w, y),
// (x, y), with texture coordinates offset by uvOffset texels.
struct BlitVertex {
	float x, y, s, t;
};
struct BlitQuad {
	BlitVertex corners[4];
};
BlitQuad MakeBlitQuad(int x, int y, int w, int h, int textureWidth, int textureHeight, int u, int v, float scale,
	float uvOffset);
// Tints the whole screen with an 0xAARRGGBB colour.
void FullscreenOverlay(unsigned color);
float GetBlitUVOffset();

// The whole window as RGBA pixels, bottom row first, GetWindowWidth() x
// GetWindowHeight() of them; valid until the next call.
const uint32_t* GetScreenPixels();
// Writes the screen to the first free "screen%02d.psd" in the current directory and
// a PNG of the same number beside it. False unless both were written; message (when
// given) receives the line for the player: the names written, or why not.
bool WriteScreenshotFile(std::string* message = nullptr);
// Writes the screen as a raw PPM file; false when it could not be written.
bool WriteScreenshotFilePPM(const char* path);

// Fetches one GL error and handles it as "OGLCheckErrorLevel" says: 0 ignores it, 1
// prints "<where>: <error>" on the console, anything else throws RenderError.
void CheckOGLError(const char* where);

// Display and driver queries of this single-driver platform.
struct ModeInfo {
	int width;
	int height;
	int bitsPerPixel;
	int reserved; // 0 in every entry
};
constexpr int ModeCount = 10;
int GetDeviceCount();
int GetCurrentDevice();
const char* GetDeviceDescription(int device);
int GetDriverCount(int device);
const char* GetDriverName(int driver);
const char* GetDriverComment(int driver);
int GetCurrentDriver(int device);
int GetModeCount(int device);
int GetCurrentMode(int device);
// False (out untouched) for an index outside the table.
bool GetModeInfo(int device, ModeInfo* out, int index);
// Stores the choice and saves it to the configuration file.
void SetDisplayOptions(int device, int driver, int mode, bool fullscreen);
// The driver list lives with the platform's GL; these keep no list here.
void ReadDriverList();
void WriteDriverList();
void AddNewDriver(const char* name);
void DeleteDriver(int driver);
void SetDriverInfo(int driver, const char* name, const char* comment);

} // namespace Render
