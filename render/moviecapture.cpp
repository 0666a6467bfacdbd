/*
 * Records frames into one or more AVI parts. AddFrame opens a part on demand, rolls over to the
 * next when a frame no longer fits, and passes the pixels to Stream, which writes through Out.
 * FinishPart closes, checks and renames a part; an Error while opening, writing or finishing sets
 * HasEnded, after which AddFrame refuses frames.
 */
#include "render/moviecapture.h"

#include "core/error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace {

std::unique_ptr<avi_tools::Output> OpenFile(const std::string& path, const std::string& shownName)
{
	return std::make_unique<avi_tools::FileOutput>(path, shownName);
}

std::string Seconds(int frames)
{
	char text[32];
	// For example, 90 frames x 0.033333 s = 2.99997, shown as "3.0 s".
	std::snprintf(text, sizeof text, "%.1f s", frames * (avi_tools::CAPTURE_US_PER_FRAME / 1e6));
	return text;
}

} // namespace

MovieCapture::MovieCapture(std::string path, Report report, uint64_t sizeLimit, Opener open)
	: FinalPath(std::move(path)), ReportLine(std::move(report)), Open(open ? std::move(open) : Opener(OpenFile)),
	  Stream(sizeLimit)
{
}

MovieCapture::~MovieCapture()
{
	Close();
}

std::string MovieCapture::PartName(const std::string& path, int part)
{
	if (part <= 1) return path;
	const std::string number = "-" + std::to_string(part);
	const size_t slash = path.find_last_of('/');
	const size_t dot = path.find_last_of('.');
	// A dot in a directory name or at the start of the file name is no extension: "a.b/movie"
	// gives "a.b/movie-2". Without a slash, npos + 1 wraps to 0, so ".avi" is caught too.
	if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1) {
		return path + number;
	}
	return path.substr(0, dot) + number + path.substr(dot);
}

bool MovieCapture::AddFrame(const uint32_t* pixels, int width, int height)
{
	if (HasEnded) return false;
	if (!Stream.is_open() && !OpenPart(width, height)) return false;
	// A frame of another size skips the rollover, so write_video_frame refuses it instead of a new
	// part adopting its size.
	if (Stream.width() == width && Stream.height() == height && !Stream.frame_fits()) {
		// Copied because OpenPart overwrites PartPath.
		const std::string full = PartPath;
		if (!FinishPart()) return false;
		if (!OpenPart(width, height)) return false;
		ReportLine(full + " is full; the movie goes on in " + PartPath);
	}
	try {
		Stream.write_video_frame(pixels, width, height);
	} catch (const Error& e) {
		End(e.GetMessage());
		return false;
	}
	FramesWritten++;
	return true;
}

void MovieCapture::Close()
{
	if (Stream.is_open() || Out) FinishPart();
}

bool MovieCapture::OpenPart(int width, int height)
{
	Part++;
	PartPath = PartName(FinalPath, Part);
	// Beside the final file, so the rename stays in one directory; the process id keeps two
	// running captures apart.
	TempPath = PartPath + ".tmp" + std::to_string(::getpid());
	try {
		Out = Open(TempPath, PartPath);
		Stream.open_video(Out.get(), width, height, avi_tools::CAPTURE_US_PER_FRAME);
		return true;
	} catch (const Error& e) {
		Out.reset();
		std::remove(TempPath.c_str());
		HasEnded = true;
		ReportLine(e.GetMessage());
		return false;
	}
}

// The stream finished, the file flushed, checked and renamed; a file that cannot be
// finished is removed rather than left damaged.
bool MovieCapture::FinishPart()
{
	try {
		Stream.close();
		if (Stream.dropped_frames() > 0) {
			// AddFrame has already counted these: 100 counted with 3 dropped leaves 97.
			FramesWritten -= Stream.dropped_frames();
			const int dropped = Stream.dropped_frames();
			ReportLine(PartPath + ": no room for the last " +
				(dropped == 1 ? std::string("frame") : std::to_string(dropped) + " frames"));
		}
		// The order matters: the bytes are flushed and the file closed before CheckFile reads it,
		// and only a checked file gets the final name.
		Out->Finish();
		Out.reset();
		avi_tools::CheckFile(TempPath);
		if (std::rename(TempPath.c_str(), PartPath.c_str()) != 0) {
			throw Error::Format("can't rename it: %s", std::strerror(errno));
		}
	} catch (const Error& e) {
		Out.reset();
		std::remove(TempPath.c_str());
		HasEnded = true;
		ReportLine(std::string("Movie file ") + PartPath + " removed: " + e.GetMessage());
		return false;
	}
	ReportLine("Movie " + PartPath + ": " + std::to_string(Stream.frame_count()) + " frames, " +
		Seconds(Stream.frame_count()));
	return true;
}

void MovieCapture::End(const std::string& reason)
{
	HasEnded = true;
	ReportLine("Movie capture stopped: " + reason);
	FinishPart();
}
