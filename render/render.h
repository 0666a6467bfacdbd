#pragma once

#include "app/error.h"

// The render layer: the one place that opens the GL window and context, marks frame
// boundaries and owns the cached render state and textures.
namespace Render {

class RenderError : public Error {
public:
	explicit RenderError(const char* message) : Error(message) {}
};

void Open();
void Close();
void Open3D(); // opens the window and GL context; throws RenderError on failure
void Close3D(); // closes the window and context

void SetWindowWidth(int w);
void SetWindowHeight(int h);
void SetWindowDepth(int bpp);
void SetWindowFullscreen(bool fullscreen);
int GetWindowWidth();
int GetWindowHeight();
int GetWindowDepth();
bool GetWindowFullscreen();

void BeginFrame();
void ClearFrame();
void ClearZBuffer();
void EndFrame();
void ShowFrame();

} // namespace Render
