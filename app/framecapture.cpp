#include "app/framecapture.h"

#include "core/config.h"
#include "core/console.h"
#include "render/moviecapture.h"
#include "render/render.h"

#include <memory>

namespace GameLoop {
namespace {

const CaptureTarget WINDOW_TARGET = {Render::GetScreenPixels, Render::GetWindowWidth, Render::GetWindowHeight,
	Render::WriteScreenshotFile};
const CaptureTarget* Target = &WINDOW_TARGET;

bool ScreenshotRequested = false;
std::unique_ptr<MovieCapture> Movie;

// Long lines (paths) go on over the next console lines rather than being cut.
void ConsoleLine(const std::string& line)
{
	constexpr size_t WIDTH = Console::LINE_SIZE - 2;
	for (size_t at = 0; at < line.size(); at += WIDTH) Console::Log(line.substr(at, WIDTH).c_str());
}

void TakeScreenshot()
{
	ScreenshotRequested = false;
	std::string message;
	Target->WriteScreenshot(&message);
	ConsoleLine(message);
}

} // namespace

void RequestScreenshot()
{
	ScreenshotRequested = true;
}

bool CaptureFrame()
{
	if (ScreenshotRequested) TakeScreenshot();

	const char* path = Config::Get("RecordMoviePath");
	if (!path || !*path) {
		CloseMovieCapture();
		return false;
	}
	if (Movie && Movie->Path() != path) CloseMovieCapture();
	// Paused: not even the file is made until the first frame.
	if (Config::GetBool("RecordMoviePause")) return false;
	if (!Movie) Movie = std::make_unique<MovieCapture>(path, ConsoleLine);
	if (Movie->AddFrame(Target->ReadPixels(), Target->Width(), Target->Height())) return true;
	// The reason is on the console; a new capture needs a new request.
	CloseMovieCapture();
	Config::Set("RecordMoviePath", nullptr);
	return false;
}

void CloseMovieCapture()
{
	Movie.reset();
}

void SetCaptureTarget(const CaptureTarget* target)
{
	Target = target ? target : &WINDOW_TARGET;
}

} // namespace GameLoop
