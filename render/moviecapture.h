#pragma once

#include "render/avi_tools.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// A movie capture to a file the player named: frames go into an AVI beside it under a
// temporary name, which becomes the file's own name only once the movie is finished
// and checked, so a crash or a full disk never leaves a damaged movie under the name.
// A movie that reaches the size limit goes on in "<name>-2.avi", "<name>-3.avi", ...
// Every problem is reported once through the report function and ends the capture
// with what was written so far kept.
class MovieCapture {
public:
	using Report = std::function<void(const std::string& line)>;
	// Opens the output of one file at its temporary path, naming it shownName in
	// messages; throws Error.
	using Opener =
		std::function<std::unique_ptr<avi_tools::Output>(const std::string& path, const std::string& shownName)>;

	MovieCapture(std::string path, Report report, uint64_t sizeLimit = avi_tools::MAX_FILE_BYTES,
		Opener open = nullptr);
	~MovieCapture();
	MovieCapture(const MovieCapture&) = delete;
	MovieCapture& operator=(const MovieCapture&) = delete;

	// Appends a frame of RGBA pixels given bottom row first; the first frame sets the
	// movie's size. False once the capture has ended (the reason was reported).
	bool AddFrame(const uint32_t* pixels, int width, int height);
	// Finishes the file being written. Idempotent.
	void Close();

	const std::string& Path() const { return FinalPath; }
	bool Ended() const { return HasEnded; }
	int FrameCount() const { return FramesWritten; } // over every file of the capture
	int FileCount() const { return Part; }

	// The name of file number part (1 is the name itself): "movie.avi" -> "movie-2.avi".
	static std::string PartName(const std::string& path, int part);

private:
	bool OpenPart(int width, int height);
	bool FinishPart();
	void End(const std::string& reason);

	std::string FinalPath;
	Report ReportLine;
	Opener Open;
	avi_tools::avi_stream Stream;
	std::unique_ptr<avi_tools::Output> Out;
	std::string PartPath, TempPath;
	int Part = 0;
	int FramesWritten = 0;
	bool HasEnded = false;
};
