/*
 * Forks a child that runs the work under ptrace and resumes it from stop to stop, killing it at
 * the system call entry that a callback picks. AtCall picks by the count of entries, AtRename by
 * the call's number. The child stops itself before the work starts so that the tracer can set its
 * options first.
 */
#include "support/syscallkill.h"

#include <csignal>
#include <cstddef>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace SyscallKill {

namespace {

constexpr int MAX_CALLS = 100000;

// The number of the call the child is entering, or -1 at any other stop.
long EnteredCall(pid_t pid)
{
	__ptrace_syscall_info info{};
	if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void*>(sizeof info), &info) <= 0) return -1;
	// A call stops the child twice, on entry and on exit; answering -1 for the exit keeps it from
	// being counted twice.
	return info.op == PTRACE_SYSCALL_INFO_ENTRY ? long(info.entry.nr) : -1;
}

bool IsRename(long number)
{
#ifdef SYS_rename
	if (number == SYS_rename) return true;
#endif
#ifdef SYS_renameat2
	if (number == SYS_renameat2) return true;
#endif
	return number == SYS_renameat;
}

[[noreturn]] void RunChild(const std::function<void()>& work)
{
	if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(2);
	raise(SIGSTOP);
	try {
		work();
	} catch (...) {
		_exit(3);
	}
	// _exit skips the exit handlers and the buffered output inherited from the caller, which would
	// otherwise run a second time in the child.
	_exit(0);
}

// Steps the child from system call to system call; stop(number, entries) says at
// each entry whether to kill it there.
Outcome Trace(const std::function<void()>& work, const std::function<bool(long, int)>& stop)
{
	const pid_t pid = fork();
	if (pid < 0) return Outcome::Failed;
	if (pid == 0) RunChild(work);

	int status = 0;
	if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return Outcome::Failed;
	ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
	int entries = 0;
	int signal = 0;
	for (;;) {
		ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(long(signal)));
		signal = 0;
		if (waitpid(pid, &status, 0) != pid) return Outcome::Failed;
		if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? Outcome::Completed : Outcome::Failed;
		if (WIFSIGNALED(status)) return Outcome::Failed;
		// PTRACE_O_TRACESYSGOOD sets the 0x80 bit on system call stops, which tells them from a
		// real SIGTRAP.
		if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
			signal = WSTOPSIG(status) == SIGSTOP ? 0 : WSTOPSIG(status); // pass real signals on
			continue;
		}
		const long number = EnteredCall(pid);
		if (number < 0) continue;
		// The limit ends work that never finishes; past it stop isn't asked and the outcome is
		// Failed.
		if (++entries > MAX_CALLS || stop(number, entries)) {
			kill(pid, SIGKILL);
			waitpid(pid, &status, 0);
			return entries > MAX_CALLS ? Outcome::Failed : Outcome::Killed;
		}
	}
}

} // namespace

Outcome AtCall(const std::function<void()>& work, int index)
{
	return Trace(work, [index](long, int entries) { return entries == index; });
}

Outcome AtRename(const std::function<void()>& work, const std::function<void()>& atStop)
{
	return Trace(work, [&](long number, int) {
		if (!IsRename(number)) return false;
		atStop();
		return true;
	});
}

bool Available()
{
	// Empty work ends long before this index, so Completed means the child was traced through to a
	// normal exit.
	return AtCall([] {}, MAX_CALLS) == Outcome::Completed;
}

} // namespace SyscallKill
