/*
 * Reads a font with the GUI library's own parser and a null renderer, then describes its
 * characters and bitmaps. The library keeps its current path, renderer and log sink as module-wide
 * state, so a scoped object installs them for one read and restores them when the block ends. Log
 * text gathered during the read becomes part of the error when the parser returns a nonzero
 * result.
 */
#include "checkers.h"

#include "core/error.h"
#include "formats/regularfile.h"
#include "zododiv/gg_file.h"
#include "zododiv/gg_font.h"
#include "zododiv/gg_fontformat.h"
#include "zododiv/gg_log.h"
#include "zododiv/gg_nullrenderer.h"
#include "zododiv/gg_resource.h"

#include <cstdio>
#include <map>
#include <memory>
#include <utility>

namespace {

void CollectLog(const char* text, void* userData)
{
	std::string* log = static_cast<std::string*>(userData);
	if (!log->empty()) *log += " ";
	*log += text;
}

// The library's module-wide state, set for one read and put back afterwards.
class ReaderState {
public:
	// The renderer and log must outlive this object, because the library is left pointing at both
	// until the destructor runs.
	ReaderState(const std::string& directory, GG_Renderer* renderer, std::string* log)
	{
		GG_File::getCurrentPath(SavedPath, sizeof SavedPath);
		// A failed path is recorded, not thrown, so the caller can close its stream and the
		// destructor still runs.
		PathSet = GG_File::setCurrentPath(directory.c_str()) == 0;
		SavedRenderer = GG_SetRenderer(renderer);
		SavedSink = GG_SetLogSink(CollectLog, log);
	}
	~ReaderState()
	{
		GG_SetLogSink(SavedSink, nullptr);
		GG_SetRenderer(SavedRenderer);
		GG_File::setCurrentPath(SavedPath);
	}
	bool pathSet() const { return PathSet; }

private:
	char SavedPath[GG_File::MAX_PATH_LENGTH + 1];
	bool PathSet;
	GG_Renderer* SavedRenderer;
	GG_LogSink SavedSink;
};

} // namespace

std::string SummarizeFont(const std::string& path)
{
	FILE* stream = nullptr;
	const RegularFile::Outcome opened = RegularFile::Open(path.c_str(), GG_FontFormat::MAX_FILE_BYTES, &stream);
	if (!opened.ok()) throw Error(opened.message.c_str());
	const size_t slash = path.find_last_of('/');
	// The slash stays on the directory: "fonts/a.ggf" gives "fonts/", and a bare name gives an
	// empty path.
	const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);

	GG_NullRenderer renderer;
	std::string log;
	GG_ResourceList resources;
	int result;
	int lines;
	std::string summary;
	{
		ReaderState state(directory, &renderer, &log);
		if (!state.pathSet()) {
			std::fclose(stream);
			throw Error::Format("%s: the directory name is too long for the GUI library", path.c_str());
		}
		auto font = std::make_unique<GG_Font_impl>(nullptr);
		GG_File* file = GG_FileAliasFILE(stream);
		result = font->read(file, &resources);
		// Taken before the file is closed, since the error message after the block needs it.
		lines = file->numLinesRead();
		file->close();
		std::fclose(stream);
		if (result == 0) {
			int characters = 0;
			for (int code = 0; code < GG_Font_impl::CHARACTER_COUNT; ++code) characters += font->getCharDefs()[code].defined;
			char text[240];
			std::snprintf(text, sizeof text, "ZodoDIV font, %d characters%s%s, scale %.4f, leading %.4f", characters,
				font->getCharDefs()[GG_Font_impl::DEFAULT_CHARACTER].defined ? "" : " (no DEFAULT)",
				font->getCharDefs()[GG_Font_impl::SPACE_CHARACTER].defined ? "" : " (no SPACE)", font->getScale(),
				font->getLeading());
			summary = text;
			for (const GG_Resource* resource : font->getTexResources()) {
				const auto* texture = static_cast<const GG_Res_GLTexture*>(resource);
				const std::pair<int, int> size = renderer.Sizes[texture->getTexture()];
				summary += ", bitmap ";
				summary += resource->getFileName();
				std::snprintf(text, sizeof text, " %d x %d", size.first, size.second);
				summary += text;
			}
		}
		// The font goes before the resource list it was read with, and both go while the null
		// renderer is still installed.
		font.reset();
		GG_DestroyResources(&resources);
	}
	if (result != 0) throw Error::Format("%s: error %d in line %d: %s", path.c_str(), result, lines, log.c_str());
	return summary;
}
