#pragma once

namespace Render {
class Texture;
}

// The developer displays that lower floors prepare and the overlay shows: the surface
// cache's usage picture ("ShowCacheUsage") and the terrain heap's damage report.
namespace DiagDisplays {

// Hands both to the overlay; Disconnect gives them back to their defaults (nothing
// shown, and damaged heap blocks told once each on the console).
void Connect();
void Disconnect();

// The usage picture, 64 x 128 at (0, 352): the lower left corner of the overlay screen.
void ShowCacheUsage(Render::Texture* texture);
// One damaged heap block ("block: first second" guard words), right-aligned at
// (630, 200) in the fixed-width font, white; the next damaged block of the same check
// goes one line lower.
void ShowHeapDamage(const char* text);

} // namespace DiagDisplays
