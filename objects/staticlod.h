#pragma once

#include "objects/model.h"

#include <cstdint>
#include <string>
#include <vector>

// The "lod" file in memory: levels of increasing distance, each naming a model file.
struct LODFile {
	struct Level {
		float Distance = 0;
		std::string ModelName;
	};
	std::vector<Level> Levels;
};

namespace LOD {

constexpr int32_t SIGNATURE = 4476748; // "LOD" and a zero byte
constexpr int32_t VERSION = 1;
constexpr size_t NAME_LINE_MAX = 254;
constexpr uint32_t MAX_LEVELS = 64;
// Level-of-detail files in one chain of levels, the outermost included.
constexpr size_t MAX_NESTING = 8;
// The header and MAX_LEVELS levels of a distance and the longest name with its line end.
constexpr uint64_t MAX_FILE_BYTES = 12 + MAX_LEVELS * (4 + NAME_LINE_MAX + 1);

std::vector<uint8_t> Encode(const LODFile& file);
void WriteFile(const std::string& path, const LODFile& file);
// Checks the header, counts, distances (finite, 0 or more) and lines; names are
// lower-cased. A level may name any model kind, another level-of-detail file too: the
// loader refuses a file among its own levels and chains deeper than MAX_NESTING.
LODFile Decode(BinaryReader& reader);

} // namespace LOD

// Draws one of several models, chosen by the depth of the model origin in view.
class StaticLOD : public GModel {
public:
	struct Level {
		float Distance = 0;
		GModel* Model = nullptr; // owned
	};

	StaticLOD() = default;
	~StaticLOD() override;

	// Takes ownership of model (which may be null); Radius grows to enclose it.
	void AddLevel(float distance, GModel* model);
	int GetLevelCount() const { return static_cast<int>(Levels.size()); }
	const Level& GetLevel(int i) const { return Levels[i]; }
	// The last level whose distance is below depth, else the last level; -1 for none.
	int ChooseLevel(float depth) const;

	void Render(ViewState& state, int clipFlags) override;

private:
	std::vector<Level> Levels;
};

struct InitStaticLOD {
	static void Init();
	static GModel* LODLoader(const char* fileName);
};
