/*
 * Reads and writes level-of-detail files and draws the level that suits an object's depth. The
 * loader decodes a file into distances and model names, then loads each named model, which may be
 * another such file and so re-enter the loader. LoadingChain is shared by these nested calls and
 * stops loops and overly deep nesting. The finished StaticLOD owns its level models.
 */
#include "objects/staticlod.h"

#include "core/binaryreader.h"
#include "core/error.h"
#include "core/utility.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "math/view.h"

namespace {

// The smallest level: a distance and an empty line.
constexpr size_t MIN_LEVEL_BYTES = 5;

// The level-of-detail files being loaded, outermost first: a level may be another
// level-of-detail file, but not one of these (loading would never end), and the chain
// is only so deep.
std::vector<std::string> LoadingChain;

// Keeps a file name on LoadingChain for as long as the object lives, so it must be a local of the
// loading call. Copying is barred because a second destructor would pop another file's entry.
class ChainLink {
public:
	explicit ChainLink(const char* fileName)
	{
		const std::string name = fileName;
		std::string chain;
		for (const std::string& outer : LoadingChain) chain += outer + " > ";
		chain += name;
		// Both checks come before the push: a constructor that throws gets no destructor call, so
		// the chain must still be unchanged. If a.lod names b.lod and that names a.lod, the
		// message shows "a.lod > b.lod > a.lod".
		if (std::find(LoadingChain.begin(), LoadingChain.end(), name) != LoadingChain.end()) {
			throw Error::Format("StaticLOD: '%.80s' is a level of itself (%.160s)", fileName, chain.c_str());
		}
		if (LoadingChain.size() >= LOD::MAX_NESTING) {
			throw Error::Format("StaticLOD: level-of-detail files nest more than %zu deep (%.200s)", LOD::MAX_NESTING,
				chain.c_str());
		}
		LoadingChain.push_back(name);
	}
	~ChainLink() { LoadingChain.pop_back(); }
	ChainLink(const ChainLink&) = delete;
	ChainLink& operator=(const ChainLink&) = delete;
};

// NaN would never choose its level (every comparison fails) and a negative or
// infinite one is no depth in view.
bool IsDistance(float distance)
{
	return std::isfinite(distance) && distance >= 0;
}

} // namespace

namespace LOD {

std::vector<uint8_t> Encode(const LODFile& file)
{
	if (file.Levels.size() > MAX_LEVELS) throw Error::Format("LOD: %zu levels, more than %u", file.Levels.size(), MAX_LEVELS);
	BinaryWriter out;
	out.I32(SIGNATURE);
	out.I32(VERSION);
	out.I32(static_cast<int32_t>(file.Levels.size()));
	for (const LODFile::Level& level : file.Levels) {
		Model::CheckPlainName(level.ModelName.c_str(), "LOD level model name");
		if (!IsDistance(level.Distance)) throw Error::Format("LOD: level distance %g is not a distance", level.Distance);
		out.Float(level.Distance);
		Model::WriteTextLine(out, level.ModelName, NAME_LINE_MAX, "LOD level model name");
	}
	return out.Data();
}

void WriteFile(const std::string& path, const LODFile& file)
{
	// Encoding finishes before the file is touched, so a refused level leaves an existing file as
	// it was.
	WriteFileAtomically(path, Encode(file));
}

LODFile Decode(BinaryReader& reader)
{
	if (reader.I32() != SIGNATURE) throw Error("StaticLOD: Unknown file type; looking for LOD");
	if (reader.I32() != VERSION) throw Error("StaticLOD: incompatible file version");
	LODFile file;
	// The count is passed through reader.Count, with its upper limit and the least size of a
	// level, before the levels are allocated.
	file.Levels.resize(reader.Count(reader.I32(), MAX_LEVELS, MIN_LEVEL_BYTES, "level count"));
	for (LODFile::Level& level : file.Levels) {
		level.Distance = reader.Float();
		if (!IsDistance(level.Distance)) reader.Fail("level distance is not a finite number of 0 or more");
		level.ModelName = Model::ReadTextLine(reader, NAME_LINE_MAX, "level model name");
		// The cast to unsigned char is required, as tolower is undefined for negative values.
		// Lower case also lets nested names match on the chain, which compares them exactly.
		for (char& c : level.ModelName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
	}
	return file;
}

} // namespace LOD

StaticLOD::~StaticLOD()
{
	for (Level& level : Levels) delete level.Model;
}

void StaticLOD::AddLevel(float distance, GModel* model)
{
	// Takes ownership at once, so the model is freed if push_back throws; after that Levels owns
	// it. A null model is kept as a level that draws nothing.
	std::unique_ptr<GModel> owned(model);
	Levels.push_back({distance, model});
	owned.release();
	if (model) Radius = std::max(Radius, model->Radius);
}

int StaticLOD::ChooseLevel(float depth) const
{
	const int count = GetLevelCount();
	// Searches from the last level back. With distances 0, 100 and 300, depth 150 gives level 1,
	// and so does exactly 300, as the comparison is strict. If none is below the depth, the last
	// level is used; with no levels the result is -1, which Render checks for.
	for (int i = count - 1; i >= 0; i--) {
		if (Levels[i].Distance < depth) return i;
	}
	return count - 1;
}

void StaticLOD::Render(ViewState& state, int clipFlags)
{
	// The object's Render has already moved the view matrix to the object, so the origin's z is
	// its depth in view.
	const int level = ChooseLevel(state.ViewMatrix.Origin.z);
	if (level >= 0 && Levels[level].Model) Levels[level].Model->Render(state, clipFlags);
}

void InitStaticLOD::Init()
{
	Model::AddGModelLoader("lod", &LODLoader);
}

GModel* InitStaticLOD::LODLoader(const char* fileName)
{
	// Declared first so that it outlasts the loading of the levels below, where nested files are
	// checked against it.
	const ChainLink link(fileName);
	FILE* f = Utility::FileOpen(fileName, "rb");
	if (!f) throw Error::Format("Can't open file '%s' for input.", fileName);
	std::unique_ptr<FILE, int (*)(FILE*)> closer(f, &std::fclose);
	BinaryReader reader = BinaryReader::FromStream(f, fileName, LOD::MAX_FILE_BYTES);
	// Closed before the levels load, so nested files do not each hold one open. Decoding therefore
	// depends on the reader holding the bytes itself.
	closer.reset();
	const LODFile file = LOD::Decode(reader);
	auto model = std::make_unique<StaticLOD>();
	// If a level fails to load, the unique_ptr destroys the model along with the levels already
	// added.
	for (const LODFile::Level& level : file.Levels) model->AddLevel(level.Distance, Model::LoadGModel(level.ModelName.c_str()));
	return model.release();
}
