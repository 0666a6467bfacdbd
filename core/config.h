#pragma once

// The configuration store. Every value is a global of the script interpreter
// (app/scripthost.h), so the configuration file, the command line, the start-up
// scripts and the console all read and write the same values. A value is a string,
// a number, absent or a table; boolean script values read as 1 (true) and absent
// (false).
//
// Getters look the name up through the local scope: with the scope set to a
// mountain name, the field of that name's global table wins; dotted names walk
// tables ("text.en.ui.quit"). Setters always write the plain global of the full name.
// A setter never overwrites a function registered through Script::Register: it is
// ignored with a console line. Main thread only.
namespace Config {

// Creates the interpreter; calling it again does nothing.
void Open();
void Close();
bool IsOpen();

// Stores every built-in default, in the order of the table of keys.
void SetDefaults();
// Start-up steps relative to the current (data) directory: defaults,
// "../data/preload.lua", the configuration file, "../startup.lua", commandLine, then
// "DisableDetailMapping" forcing "DetailMapping" off. Opens the store when needed.
void ApplyStartupSources(const char* commandLine);

// Copies name; null or empty clears the scope.
void SetLocalScope(const char* name);

// Setters throw Error when the store is not open. Set with null text removes it.
void Set(const char* name, const char* text);
void SetFloat(const char* name, float value);
void SetInt(const char* name, int value);
void SetBool(const char* name, bool value);

// The scoped value as text (numbers as "%.16g"), null when absent or a table. The
// text stays valid until the next Config call: copy it to keep it.
const char* Get(const char* name);
// The scoped value as a number; 0 when absent or not numeric.
float GetFloat(const char* name);
// Truncated towards zero, clamped to the range of int.
int GetInt(const char* name);
// True when the scoped value as a number is non-zero ("yes" is false, "1" true).
bool GetBool(const char* name);
// Sets the global to 1 when the scoped value reads 0 (or is absent), else to 0.
void Toggle(const char* name);

// Parses options, "name", "name=value" or "name = \"quoted value\"", and sets each
// as a global string. A bare name is a switch set to "1". Names and values are cut
// at 199 characters. There is no comment syntax and no escape.
void ProcessOption(const char* text);
void ProcessCommandLine(const char* text);

// The configuration file, "../config.txt" unless set; its temporary twin is beside it
// with the extension ".tmp".
void SetConfigFilePath(const char* path);
const char* GetConfigFilePath();
// Writes the global value of name into the configuration file as the line
// name = "value", replacing the first line whose first word is name or appending.
// Every other line is kept byte for byte. Double quotes and line ends are dropped
// from the value, which has no escapes and must read back as one option. The file is
// replaced by a rename only once the new one is fully written. False (with a console
// line) when it could not be saved.
bool ExportValue(const char* name);

// The raw scoped lookup behind every getter: pushes the value (nil when there is
// none) onto Script::State()'s stack and returns its type. The caller pops it.
int GetScopedValue(const char* name);

} // namespace Config
