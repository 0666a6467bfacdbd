/*
 * Loads finish lines and completes the current run when the user comes near an active one. Init
 * ties the loader to the record's type id; the loader hands each line to the model and registers
 * it as an end trigger, and Update then does the distance test.
 */
#include "game/finish.h"

#include "core/binaryreader.h"
#include "game/finish_record.h"
#include "game/game.h"
#include "objects/mdynamic.h"

#include <memory>

static_assert(FinishLine::TRIGGER_RADIUS == FinishLineRecord::TRIGGER_RADIUS);

void FinishLine::Update(const UpdateState& state)
{
	if (!Active) return;
	MDynamic* user = Game::GetUser();
	if (!user) return;
	const Game::ModuleHooks& hooks = Game::GetModuleHooks();
	if (!hooks.GetUIMode || hooks.GetUIMode() != Game::MODE_PLAYING) return;
	const vec3 offset = user->GetLocation() - GetLocation();
	// Compares squares to save the root: 10 units away is 100. Negated so that a NaN distance
	// returns too.
	if (!(offset.sqrmag() < TRIGGER_RADIUS * TRIGGER_RADIUS)) return;
	// Leaving PLAYING at once keeps the line from firing again in this run.
	if (hooks.SetUIMode) hooks.SetUIMode(Game::MODE_SHOWFINISH, state.Ticks);
	Game::RunCompleted(Game::GetCurrentRun());
}

void InitFinishLine::Init()
{
	Model::AddObjectLoader(FinishLineRecord::TYPE_ID, &FinishLineLoader);
}

void InitFinishLine::FinishLineLoader(BinaryReader& reader)
{
	FinishLineRecord record;
	record.Read(reader);
	auto line = std::make_unique<FinishLine>();
	line->SetLocation(record.Location.WorldLocation());
	line->Visual = Model::GetGModel(record.Location.VisualIndex);
	line->Solid = Model::GetSModel(record.Location.SolidIndex);
	record.Heading.Apply(&line->Orientation);
	// Kept because release() empties line before the trigger is registered.
	FinishLine* placed = line.get();
	Model::AddDynamicObject(line.release());
	Game::RegisterRunEndTrigger(placed, record.RunIndex());
}
