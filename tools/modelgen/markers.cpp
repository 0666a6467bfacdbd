// Run start and finish arches: two striped posts and a banner across the run, the
// banner reading the right way round from both sides. Riders pass along x through
// the origin, which stays open.

#include "tools/modelgen/assets.h"

#include "tools/modelgen/catalogue.h"
#include "tools/modelgen/lettering.h"
#include "tools/modelgen/meshbuilder.h"
#include "tools/modelgen/shading.h"

#include <cmath>
#include <iterator>
#include <vector>

namespace ModelGen {
namespace {

using Shading::Band;
using Shading::Grain;

struct Arch {
	const char* file;
	const char* text;
	float halfSpan;   // posts at z = +-halfSpan
	float height;     // top of the banner
	float bannerDepth; // banner height
	Colour banner;
	bool chequered;   // a chequered border above and below the text
};

const Arch ARCHES[] = {
	{"startgate.vmm", "START", 3.5f, 3.6f, 1.0f, Rgb(30, 120, 60), false},
	{"finishbanner.vmm", "FINISH", 8.0f, 5.2f, 1.6f, Rgb(200, 30, 40), true},
};

RegionPainter BannerPainter(const Arch& arch)
{
	return [&arch](double s, double t) {
		const double width = 2 * arch.halfSpan, x = s * width, y = (1 - t) * arch.bannerDepth;
		Colour c = Grain(arch.banner, 401, s, t, 16, 0.04);
		double textTop = arch.bannerDepth, textBottom = 0;
		if (arch.chequered) {
			const double square = arch.bannerDepth * 0.1;
			const bool odd = (int(std::floor(x / square)) + int(std::floor(y / square))) & 1;
			const double border = 1 - Band(y, square * 1.0, arch.bannerDepth - square * 1.0, 0.002);
			c = Mix(c, odd ? Rgb(20, 20, 20) : Rgb(245, 245, 245), border);
			textTop -= square;
			textBottom += square;
		}
		const double capHeight = (textTop - textBottom) * 0.72;
		const double textWidth = Lettering::Width(arch.text, capHeight);
		const double tx = x - (width - textWidth) * 0.5, ty = y - (textBottom + (textTop - textBottom - capHeight) * 0.5);
		return Mix(c, Rgb(252, 252, 252), Lettering::Coverage(arch.text, tx, ty, capHeight, capHeight * 0.17));
	};
}

} // namespace

void AddMarkers(Assets& out)
{
	Atlas atlas("markers-skin.psd", 256, 256);
	struct Skin {
		Region bannerFront, bannerBack, post;
		BoxSkin foot;
	};
	std::vector<Skin> skins;
	for (const Arch& arch : ARCHES) {
		Skin s;
		const RegionPainter banner = BannerPainter(arch);
		s.bannerFront = atlas.Add(256, 32, [banner](double u, double v) { return Shading::Lit(banner(u, v), XAxis); });
		s.bannerBack = atlas.Add(256, 32, [banner](double u, double v) { return Shading::Lit(banner(u, v), -XAxis); });
		s.post = AddShadedTube(atlas, 16, 64, [](double, double t) {
			return Band(std::fmod(t * 6, 1.0), 0.0, 0.5, 0.01) > 0.5 ? Rgb(240, 240, 240) : Rgb(30, 60, 160);
		});
		s.foot = AddShadedBox(atlas, 16, 16, [](double s, double t) { return Grain(Rgb(60, 62, 66), 411, s, t, 4, 0.1); });
		skins.push_back(s);
	}
	for (size_t i = 0; i < std::size(ARCHES); i++) {
		const Arch& arch = ARCHES[i];
		const Skin& skin = skins[i];
		MeshBuilder mesh(atlas);
		const float z = arch.halfSpan, top = arch.height, bottom = arch.height - arch.bannerDepth;
		for (const float side : {-z, z}) {
			Tube(mesh, skin.post, AlongY({{-0.5f, 0.13f, 0.13f}, {top + 0.25f, 0.11f, 0.11f}, {top + 0.3f, 0.0f, 0.0f}}, 0, 1,
				vec3(0, 0, side)), 10);
			Box(mesh, vec3(-0.35f, -0.5f, side - 0.35f), vec3(0.35f, 0.15f, side + 0.35f), skin.foot.Faces);
		}
		// Seen from +x the banner's left end is at +z; from -x at -z.
		const float thick = 0.02f;
		mesh.RegionQuad(skin.bannerFront, {thick, bottom, z}, {thick, bottom, -z}, {thick, top, -z}, {thick, top, z});
		mesh.RegionQuad(skin.bannerBack, {-thick, bottom, -z}, {-thick, bottom, z}, {-thick, top, z}, {-thick, top, -z});
		VMMFile file;
		file.Blocks.push_back(mesh.Block());
		out.Meshes[arch.file] = file;
	}
	out.Images[atlas.FileName()] = {std::shared_ptr<const bitmap32>(atlas.Paint()), false, 0};
}

} // namespace ModelGen
