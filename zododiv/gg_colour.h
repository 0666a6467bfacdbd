#pragma once

// A colour as the movie files write it: alpha first, components 0 ... 1.
struct GG_Colour {
	float alpha, red, green, blue;
};
