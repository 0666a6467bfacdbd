#pragma once

// The library's log "zododiv.log" in the working directory (not under the current
// path). The first entry of a run empties the file; a log that cannot be written is
// ignored, since logging must never make an operation fail.

void GG_logStr(const char* text);
[[gnu::format(printf, 1, 2)]] void GG_logf(const char* format, ...);

// A host or tool may take the entries instead of the file (null restores the file);
// returns the previous sink.
typedef void (*GG_LogSink)(const char* text, void* userData);
GG_LogSink GG_SetLogSink(GG_LogSink sink, void* userData);
