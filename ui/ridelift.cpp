#include "ui/ridelift.h"

#include "boarder/boarders.h"
#include "boarder/snowboarder.h"
#include "core/multiplayer.h"
#include "objects/lift.h"
#include "render/text.h"
#include "ui/ui.h"

namespace {

constexpr int NAME_X = 620;
constexpr int NAME_Y = 50;

// Per local player: the lift that player boarded last.
int BoardedLift[MultiPlayer::MAX_LOCAL_PLAYERS] = {-1, -1, -1, -1};

bool ValidPlayer(int player)
{
	return player >= 0 && player < MultiPlayer::MAX_LOCAL_PLAYERS;
}

MDynamic* UserOf(int player)
{
	return Boarder::GetInstance(player);
}

bool IsPlaying(int player)
{
	return UI::GetMode(player) == UI::PLAYING;
}

void Board(int player, int liftIndex, int ticks)
{
	if (!ValidPlayer(player)) return;
	BoardedLift[player] = liftIndex;
	UI::SetMode(UI::RIDELIFT, ticks, player);
}

// Back to riding for this player alone (another may still be on a chair or in a
// menu); the rider already stands at the top. The chair stops here too: the screen is
// not closed while another player still rides.
void EndRide(int player, int ticks)
{
	if (!ValidPlayer(player) || UI::GetMode(player) != UI::RIDELIFT) return;
	if (LiftRider* chair = Lift::GetRider(player)) chair->Active = false;
	if (Snowboarder* rider = Boarder::GetInstance(player)) rider->SetActive(true);
	UI::SetMode(UI::PLAYING, ticks, player);
}

class RideLiftUI : public UI::ModeHandler {
public:
	void Open(int) override
	{
		const int p = MultiPlayer::CurrentPlayerIndex();
		if (!ValidPlayer(p)) return;
		if (Snowboarder* rider = Boarder::GetInstance(p)) rider->SetActive(false);
		LiftIndex[p] = BoardedLift[p];
		// The view rides along with the chair (RideLift::GetRideView).
		if (LiftRider* chair = Lift::GetRider(p)) chair->Begin(LiftIndex[p]);
	}

	void Close() override
	{
		if (LiftRider* chair = Lift::GetRider(MultiPlayer::CurrentPlayerIndex())) chair->Active = false;
	}

	// A chair for every player slot, in that player's dynamic list; the registry owns
	// them and destroys them with the mountain.
	void MountainInit() override
	{
		for (int p = 0; p < MultiPlayer::MAX_LOCAL_PLAYERS; p++) {
			const MultiPlayer::ActingFor acting(p);
			Model::AddDynamicObject(new LiftRider(p));
		}
	}

	void Update(const UpdateState&) override {}

	void Render(const ViewState&) override
	{
		const int p = MultiPlayer::CurrentPlayerIndex();
		if (!ValidPlayer(p)) return;
		const Lift::Entry* lift = Lift::Get(LiftIndex[p]);
		if (!lift || !lift->Base) return;
		Text::DrawString(NAME_X, NAME_Y, Text::FONT_MENUS, Text::ALIGN_RIGHT, lift->Base->Name.c_str(), UI::WHITE);
	}

	void Action(int, UI::ActionCode code, int ticks) override
	{
		if (code == UI::ACTION_CANCEL) EndRide(MultiPlayer::CurrentPlayerIndex(), ticks);
	}

	int LiftIndex[MultiPlayer::MAX_LOCAL_PLAYERS] = {-1, -1, -1, -1};
};

RideLiftUI Screen;

} // namespace

void InitRideLift::Init()
{
	UI::RegisterModeHandler(UI::RIDELIFT, &Screen);
	Lift::Hooks hooks;
	hooks.GetUser = &UserOf;
	hooks.IsPlaying = &IsPlaying;
	hooks.Board = &Board;
	hooks.Arrive = &EndRide;
	Lift::SetHooks(hooks);
	for (int& lift : BoardedLift) lift = -1;
}

namespace RideLift {

const MOriented* GetRideView(int player)
{
	if (!ValidPlayer(player) || UI::GetMode(player) != UI::RIDELIFT) return nullptr;
	const LiftRider* chair = Lift::GetRider(player);
	return chair && chair->Active ? chair : nullptr;
}

int GetBoardedLift(int player)
{
	return ValidPlayer(player) ? BoardedLift[player] : -1;
}

} // namespace RideLift
