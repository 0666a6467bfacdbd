#pragma once

#include "objects/model.h"

#include <string>

struct StartLocationRecord;

// Where a run starts: the game asks it for the run's texts and par time and puts the
// rider at the start through it.
class RunStarter : public virtual MOriented {
public:
	virtual void ResetUser(MObject* user) = 0;
	virtual const char* GetRunName() = 0;
	virtual const char* GetRunInfoText() = 0; // may be null
	virtual int GetRunParTicks() = 0;
	// Once the mountain is loaded, with the run's position in the game's run list.
	virtual void PostLoad(int position) = 0;
};

// The start location of object type 2. Static: it only answers the game.
class StartLocation : public RunStarter {
public:
	static constexpr float PUSH_FORWARD = 2.0f; // m/s along the heading at the start
	static constexpr float PUSH_UP = 1.0f;      // m/s upward

	explicit StartLocation(const StartLocationRecord& record);

	void Update(const UpdateState&) override {}
	// The rider at the location, facing down the heading, pushed forward and up.
	// Nothing happens without a rider.
	void ResetUser(MObject* user) override;
	const char* GetRunName() override { return Name.c_str(); }
	const char* GetRunInfoText() override { return Description.c_str(); }
	int GetRunParTicks() override { return ParSeconds * 1000; }
	// The texts "text.<Language>.run.<position + 1>.name" and ".desc" of the
	// configuration replace the file's where they exist.
	void PostLoad(int position) override;

	int RunIndex = -1; // the file's run number minus 1; -1 for none
	std::string Name;
	std::string Description;
	int ParSeconds = 0;
};

struct InitStartLocation {
	// Registers the start location loader for object type 2 (game-loop init).
	static void Init();
	// Reads the record, places the start location as a static object, registers its
	// run (when it has one) and hands it to the rider factory.
	static void StartLocationLoader(BinaryReader& reader);

	// The rider module creates and places its riders here for each start location
	// read (only the first creates them). Null: no riders.
	using RiderFactory = void (*)(StartLocation& start, const StartLocationRecord& record);
	static void SetRiderFactory(RiderFactory factory);
};
