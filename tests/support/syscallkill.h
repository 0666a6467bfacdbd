#pragma once

#include <functional>

// Runs work in a child process under ptrace and kills it (SIGKILL) as it enters a
// chosen system call, to see what a crash at that moment leaves on disk. The child
// inherits the caller's memory; nothing it does reaches the caller but its files.
namespace SyscallKill {

enum class Outcome {
	Killed,    // stopped at the chosen call and killed before the call ran
	Completed, // work returned before reaching it
	Failed,    // work threw or the child could not be traced
};

// Kills the child as it enters its `index`th system call (1 = the first after work
// starts).
Outcome AtCall(const std::function<void()>& work, int index);
// Kills the child as it enters its first rename; atStop runs in the caller while the
// child is held there (the temporary file written, the rename not yet done).
Outcome AtRename(const std::function<void()>& work, const std::function<void()>& atStop);
// Whether this machine lets a process trace its children.
bool Available();

} // namespace SyscallKill
