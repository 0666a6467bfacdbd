/*
 * Fills the fixed message buffer of an Error, cutting longer text; the constructor turns null into
 * an empty message.
 */
#include "core/error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

Error::Error(const char* message)
{
	std::snprintf(Message, sizeof Message, "%s", message ? message : "");
}

Error Error::Format(const char* format, ...)
{
	Error e;
	va_list args;
	va_start(args, format);
	std::vsnprintf(e.Message, sizeof e.Message, format, args);
	va_end(args);
	return e;
}
