#include "zododiv/gg_log.h"

#include <cstdarg>
#include <cstdio>

namespace {

const char LOG_FILE_NAME[] = "zododiv.log";
bool LogStarted = false;
GG_LogSink Sink = nullptr;
void* SinkData = nullptr;

} // namespace

void GG_logStr(const char* text)
{
	if (Sink) {
		Sink(text ? text : "", SinkData);
		return;
	}
	// Opened per entry so that every line is on disk even if the host crashes later.
	FILE* log = std::fopen(LOG_FILE_NAME, LogStarted ? "a" : "w");
	LogStarted = true;
	if (!log) return;
	std::fprintf(log, "%s\n", text ? text : "");
	std::fclose(log);
}

void GG_logf(const char* format, ...)
{
	char text[1024];
	va_list args;
	va_start(args, format);
	std::vsnprintf(text, sizeof text, format, args);
	va_end(args);
	GG_logStr(text);
}

GG_LogSink GG_SetLogSink(GG_LogSink sink, void* userData)
{
	GG_LogSink previous = Sink;
	Sink = sink;
	SinkData = userData;
	return previous;
}
