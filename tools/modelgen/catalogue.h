#pragma once

// The models velmora-modelgen makes for placing on a mountain, with the solid each
// wants in the mountain's solid section. Header only, so a mountain builder can take
// the names and solids from here. Solids are centred on the model origin (the game's
// boxes and cylinders are), so their height is twice what stands above the ground.

#include <cstring>

namespace Catalogue {

enum class Solid {
	NONE,     // nothing to collide with at the origin
	BOX,      // size: full x, y and z
	CYLINDER, // size: radius, height
};

struct Entry {
	const char* file;    // the name a mountain's model list gives
	Solid solid;
	float size[3];
	const char* texture; // the texture of its meshes (a stamp is its own picture)
	// Level-of-detail models only: the near and far meshes and where the far one
	// takes over, in metres in front of the viewer.
	const char* nearMesh = nullptr;
	const char* farMesh = nullptr;
	float farDistance = 0;
};

inline constexpr Entry ENTRIES[] = {
	// The lodge: 14 x 9 m of walls, ridge 7.6 m up, chimney to 8.6 m, front (door)
	// towards +z.
	{"lodge.lod", Solid::BOX, {14.3f, 17.2f, 9.3f}, "lodge-skin.psd", "lodge.vmm", "lodge-far.vmm", 120.0f},
	// A red plank hut, 5 x 4 m, ridge 4.2 m up, chimney to 4.7 m, door towards +z.
	{"hut.lod", Solid::BOX, {5.3f, 9.4f, 4.3f}, "hut-skin.psd", "hut.vmm", "hut-far.vmm", 80.0f},
	// Lift stations and towers: x up the lift line, the cable at (0, 7, 7). The rider
	// arrives at the top station's origin and leaves along its x axis, and boards
	// within 15 m of the base station's origin: neither has a solid there.
	{"liftbase.vmm", Solid::NONE, {}, "lift-skin.psd"},
	{"lifttop.vmm", Solid::NONE, {}, "lift-skin.psd"},
	{"lifttower.vmm", Solid::CYLINDER, {0.62f, 16.0f, 0}, "lift-skin.psd"},
	// A chair hanging from its grip at the origin, facing +x; for placing along the
	// cable.
	{"liftchair.vmm", Solid::NONE, {}, "lift-skin.psd"},
	// Run start and finish arches spanning z (riders pass along x): posts at
	// z = +-3.5 for the start, +-8 for the finish, so the origin stays open.
	{"startgate.vmm", Solid::NONE, {}, "markers-skin.psd"},
	{"finishbanner.vmm", Solid::NONE, {}, "markers-skin.psd"},
	// Tree stamps: the solid is the trunk and the inner crown.
	{"pine-small.psd", Solid::CYLINDER, {0.3f, 9.6f, 0}, "pine-small.psd"},
	{"pine.psd", Solid::CYLINDER, {0.4f, 15.2f, 0}, "pine.psd"},
	{"fir.psd", Solid::CYLINDER, {0.55f, 22.4f, 0}, "fir.psd"},
	{"pine-snowy-small.psd", Solid::CYLINDER, {0.3f, 10.4f, 0}, "pine-snowy-small.psd"},
	{"fir-snowy.psd", Solid::CYLINDER, {0.45f, 17.6f, 0}, "fir-snowy.psd"},
};

inline const Entry* Find(const char* file)
{
	for (const Entry& e : ENTRIES) {
		if (std::strcmp(e.file, file) == 0) return &e;
	}
	return nullptr;
}

} // namespace Catalogue
