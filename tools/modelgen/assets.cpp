/*
 * Lists, looks up and encodes generated assets by file name across three maps, and fills those
 * maps by passing one Assets through each Add function in turn.
 */
#include "tools/modelgen/assets.h"

#include "core/error.h"
#include "image/psdread.h"
#include "tools/texturegen/textures.h"

#include <algorithm>

namespace ModelGen {

std::vector<std::string> Assets::Names() const
{
	std::vector<std::string> names;
	for (const auto& entry : Meshes) names.push_back(entry.first);
	for (const auto& entry : LODs) names.push_back(entry.first);
	for (const auto& entry : Images) names.push_back(entry.first);
	// Each map is sorted only within itself: unsorted, lodge.vmm from Meshes would come before
	// hut.lod from LODs.
	std::sort(names.begin(), names.end());
	return names;
}

bool Assets::Has(const std::string& name) const
{
	return Meshes.count(name) || LODs.count(name) || Images.count(name);
}

std::vector<uint8_t> Assets::Encode(const std::string& name) const
{
	if (const auto mesh = Meshes.find(name); mesh != Meshes.end()) return VMM::Encode(mesh->second);
	if (const auto lod = LODs.find(name); lod != LODs.end()) return LOD::Encode(lod->second);
	if (const auto image = Images.find(name); image != Images.end()) {
		const Image& i = image->second;
		// Pixels must not be null by now.
		std::vector<uint8_t> psd = PSDRead::Encode(*i.Pixels, i.Alpha);
		// Works on the already encoded bytes; a size of 0 leaves them as they are.
		if (i.PrintedSize > 0) psd = Textures::WithResolution(psd, i.Pixels->width, i.PrintedSize);
		return psd;
	}
	// Reached only for names where Has returns false.
	throw Error::Format("velmora-modelgen makes no file named %s", name.c_str());
}

Assets MakeAll()
{
	Assets all;
	AddFigure(all);
	AddBuildings(all);
	AddLift(all);
	AddMarkers(all);
	AddTrees(all);
	return all;
}

} // namespace ModelGen
