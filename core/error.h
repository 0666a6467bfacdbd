#pragma once

// The program-wide exception. It carries one message of at most 299 characters and
// is thrown by value. Readers of outside data name the file and what was wrong.
class Error {
public:
	static constexpr int MESSAGE_SIZE = 300;

	explicit Error(const char* message);
	const char* GetMessage() const { return Message; }

	// printf-style construction: throw Error::Format("Bad count %d in '%s'", n, name);
	[[gnu::format(printf, 1, 2)]] static Error Format(const char* format, ...);

private:
	Error() = default;
	char Message[MESSAGE_SIZE] = {};
};
