/*
 * Makes one file system entry of each kind a reader must refuse, and frees a reader stuck on the
 * FIFO. The constructor fills the table first, then creates each path with the call its kind
 * needs. FifoRescue's thread sleeps until its destructor sets Finished or the time runs out.
 */
#include "support/hostilefiles.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

HostileFiles::HostileFiles(const std::string& extension)
{
	const std::string suffix = "." + extension;
	Files = {
		{DIRECTORY, "directory", "is a directory", Directory / ("directory" + suffix), "directory" + suffix},
		{FIFO, "FIFO", "is a FIFO", Directory / ("fifo" + suffix), "fifo" + suffix},
		{DEVICE_LINK, "link to /dev/zero", "is a device", Directory / ("zero" + suffix), "zero" + suffix},
		{HUGE_SPARSE, "5 GiB sparse file", "5368709120 bytes", Directory / ("huge" + suffix), "huge" + suffix},
	};
	for (const Entry& e : Files) {
		bool made = false;
		switch (e.kind) {
		case DIRECTORY: made = std::filesystem::create_directory(e.path); break;
		case FIFO: made = ::mkfifo(e.path.c_str(), 0600) == 0; break;
		case DEVICE_LINK: made = ::symlink("/dev/zero", e.path.c_str()) == 0; break;
		case HUGE_SPARSE: {
			const int fd = ::open(e.path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
			// Sets the length without writing data: 5 << 30 is the 5368709120 in the entry's
			// message.
			made = fd >= 0 && ::ftruncate(fd, off_t(HUGE_BYTES)) == 0;
			if (fd >= 0) ::close(fd);
			break;
		}
		}
		if (!made) throw std::runtime_error("can't make the hostile file " + e.path);
	}
}

FifoRescue::FifoRescue(std::string path) : Path(std::move(path))
{
	Writer = std::thread([this] {
		std::unique_lock<std::mutex> lock(Lock);
		// The predicate is tested before sleeping, so a destructor that ran first isn't missed.
		if (Done.wait_for(lock, std::chrono::seconds(20), [this] { return Finished; })) return;
		// Without O_NONBLOCK this open would itself block when no reader has the FIFO open, and
		// the destructor's join with it.
		const int fd = ::open(Path.c_str(), O_WRONLY | O_NONBLOCK);
		if (fd >= 0) ::close(fd);
	});
}

FifoRescue::~FifoRescue()
{
	{
		std::lock_guard<std::mutex> lock(Lock);
		Finished = true;
	}
	Done.notify_one();
	Writer.join();
}
