/*
 * Routes bonuses and text lookups through one file-wide table of function pointers, each tested
 * before its call, so a table may leave either one null; the console line keeps at most 60
 * characters of an award's text.
 */
#include "boarder/bonusport.h"

#include "core/console.h"

namespace BonusPort {
namespace {

Calls Installed;

} // namespace

void Install(const Calls& calls)
{
	Installed = calls;
}

void Uninstall()
{
	Installed = Calls();
}

void Give(const TrickAwards::Award& award)
{
	if (Installed.AddBonusMessage) {
		Installed.AddBonusMessage(award.Text.c_str(), award.Points, award.Sound, Sound::Controls{1, false});
	} else {
		Console::Printf("bonus: %.60s", award.Text.c_str());
	}
}

void Give(const TrickAwards::Awards& awards)
{
	for (int i = 0; i < awards.Count; i++) Give(awards.Items[i]);
}

std::string Localise(const char* id, const char* fallback)
{
	return Installed.Localise ? Installed.Localise(id, fallback) : std::string(fallback);
}

} // namespace BonusPort
