#pragma once

// A movie: named actors in file order, the application IDs of its include files and
// one master script. Built completely by read and unchanged afterwards except for
// actor texts and the play mode.

#include "zododiv/gg_actor.h"
#include "zododiv/gg_resource.h"
#include "zododiv/gg_script.h"
#include "zododiv/zododiv.h"

#include <memory>
#include <string>
#include <vector>

class GG_File;
class ZodoDIV_impl;

class GG_Movie_impl : public GG_Movie {
public:
	// The movie keeps the ZodoDIV alive while it lives: its actors use that object's
	// fonts and textures.
	GG_Movie_impl(ZodoDIV_impl* gui, GG_SoundFunction soundFunction, void* userData);
	~GG_Movie_impl() override;
	GG_Movie_impl(const GG_Movie_impl&) = delete;
	GG_Movie_impl& operator=(const GG_Movie_impl&) = delete;

	int addRef() override { return ++RefCount; }
	int unRef() override;
	int getDuration() override { return Duration; }
	int getPlayMode() override { return PlayMode; }
	int setPlayMode(int mode) override;
	int setActorText(int applicationID, const char* text) override;

	// A whole ".ggm" file: 0 or a negative code, problems logged.
	int read(GG_File* file, GG_ResourceList* resources);
	// One top-level line: 1 to go on, 0 for an unknown keyword, or a negative code.
	int parseLine(char* line, GG_File* file, GG_ResourceList* resources);
	// The "#define NAME value" lines of an include file under the current path.
	int readIncludeFile(const char* name, GG_AppIDList* ids);
	// The movie as the reader reads it back, or -1 (nothing written) for an actor the
	// format cannot hold.
	int write(GG_File* file) const;
	int compose(std::string* out) const;

	int doFrame(const GG_ActorState& state, int t, int dt);
	void stop();
	bool detectHit(const GG_Matrix3f& matrix, float x, float y, int t, int id) const;
	bool findHit(const GG_Matrix3f& matrix, float x, float y, int t, int* id) const;
	void logStats() const;

	// The first actor with the application ID, looking into nested movies; null for 0.
	GG_Actor* findActor(int applicationID) const;
	const std::vector<std::unique_ptr<GG_Actor>>& getActors() const { return Actors; }
	GG_Actor* getActor(const char* name) const;
	const GG_Script* getScript() const { return Script.get(); }
	const GG_AppIDList& getAppIDs() const { return AppIDs; }
	ZodoDIV_impl* getGui() const { return Gui; }

private:
	int readActor(const char* keyword, char* rest, const char* line, GG_File* file, GG_ResourceList* resources);
	int readScript(GG_File* file);
	std::unique_ptr<GG_Actor> makeActor(const char* keyword, GG_ResourceList* resources) const;

	ZodoDIV_impl* Gui;
	GG_SoundFunction SoundFunction;
	void* UserData;
	int RefCount = 0;
	int PlayMode = 0;
	std::unique_ptr<GG_Script> Script;
	std::vector<std::unique_ptr<GG_Actor>> Actors;
	std::vector<GG_Actor*> ActorView;  // the same actors, for the script reader
	GG_AppIDList AppIDs;
	int Duration = 0;
};
