/*
 * Builds the mountain's two Lua scripts as strings. PreloadScript assigns the fields of the
 * mountain's table and the run texts, passing free text through LuaQuote. In both scripts the
 * description's own extra Lua is appended unquoted at the end, so it can override what was set
 * before it.
 */
#include "scripts.h"

#include <cstdio>
#include <set>

namespace Mountain {

std::string LuaQuote(const std::string& text)
{
	std::string out = "\"";
	for (const char ch : text) {
		const unsigned char c = static_cast<unsigned char>(ch);
		if (c == '"' || c == '\\') {
			out += '\\';
			out += ch;
		} else if (c == '\n') {
			out += "\\n";
		} else if (c < 32 || c == 127) {
			// Always three digits, so a digit that follows is not read as part of the escape: byte
			// 7 and then "1" become \0071. Bytes above 127 are copied as they are, which keeps
			// UTF-8 text intact.
			char code[8];
			std::snprintf(code, sizeof code, "\\%03u", c);
			out += code;
		} else {
			out += ch;
		}
	}
	return out + "\"";
}

std::string PreloadScript(const Description& d, const MountainLayout& layout)
{
	std::string s = "-- Written by velmora-mountain from " + d.File + "; edit the description, not this file.\n";
	s += "-- Run before the mountain's data file is read, with settings scoped to \"" + d.Name + "\".\n\n";
	// Lua would read a hyphen as a minus sign, so big-ridge is reached as _G["big-ridge"].
	const std::string table = d.Name.find('-') == std::string::npos ? d.Name : "_G[" + LuaQuote(d.Name) + "]";
	s += table + " = " + table + " or {}\n";
	s += "local m = " + table + "\n\n";
	char line[200];
	// The heli-drop map centre counts from 32767, not the object records' 32768.
	std::snprintf(line, sizeof line, "m.HelicamCenterX = %.0f\nm.HelicamCenterZ = %.0f\n",
		layout.HeliDropCentre.x + 32767, layout.HeliDropCentre.z + 32767);
	s += line;
	// Without a positive distance the field is not written at all, which leaves any value already
	// in the table alone.
	if (d.FogDistance > 0) {
		std::snprintf(line, sizeof line, "m.FogDistance = %.0f\n", d.FogDistance);
		s += line;
	}
	if (d.HasSun) {
		std::snprintf(line, sizeof line, "m.SunTheta = %.6g\nm.SunPhi = %.6g\n", d.SunTheta, d.SunPhi);
		s += line;
	}

	// The set merges languages that occur only in names or only in descriptions, and its sorted
	// order keeps the output the same from one build to the next.
	std::set<std::string> languages;
	for (const Run& run : d.Runs) {
		for (const auto& [language, text] : run.Name) languages.insert(language);
		for (const auto& [language, text] : run.Description) languages.insert(language);
	}
	s += "\n-- Run texts by language; runs count from 1 in the order of their run numbers.\n";
	s += "m.text = m.text or {}\n";
	for (const std::string& language : languages) {
		s += "m.text." + language + " = m.text." + language + " or {}\n";
		s += "m.text." + language + ".run = {\n";
		for (size_t i = 0; i < d.Runs.size(); i++) {
			const Run& run = d.Runs[i];
			const auto name = run.Name.find(language);
			const auto desc = run.Description.find(language);
			// Skipping a run leaves a gap and does not renumber the rest: with texts for runs 1
			// and 3 the keys are [1] and [3].
			if (name == run.Name.end() && desc == run.Description.end()) continue;
			s += "\t[" + std::to_string(i + 1) + "] = {";
			if (name != run.Name.end()) s += "name = " + LuaQuote(name->second);
			if (name != run.Name.end() && desc != run.Description.end()) s += ", ";
			if (desc != run.Description.end()) s += "desc = " + LuaQuote(desc->second);
			s += "},\n";
		}
		s += "}\n";
	}
	if (!d.PreloadExtra.empty()) s += "\n-- From the description.\n" + d.PreloadExtra + "\n";
	return s;
}

std::string PostloadScript(const Description& d)
{
	std::string s = "-- Written by velmora-mountain from " + d.File + "; edit the description, not this file.\n";
	s += "-- Run after the mountain \"" + d.Name + "\" is loaded.\n";
	if (!d.PostloadExtra.empty()) s += "\n" + d.PostloadExtra + "\n";
	return s;
}

} // namespace Mountain
