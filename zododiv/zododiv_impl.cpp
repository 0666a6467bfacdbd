/*
 * Implements the library's facade: it loads fonts and movies, creates players and draws text with
 * a current font and style. Loading by name goes through LoadByName, which opens the file and
 * switches the current path around the read, to the GG_File overload that builds the object and
 * takes a reference for the caller. Loaded fonts are also listed in Fonts, and fonts and movies
 * are read against the shared Resources list. Text drawing runs between a push of the aspect scale
 * and its pop.
 */
#include "zododiv/zododiv_impl.h"

#include "zododiv/gg_file.h"
#include "zododiv/gg_fontformat.h"
#include "zododiv/gg_log.h"
#include "zododiv/gg_movie.h"
#include "zododiv/gg_movieformat.h"
#include "zododiv/gg_path.h"
#include "zododiv/gg_player.h"
#include "zododiv/gg_renderer.h"
#include "zododiv/gg_string.h"
#include "zododiv/gg_textbox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace {

enum Alignment { ALIGN_LEFT = 0, ALIGN_CENTRE = 1, ALIGN_RIGHT = 2 };

// What differs between loading a font and a movie by name. readFailed is used as a printf format,
// so its placeholders must stay in the order result, name, line number.
struct FileKind {
	const char* openFailed;   // "error: Failed to open ... file:"
	const char* readFailed;   // "ERROR type %d encountered reading ... file: %s in line: %d"
	bool logPath;
	uint64_t maxBytes;
};

const FileKind FONT_FILE = {"error: Failed to open font file:",
	"ERROR type %d encountered reading font file: %s in line: %d", false, GG_FontFormat::MAX_FILE_BYTES};
const FileKind MOVIE_FILE = {"error: Failed to open movie file:",
	"ERROR type %d encountered reading movie file: %s in line: %d", true, GG_MovieFormat::MAX_FILE_BYTES};

// Opens current path + name and reads it with read(). A name with a DOS directory
// part ("fonts\menus.ggf") makes that directory the current path while the file is
// read, so that the files it names are found beside it; the old path comes back after.
int LoadByName(const char* name, const FileKind& kind, const std::function<int(GG_File*)>& read)
{
	if (!name) return GG_ERR_NULL_ARGUMENT;
	std::string problem;
	// Opened before the path changes, because name with its directory part is relative to the old
	// current path.
	GG_File* file = GG_FileOpen(name, GG_FILE_READ_TEXT, kind.maxBytes, &problem);
	if (!file) {
		if (problem.empty()) GG_logf("%s %s", kind.openFailed, name);
		else GG_logf("%s %s (%s)", kind.openFailed, name, problem.c_str());
		return GG_ERR_OPEN_FAILED;
	}
	char savedPath[GG_File::MAX_PATH_LENGTH + 1];
	GG_File::getCurrentPath(savedPath, sizeof savedPath);

	char directory[GG_FILE_NAME_SIZE];
	std::snprintf(directory, sizeof directory, "%s", name);
	char* fileName = GG_String::skipDOSPath(directory);
	bool pathChanged = false;
	if (fileName != directory) {
		// Overwrites the backslash, which leaves "fonts" in directory for "fonts\menus.ggf".
		// fileName differs from directory only if a backslash was found, so index -1 is inside the
		// buffer.
		fileName[-1] = '\0';
		// On refusal the current path has not been changed, so only the file has to be closed.
		if (!GG_IsSafeRelativeName(directory) || GG_File::setCurrentPath(directory) != 0) {
			GG_logf("%s %s (refused directory)", kind.openFailed, name);
			file->close();
			return GG_ERR_OPEN_FAILED;
		}
		pathChanged = true;
	}
	if (kind.logPath) {
		char path[GG_File::MAX_PATH_LENGTH + 1] = "";
		if (pathChanged) GG_File::getCurrentPath(path, sizeof path);
		GG_logf("ZodoDIV::loadMovie() -- Current path set to:%s", path);
	}

	int result = read(file);
	if (result != 0) GG_logf(kind.readFailed, result, name, file->numLinesRead());
	// Reached after a failed read too, and harmless when the path was not changed. Nested loads by
	// name do the same, so each level gets back the path it started with.
	GG_File::setCurrentPath(savedPath);
	file->close();
	return result;
}

} // namespace

int ZodoDIVCreate(const GG_Rect* rect, const GG_Callbacks* callbacks, unsigned int, ZodoDIV** out)
{
	if (!rect || !out) return GG_ERR_NULL_ARGUMENT;
	*out = nullptr;
	// An empty window has no aspect: its factors would be 0 / 0.
	if (rect->x1 - rect->x0 <= 0 || rect->y1 - rect->y0 <= 0) return GG_ERR_INVALID_ARGUMENT;
	// Absent callbacks become a pair of null pointers, so the constructor needs no special case.
	const GG_Callbacks none = {nullptr, nullptr};
	*out = new ZodoDIV_impl(*rect, callbacks ? *callbacks : none);
	return 0;
}

ZodoDIV_impl::ZodoDIV_impl(const GG_Rect& screen, const GG_Callbacks& callbacks)
	: SoundFunction(callbacks.soundFunction), UserData(callbacks.userData), Screen(screen)
{
	const float width = static_cast<float>(screen.x1 - screen.x0);
	const float height = static_cast<float>(screen.y1 - screen.y0);
	// One GUI unit is the same number of pixels on both axes; the shorter spans -1 to +1.
	if (height < width) {
		// A 1600 x 800 window gives AspectX 0.5, so x = 2 lands where x = 1 would without the
		// scale.
		AspectX = height / width;
	} else {
		AspectY = width / height;
	}
}

ZodoDIV_impl::~ZodoDIV_impl()
{
	// Cleared without an unRef, because the loop below deletes every listed font whatever its
	// count.
	CurrentFont = nullptr;
	GG_FontList fonts;
	// Emptied and detached first, so that deleting a font cannot edit the list being walked.
	fonts.swap(Fonts);
	for (GG_Font_impl* font : fonts) {
		font->detachOwner();
		delete font;
	}
	// Resources go last: the fonts were read against this list, so it stays intact until they are
	// gone.
	GG_DestroyResources(&Resources);
}

int ZodoDIV_impl::unRef()
{
	int count = --RefCount;
	if (count <= 0) delete this;
	return count;
}

int ZodoDIV_impl::createPlayer(GG_Movie* movie, GG_Player** player)
{
	if (!movie || !player) return GG_ERR_NULL_ARGUMENT;
	*player = nullptr;
	auto* impl = dynamic_cast<GG_Movie_impl*>(movie);
	// The cast yields null for a movie of some other class, which the player could not use.
	if (!impl) return GG_ERR_INVALID_ARGUMENT;
	*player = new GG_Player_impl(impl, Screen, AspectX, AspectY);
	return 0;
}

int ZodoDIV_impl::loadMovie(const char* name, GG_Movie** movie)
{
	if (!movie) return GG_ERR_NULL_ARGUMENT;
	*movie = nullptr;
	if (!name) return GG_ERR_NULL_ARGUMENT;
	// A movie nested in itself, directly or through others, would load forever.
	char path[GG_FILE_NAME_SIZE];
	GG_BuildPath(path, sizeof path, name);
	// MoviesLoading is a stack of the files being read right now. If A names B and B names A, the
	// stack holds A and B when A comes up again, and the load is refused. A naming B twice in a
	// row is accepted, since B was popped in between.
	if (std::find(MoviesLoading.begin(), MoviesLoading.end(), path) != MoviesLoading.end()) {
		GG_logf("error: movie file %s contains itself", name);
		return GG_ERR_SYNTAX;
	}
	if (MoviesLoading.size() >= static_cast<size_t>(GG_MovieFormat::MAX_MOVIE_DEPTH)) {
		GG_logf("error: movie file %s is nested more than %d deep", name, GG_MovieFormat::MAX_MOVIE_DEPTH);
		return GG_ERR_SYNTAX;
	}
	MoviesLoading.push_back(path);
	const int result = LoadByName(name, MOVIE_FILE, [&](GG_File* file) { return loadMovie(file, movie); });
	// No return may come between the push and this pop, or the path would be refused as nested on
	// every later load.
	MoviesLoading.pop_back();
	return result;
}

int ZodoDIV_impl::loadMovie(GG_File* file, GG_Movie** movie)
{
	if (!file || !movie) return GG_ERR_NULL_ARGUMENT;
	*movie = nullptr;
	auto* loaded = new GG_Movie_impl(this, SoundFunction, UserData);
	const int result = loaded->read(file, &Resources);
	if (result != 0) {
		// Deleted directly because no reference has been taken yet.
		delete loaded;
		return result;
	}
	loaded->logStats();
	loaded->addRef();
	*movie = loaded;
	return 0;
}

// Wraps the stream for the GG_File overload and closes the wrapper whatever the result. A stream
// has no name, so the current path is not switched and the movie is not entered in MoviesLoading.
int ZodoDIV_impl::loadMovie(FILE* stream, GG_Movie** movie)
{
	GG_File* file = GG_FileAliasFILE(stream);
	if (!file) return GG_ERR_NULL_ARGUMENT;
	int result = loadMovie(file, movie);
	file->close();
	return result;
}

int ZodoDIV_impl::loadFont(const char* name, GG_Font** font)
{
	if (!font) return GG_ERR_NULL_ARGUMENT;
	*font = nullptr;
	// A null name is caught by LoadByName, after *font has been cleared.
	return LoadByName(name, FONT_FILE, [&](GG_File* file) { return loadFont(file, font); });
}

int ZodoDIV_impl::loadFont(GG_File* file, GG_Font** font)
{
	if (!font) return GG_ERR_NULL_ARGUMENT;
	*font = nullptr;
	auto* loaded = new GG_Font_impl(&Fonts);
	int result = loaded->read(file, &Resources);
	if (result != 0) {
		// The font joins Fonts only after a successful read, so a failed one is cut off from the
		// list before it is deleted.
		loaded->detachOwner();
		delete loaded;
		return result;
	}
	Fonts.push_back(loaded);
	loaded->addRef();
	*font = loaded;
	return 0;
}

int ZodoDIV_impl::loadFont(FILE* stream, GG_Font** font)
{
	GG_File* file = GG_FileAliasFILE(stream);
	if (!file) return GG_ERR_NULL_ARGUMENT;
	int result = loadFont(file, font);
	file->close();
	return result;
}

int ZodoDIV_impl::setFont(GG_Font* font)
{
	// Setting the same font again must not reach the release below, which could drop the last
	// reference before it is taken again.
	if (font == static_cast<GG_Font*>(CurrentFont)) return 0;
	GG_Font_impl* next = nullptr;
	if (font) {
		// Only pointers are compared, so a font that this object does not list is rejected without
		// being used.
		for (GG_Font_impl* candidate : Fonts) {
			if (static_cast<GG_Font*>(candidate) == font) next = candidate;
		}
		if (!next) return GG_ERR_INVALID_ARGUMENT;
	}
	if (CurrentFont) CurrentFont->unRef();
	CurrentFont = next;
	// The facade holds its own reference to the current font, separate from the one the caller got
	// from loadFont.
	if (CurrentFont) CurrentFont->addRef();
	return 0;
}

int ZodoDIV_impl::setFontSize(float size)
{
	if (size <= 0) return GG_ERR_INVALID_ARGUMENT;  // a NaN passes, as it always has
	Style.size = size;
	return 0;
}

int ZodoDIV_impl::setFontSpacing(float spacing)
{
	Style.spacing = spacing;
	return 0;
}

int ZodoDIV_impl::setFontStretch(float stretch)
{
	Style.stretch = stretch;
	return 0;
}

int ZodoDIV_impl::setFontLeading(float leading)
{
	Leading = leading;
	return 0;
}

float ZodoDIV_impl::getTextWidth(const char* text)
{
	return CurrentFont ? CurrentFont->getTextWidth(text, Style) : 0;
}

int ZodoDIV_impl::drawText(const char* text, float x, float y, unsigned int align, const GG_FontFX* fx)
{
	if (!CurrentFont) return GG_ERR_NO_FONT;
	if (!text) return GG_ERR_INVALID_ARGUMENT;
	switch (align) {
	case ALIGN_LEFT: break;
	// With a text 4 units wide and x = 10, centred text starts at 8 and right-aligned text at 6.
	// An invalid align returns before the scale is pushed.
	case ALIGN_CENTRE: x -= CurrentFont->getTextWidth(text, Style) / 2; break;
	case ALIGN_RIGHT: x -= CurrentFont->getTextWidth(text, Style); break;
	default: return GG_ERR_INVALID_ARGUMENT;
	}
	GG_Renderer* renderer = GG_GetRenderer();
	renderer->pushScale(AspectX, AspectY);
	int result = CurrentFont->drawText(text, x, y, 0, Style, fx, nullptr);
	renderer->popMatrix();
	return result;
}

int ZodoDIV_impl::drawTextBox(const char* text, const GG_Rect2D* box, unsigned int align, const GG_FontFX* fx)
{
	if (!CurrentFont) return GG_ERR_NO_FONT;
	if (!text || !box) return GG_ERR_INVALID_ARGUMENT;
	// Written as a negated > so that a NaN width is refused along with zero and negative ones.
	if (align > ALIGN_RIGHT || !(box->right - box->left > 0)) return GG_ERR_INVALID_ARGUMENT;
	GG_Renderer* renderer = GG_GetRenderer();
	renderer->pushScale(AspectX, AspectY);
	const int result = GG_DrawTextLines(*CurrentFont, text, *box, align, Style, Leading, fx);
	renderer->popMatrix();
	return result;
}

int ZodoDIV_impl::writeMovie(const char* name, GG_Movie* movie)
{
	if (!name || !movie) return GG_ERR_NULL_ARGUMENT;
	auto* impl = dynamic_cast<GG_Movie_impl*>(movie);
	if (!impl) return GG_ERR_INVALID_ARGUMENT;
	std::string text;
	// Composed completely in memory first, so a movie that cannot be composed touches no file.
	const int composed = impl->compose(&text);
	if (composed != 0) return composed;
	// Written beside the target and renamed over it, so a failed write leaves the old
	// file as it was.
	const std::string temporary = std::string(name) + ".tmp";
	char target[GG_FILE_NAME_SIZE], written[GG_FILE_NAME_SIZE];
	// If either path cannot be built, nothing is opened and the null stream takes the same error
	// return as a failed fopen.
	FILE* stream = GG_BuildPath(target, sizeof target, name) && GG_BuildPath(written, sizeof written, temporary.c_str())
		? std::fopen(written, "w")
		: nullptr;
	if (!stream) {
		GG_logf("Failed to open file for writing: %s", name);
		return GG_ERR_OPEN_FAILED;
	}
	const bool writtenWhole = std::fputs(text.c_str(), stream) >= 0;
	// Closed before the rename and checked, because buffered text may reach the disk only here and
	// a full disk can show up this late.
	const bool closed = std::fclose(stream) == 0;
	// The tests run left to right, so the rename is tried only after a complete write and close;
	// on failure the temporary file is removed.
	if (!writtenWhole || !closed || std::rename(written, target) != 0) {
		std::remove(written);
		GG_logf("Failed to write file: %s", name);
		return GG_ERR_FAILURE;
	}
	return 0;
}

int ZodoDIV_impl::getScreenRect(GG_Rect* rect)
{
	if (!rect) return GG_ERR_NULL_ARGUMENT;
	*rect = Screen;
	return 0;
}
