/*
 * Loads start locations and answers the game's questions about their runs. The loader builds the
 * object from its record, gives it to the model, registers its run and lets the rider factory
 * place riders at it. PostLoad later swaps in configured texts for the current language, and
 * ResetUser puts a rider back at the start.
 */
#include "game/startlocation.h"

#include "boarder/startlocation_record.h"
#include "core/binaryreader.h"
#include "core/config.h"
#include "game/game.h"

#include <cstdio>
#include <memory>

namespace {

constexpr size_t TEXT_KEY_SIZE = 1000;

InitStartLocation::RiderFactory Riders = nullptr;

// The configuration value "text.<language>.run.<number>.<field>", copied.
bool RunText(const std::string& language, int number, const char* field, std::string* out)
{
	char key[TEXT_KEY_SIZE];
	std::snprintf(key, sizeof key, "text.%s.run.%d.%s", language.c_str(), number, field);
	const char* text = Config::Get(key);
	// A missing text leaves the output as it was, so name and description are replaced
	// independently.
	if (!text) return false;
	*out = text;
	return true;
}

} // namespace

StartLocation::StartLocation(const StartLocationRecord& record)
	: RunIndex(record.RunIndex()), Name(record.Name), Description(record.Description), ParSeconds(record.ParSeconds)
{
	SetLocation(record.Location.WorldLocation());
	record.Heading.Apply(&Orientation);
}

void StartLocation::ResetUser(MObject* user)
{
	if (!user) return;
	const vec3 heading = Orientation.X;
	// The last argument combines both pushes: a heading of (1, 0, 0) gives (2, 1, 0).
	user->Reset(GetLocation(), heading, heading * PUSH_FORWARD + YAxis * PUSH_UP);
}

void StartLocation::PostLoad(int position)
{
	const char* language = Config::Get("Language");
	if (!language) return;
	const std::string languageCopy = language; // Get's text lasts only until the next lookup
	RunText(languageCopy, position + 1, "name", &Name);
	RunText(languageCopy, position + 1, "desc", &Description);
}

void InitStartLocation::Init()
{
	Model::AddObjectLoader(StartLocationRecord::TYPE_ID, &StartLocationLoader);
}

void InitStartLocation::SetRiderFactory(RiderFactory factory)
{
	Riders = factory;
}

void InitStartLocation::StartLocationLoader(BinaryReader& reader)
{
	StartLocationRecord record;
	record.Read(reader);
	auto start = std::make_unique<StartLocation>(record);
	// Kept because release() empties the smart pointer when the model takes the object, while the
	// steps below still need it.
	StartLocation* placed = start.get();
	Model::AddStaticObject(start.release());
	if (placed->RunIndex >= 0) Game::RegisterRunStarter(placed, placed->RunIndex);
	if (Riders) Riders(*placed, record);
}
