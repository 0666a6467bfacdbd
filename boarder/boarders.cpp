/*
 * Builds riders with their controller attached and keeps one slot per local player for the rider
 * in play. A unique_ptr holds a new rider until Model::AddDynamicObject() takes it over; the slot
 * then has a plain pointer that owns nothing. The rider's destructor empties that slot, so
 * GetInstance() does not hand out a destroyed rider.
 */
#include "boarder/boarders.h"

#include "core/multiplayer.h"
#include "boarder/snowboarder.h"

#include <memory>

namespace Boarder {
namespace {

Snowboarder* Instances[MultiPlayer::MAX_LOCAL_PLAYERS] = {};
bool UserCreated[MultiPlayer::MAX_LOCAL_PLAYERS] = {};

bool IsPlayer(int player)
{
	return player >= 0 && player < MultiPlayer::MAX_LOCAL_PLAYERS;
}

int CurrentPlayer()
{
	const int p = MultiPlayer::CurrentPlayerIndex();
	// An index out of range becomes player 0, so the result can index both arrays unchecked.
	return IsPlayer(p) ? p : 0;
}

// A rider of the current player that forgets itself when it is destroyed.
class PlayerRider : public Snowboarder {
public:
	explicit PlayerRider(int player) : Player(player) {}
	~PlayerRider() override
	{
		// A newer rider may have taken the slot by now and must stay in it; the flag below is
		// cleared either way.
		if (Instances[Player] == this) Instances[Player] = nullptr;
		UserCreated[Player] = false;
	}

private:
	int Player;
};

std::unique_ptr<Snowboarder> NewRider(int player)
{
	auto rider = std::make_unique<PlayerRider>(player);
	rider->SetController(NewController());
	return rider;
}

} // namespace

Snowboarder* CreateRider(int visualIndex, int solidIndex)
{
	const int player = CurrentPlayer();
	std::unique_ptr<Snowboarder> rider = NewRider(player);
	rider->Visual = Model::GetGModel(visualIndex);
	rider->Solid = Model::GetSModel(solidIndex);
	// Taken before release() leaves the unique_ptr empty.
	Snowboarder* placed = rider.get();
	Model::AddDynamicObject(rider.release());
	Instances[player] = placed;
	return placed;
}

Snowboarder* GetInstance(int player)
{
	return IsPlayer(player) ? Instances[player] : nullptr;
}

bool IsUserCreated(int player)
{
	return IsPlayer(player) && UserCreated[player];
}

void SetUserCreated(int player, bool created)
{
	if (IsPlayer(player)) UserCreated[player] = created;
}

void Clear()
{
	// Only the pointers are dropped here; no rider is deleted.
	for (Snowboarder*& rider : Instances) rider = nullptr;
	// A mountain loaded with "Camera" set created no rider; the next one may.
	for (bool& created : UserCreated) created = false;
}

} // namespace Boarder

void InitBoarder::Init()
{
	Model::AddObjectLoader(TEST_BOARDER_TYPE_ID, &LoadTestBoarder);
}

void InitBoarder::LoadTestBoarder(BinaryReader& reader)
{
	// Player 0 is made current while the rider is built, loaded and added; the caller's index
	// comes back on success and when LoadLocation() throws.
	const int saved = MultiPlayer::CurrentPlayerIndex();
	MultiPlayer::SetCurrentPlayerIndex(0);
	std::unique_ptr<Snowboarder> rider = Boarder::NewRider(0);
	try {
		rider->LoadLocation(reader);
	} catch (...) {
		MultiPlayer::SetCurrentPlayerIndex(saved);
		throw;
	}
	Snowboarder* placed = rider.get();
	Model::AddDynamicObject(rider.release());
	Boarder::Instances[0] = placed;
	MultiPlayer::SetCurrentPlayerIndex(saved);
}
