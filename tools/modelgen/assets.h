#pragma once

#include "image/bitmap.h"
#include "objects/mesh.h"
#include "objects/staticlod.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Everything velmora-modelgen makes, held in memory by file name (relative to the
// data directory) until it is written or looked at.
namespace ModelGen {

struct Image {
	std::shared_ptr<const bitmap32> Pixels;
	bool Alpha = false;     // written with a fourth channel
	float PrintedSize = 0;  // the width the resolution resource gives (world metres for stamps); 0: none
};

struct Assets {
	std::map<std::string, VMMFile> Meshes;
	std::map<std::string, LODFile> LODs;
	std::map<std::string, Image> Images; // mesh textures and stamps

	// Every file name, sorted.
	std::vector<std::string> Names() const;
	bool Has(const std::string& name) const;
	// The file's bytes; throws Error for an unknown name.
	std::vector<uint8_t> Encode(const std::string& name) const;
};

void AddFigure(Assets& out);
void AddBuildings(Assets& out);
void AddLift(Assets& out);
void AddMarkers(Assets& out);
void AddTrees(Assets& out);

// Everything, always the same.
Assets MakeAll();

} // namespace ModelGen
