// The environment every test runs in, whoever starts it (ctest or by hand): no
// audio device, Mesa's software renderer, and where the sources, the build and the
// fixtures are. Values already set are kept.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

struct TestEnvironment {
	TestEnvironment()
	{
		setenv("SDL_AUDIODRIVER", "dummy", 0);
		setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
		setenv("VELMORA_TEST_DATA", VELMORA_TEST_DATA_DIR, 0);
		setenv("VELMORA_SOURCE_DIR", VELMORA_SOURCE_ROOT, 0);
		setenv("VELMORA_BINARY_DIR", VELMORA_BINARY_ROOT, 0);

		// Each test process works in a directory of its own: tests run in parallel, and
		// logs such as "zododiv.log" and "files-used.txt" are written to the working
		// directory.
		std::error_code error;
		std::filesystem::path dir = std::filesystem::temp_directory_path(error) /
			("velmora-test-cwd-" + std::to_string(getpid()));
		if (!error && std::filesystem::create_directories(dir, error) && !error) {
			std::filesystem::current_path(dir, error);
			if (!error) Directory = dir;
		}
	}
	~TestEnvironment()
	{
		if (Directory.empty()) return;
		std::error_code error;
		std::filesystem::current_path(std::filesystem::temp_directory_path(error), error);
		std::filesystem::remove_all(Directory, error);
	}
	std::filesystem::path Directory;
} Environment;

} // namespace

// Leaks inside the system's GL, X11, SDL and audio libraries are not ours; the
// sanitizer asks for these at start-up.
extern "C" const char* __lsan_default_suppressions()
{
	return "leak:libGL\n"
		   "leak:libGLX\n"
		   "leak:libGLdispatch\n"
		   "leak:libgallium\n"
		   "leak:swrast_dri\n"
		   "leak:libLLVM\n"
		   "leak:libX11\n"
		   "leak:libxcb\n"
		   "leak:libSDL2\n"
		   "leak:libdbus\n"
		   "leak:libasound\n"
		   "leak:libpulse\n"
		   "leak:libfontconfig\n";
}

#include <dlfcn.h>

namespace {

// Mesa unloads its driver before the leak check runs, and leaks inside an unloaded
// library cannot be named (or suppressed). Holding the driver keeps it named.
struct KeepGLDriverLoaded {
	KeepGLDriverLoaded()
	{
		const char* drivers[] = {
			"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
			"/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so",
		};
		for (const char* path : drivers) {
			if (dlopen(path, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL)) break;
		}
	}
} KeepDriver;

} // namespace
