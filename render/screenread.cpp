/*
 * Reads the window back from GL into one shared buffer and turns it into image files. Both
 * screenshot writers refill the buffer first, then hand its pixels to an encoder and write the
 * resulting bytes. An Error thrown while encoding or writing stops here and becomes a false
 * result, with a message for the PSD and PNG pair.
 */
#include "render/screenread.h"

#include "core/binaryreader.h"
#include "core/error.h"
#include "image/pngwrite.h"
#include "image/psdread.h"
#include "render/render.h"

#include <SDL_opengl.h>

#include <cstdio>
#include <sys/stat.h>

namespace Render {
namespace {

// Sized to the window at each read, so a resized window is read whole.
std::vector<uint32_t> ScreenPixels;

bool FileExists(const std::string& path)
{
	struct stat status;
	return ::stat(path.c_str(), &status) == 0;
}

} // namespace

std::optional<std::string> NextScreenshotName(const std::function<bool(const std::string&)>& exists)
{
	for (int i = 0; i < SCREENSHOT_NAME_COUNT; i++) {
		char name[32];
		std::snprintf(name, sizeof name, "screen%02d.psd", i);
		char png[32];
		std::snprintf(png, sizeof png, "screen%02d.png", i);
		if (!exists(name) && !exists(png)) return std::string(name);
	}
	return std::nullopt;
}

std::vector<uint8_t> EncodePPM(const uint32_t* pixels, int width, int height)
{
	// An empty window leaves the shared buffer empty, so this check must come before any pixel is
	// read.
	if (width < 1 || height < 1) throw Error::Format("PPM: can't write an image of %d x %d", width, height);
	char header[64];
	const int headerLength = std::snprintf(header, sizeof header, "P6\n%d %d\n255\n", width, height);
	std::vector<uint8_t> bytes(header, header + headerLength);
	bytes.reserve(bytes.size() + size_t(width) * height * 3);
	for (int y = height - 1; y >= 0; y--) {
		const uint8_t* row = reinterpret_cast<const uint8_t*>(pixels + size_t(y) * width);
		// Copies bytes 0 to 2 of each 4-byte pixel. The reserve above covers them all: 640 x 480
		// needs 921600 bytes after the header.
		for (int x = 0; x < width; x++) bytes.insert(bytes.end(), row + 4 * x, row + 4 * x + 3);
	}
	return bytes;
}

const uint32_t* GetScreenPixels()
{
	const int width = GetWindowWidth(), height = GetWindowHeight();
	if (width < 1 || height < 1) {
		ScreenPixels.clear();
		return ScreenPixels.data();
	}
	ScreenPixels.resize(size_t(width) * height);
	// At four bytes a pixel, rows always meet GL's default pack alignment of 4, so they arrive
	// without padding.
	glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, ScreenPixels.data());
	return ScreenPixels.data();
}

ScreenshotResult WriteScreenshotPair(const uint32_t* pixels, int width, int height)
{
	ScreenshotResult result;
	const std::optional<std::string> psd = NextScreenshotName(FileExists);
	if (!psd) {
		result.Message = "No screenshot: screen00 to screen99 are all taken";
		return result;
	}
	// Cuts off "psd" but keeps the dot: "screen07.psd" gives "screen07.png".
	const std::string png = psd->substr(0, psd->size() - 3) + "png";
	try {
		WriteFileAtomically(*psd, PSDRead::Encode(pixels, width, height, false, true));
	} catch (const Error& e) {
		result.Message = std::string("No screenshot: ") + e.GetMessage();
		return result;
	}
	// The PSD is already on disk and stays there if this step fails. The message then names it,
	// Written stays false, and its number counts as taken for the next screenshot.
	try {
		WriteFileAtomically(png, PNGWrite::Encode(pixels, width, height, true));
	} catch (const Error& e) {
		result.Message = "Screenshot " + *psd + ", no PNG: " + e.GetMessage();
		return result;
	}
	result.Written = true;
	result.Message = "Screenshot " + *psd + " and " + png;
	return result;
}

bool WriteScreenshotFile(std::string* message)
{
	const uint32_t* pixels = GetScreenPixels();
	const ScreenshotResult result = WriteScreenshotPair(pixels, GetWindowWidth(), GetWindowHeight());
	if (message) *message = result.Message;
	return result.Written;
}

bool WriteScreenshotFilePPM(const char* path)
{
	const uint32_t* pixels = GetScreenPixels();
	try {
		WriteFileAtomically(path, EncodePPM(pixels, GetWindowWidth(), GetWindowHeight()));
		return true;
	} catch (const Error&) {
		return false;
	}
}

} // namespace Render
