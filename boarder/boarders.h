#pragma once

class BinaryReader;
class Snowboarder;
struct ViewState;

// The riders of the local players: at most one each, created while a mountain's
// objects load and owned by the object registry like every dynamic object.
namespace Boarder {

// The current local player's rider with its controller and checkpoint buffers, its
// figure and solid from the mountain's model lists; added as a dynamic object of that
// player and kept as the player's instance.
Snowboarder* CreateRider(int visualIndex, int solidIndex);
// Null when the player has none (or the index is not a local player's).
Snowboarder* GetInstance(int player);
// A rider was created for the player on this mountain (also in the configurations
// that create none); set back when that rider is destroyed.
bool IsUserCreated(int player);
void SetUserCreated(int player, bool created);
// Forgets every player's rider (the mountain is being cleared).
void Clear();

// Draws every local player's rider's shadow on the terrain, in player order, until
// the first player without a rider with a figure.
void RenderShadow(const ViewState& view);
// Frees the shadow images and textures (before the GL context closes).
void CloseShadows();

} // namespace Boarder

struct InitBoarder {
	// Registers the test rider's loader (object type 6).
	static void Init();
	// Object type 6: a rider for player 0 at the location record's place, not
	// registered with the game.
	static void LoadTestBoarder(BinaryReader& reader);
	static constexpr int TEST_BOARDER_TYPE_ID = 6;
};
