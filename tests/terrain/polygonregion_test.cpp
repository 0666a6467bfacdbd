/*
 * Drives region triggers through a live Lua interpreter: regions are written as section bytes,
 * loaded and crossed by steps, and the results are read back from Lua globals, the console and the
 * region list. Record and CountingGate build the regions, Load and Step feed them to
 * PolygonRegion, and Count and ConsoleHas look at what happened. The list is shared state: a load
 * replaces the regions before it, and TearDown closes it. Later records come first in the list,
 * and several expectations lean on that.
 */
#include "terrain/polygonregion.h"

#include "core/binaryreader.h"
#include "core/error.h"
#include "core/scriptfixture.h"
#include "terrain/polygonregion_section.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using PolygonRegionSection::FILE_ORIGIN;

// A region in world metres, written as the file holds it.
PolygonRegionSection::Region Record(std::vector<RegionCrossing::Point> world, bool closed, std::string script)
{
	PolygonRegionSection::Region r;
	// The file keeps coordinates shifted by FILE_ORIGIN, so it is added on both axes here and the
	// loader takes it off again: x = -10 is stored as FILE_ORIGIN - 10 and comes back as -10.
	for (const RegionCrossing::Point& p : world) r.Vertices.push_back({p.X + FILE_ORIGIN, p.Z + FILE_ORIGIN});
	r.Closed = closed;
	r.Script = std::move(script);
	return r;
}

BinaryReader Section(const std::vector<PolygonRegionSection::Region>& regions)
{
	BinaryWriter w;
	PolygonRegionSection::WriteSection(w, regions);
	return BinaryReader(w.Data(), "regions");
}

// A gate across x = 0 whose trigger counts its calls in `name` and keeps its argument.
PolygonRegionSection::Region CountingGate(float z, const std::string& name)
{
	// The edge runs 5 m to either side of z. The names are Lua globals, so gates given the same
	// name share a counter, and order collects the sequence of calls over all counting gates.
	return Record({{0, z - 5}, {0, z + 5}}, false,
		"return function(rider) " + name + " = (" + name + " or 0) + 1 last_rider = rider order = (order or '') .. '" +
			name + "' end");
}

class PolygonRegionTest : public ScriptTest {
protected:
	void TearDown() override
	{
		// Regions are closed before the base class takes down the fixture, because loaded regions
		// hold on to Lua functions.
		PolygonRegion::Close();
		ScriptTest::TearDown();
	}

	void Load(const std::vector<PolygonRegionSection::Region>& regions)
	{
		BinaryReader reader = Section(regions);
		PolygonRegion::Load(reader);
	}

	void Step(float x0, float z0, float x1, float z1)
	{
		PolygonRegion::CheckAndCallTriggers(&Subject, vec3(x0, 100, z0), vec3(x1, 200, z1));
	}

	static int Count(const char* name)
	{
		const char* value = Config::Get(name);
		return value ? std::stoi(value) : 0;
	}

	static bool ConsoleHas(const std::string& text, int lines = 6)
	{
		return RecentLines(lines).find(text) != std::string::npos;
	}

	// Only its address matters: it is handed to the triggers and compared with the pointer Lua
	// received.
	int Subject = 0;
};

TEST_F(PolygonRegionTest, TriggersGetTheSubjectOncePerCrossedEdge)
{
	Load({CountingGate(0, "first"), CountingGate(0.5f, "second"),
		Record({{20, 0}, {30, 0}, {30, 10}, {20, 10}}, true, "return function() square = (square or 0) + 1 end")});
	ASSERT_EQ(PolygonRegion::GetRegionCount(), 3);

	Step(-1, 0, 1, 0);
	EXPECT_EQ(Count("first"), 1);
	EXPECT_EQ(Count("second"), 1);
	// Later records first, as the list runs.
	EXPECT_EQ(Config::Get("order"), std::string("secondfirst"));
	lua_State* L = Script::State();
	lua_getglobal(L, "last_rider");
	EXPECT_EQ(lua_touserdata(L, -1), &Subject);
	lua_pop(L, 1);

	Step(1, 0, 1, 2); // along the far side: nothing
	Step(19, 5, 31, 5); // through the square: two edges
	EXPECT_EQ(Count("square"), 2);
	EXPECT_EQ(Count("first"), 1);

	// Ending on the gate fires, the step that starts there does not.
	Step(-1, 1, 0, 1);
	Step(0, 1, 1, 1);
	EXPECT_EQ(Count("first"), 2);
}

TEST_F(PolygonRegionTest, LoadKeepsShapesInWorldMetresAndTheirBoxes)
{
	Load({Record({{-10, 470}, {15, 480}}, false, ""), PolygonRegionSection::Region()});
	ASSERT_EQ(PolygonRegion::GetRegionCount(), 2);
	// Number is the record's place in the file counted from 1, while the list runs the other way:
	// of these two records, the first has Number 1 and sits at index 1.
	const PolygonRegion::Region* empty = PolygonRegion::GetRegion(0);
	const PolygonRegion::Region* gate = PolygonRegion::GetRegion(1);
	ASSERT_TRUE(empty && gate);
	EXPECT_EQ(empty->Number, 2);
	EXPECT_TRUE(empty->Vertices.empty());
	EXPECT_EQ(empty->MaxX, 0);
	EXPECT_EQ(gate->Number, 1);
	EXPECT_EQ(gate->Function, PolygonRegion::NO_FUNCTION);
	EXPECT_FLOAT_EQ(gate->Vertices[0].X, -10);
	EXPECT_FLOAT_EQ(gate->MinX, -10);
	EXPECT_FLOAT_EQ(gate->MaxX, 15);
	EXPECT_FLOAT_EQ(gate->MinZ, 470);
	EXPECT_FLOAT_EQ(gate->MaxZ, 480);
	EXPECT_EQ(PolygonRegion::GetRegion(2), nullptr);
	// The gate's line meets x = 0 at z = 470 + 10 * 10 / 25 = 474, so this step does cross it.
	Step(0, 460, 0, 490); // no trigger, nothing to call
}

TEST_F(PolygonRegionTest, ScriptsThatGiveNoFunctionLeaveAShapeAndSayWhy)
{
	const char* scripts[] = {
		"return 42",
		"x = = 1",
		"error('broken on purpose')",
		"return dofile('/dev/null')",
		"while true do end",
	};
	for (const char* script : scripts) {
		Load({Record({{0, -5}, {0, 5}}, false, script)});
		ASSERT_EQ(PolygonRegion::GetRegionCount(), 1) << script;
		EXPECT_EQ(PolygonRegion::GetRegion(0)->Function, PolygonRegion::NO_FUNCTION) << script;
		EXPECT_TRUE(ConsoleHas("lua script did not return a function")) << script;
	}
	Load({Record({{0, -5}, {0, 5}}, false, "x = = 1")});
	EXPECT_TRUE(ConsoleHas("region 1:1:")) << RecentLines(4);
	Load({Record({{0, -5}, {0, 5}}, false, "error('broken on purpose')")});
	EXPECT_TRUE(ConsoleHas("broken on purpose"));
	Load({Record({{0, -5}, {0, 5}}, false, "while true do end")});
	EXPECT_TRUE(ConsoleHas("region 1: script stopped at the instruction limit"));
}

TEST_F(PolygonRegionTest, RunawayTriggersAreStoppedAndSwitchedOff)
{
	const char* runaways[] = {
		"return function() while true do end end",
		// A pcall inside cannot catch the stop for good.
		"return function() while true do pcall(function() while true do end end) end end",
		// Slow instructions: the time limit stops these.
		"return function() local function again() pcall(again) again() end again() end",
		"return function() while true do pcall(error) end end",
		// Memory without end: the call's share runs out.
		"return function() local s = 'x' while true do s = s .. s end end",
	};
	for (const char* script : runaways) {
		// The runaway is the first record and so sits at index 1, behind the other gate.
		Load({Record({{0, -5}, {0, 5}}, false, std::string("calls = 0 ") + script), CountingGate(0, "other")});
		// Globals survive from one pass to the next, so the counter has to start over.
		Run("other = 0");
		Step(-1, 0, 1, 0);
		EXPECT_TRUE(ConsoleHas("region 1: trigger stopped at the instruction limit, now off")) << script;
		EXPECT_EQ(PolygonRegion::GetRegion(1)->Function, PolygonRegion::NO_FUNCTION) << script;
		// The other trigger still runs, and the interpreter is usable.
		EXPECT_EQ(Count("other"), 1) << script;
		// The later record runs first, so in the step above the other gate fired before the
		// runaway did. This second step shows that it also fires after the stop.
		Step(1, 0, -1, 0);
		EXPECT_EQ(Count("other"), 2) << script;
		Run("after = 1 + 1");
		EXPECT_EQ(Value("after"), "2");
	}
}

TEST_F(PolygonRegionTest, TriggerErrorsAreReportedAndTheTriggerStays)
{
	Load({Record({{0, -5}, {0, 5}}, false, "return function() calls = (calls or 0) + 1 error('gate jammed') end")});
	Step(-1, 0, 1, 0);
	EXPECT_TRUE(ConsoleHas("gate jammed"));
	Step(1, 0, -1, 0);
	// The counter goes up before the error is raised, so 2 shows that the second crossing called
	// the trigger again.
	EXPECT_EQ(Count("calls"), 2);
}

TEST_F(PolygonRegionTest, TriggersRunAsMountainScripts)
{
	Load({Record({{0, -5}, {0, 5}}, false, "return function() reached = 1 dofile('/dev/null') reached = 2 end")});
	Step(-1, 0, 1, 0);
	// The refused dofile raises an error that ends the trigger before its second assignment, so 1
	// remains.
	EXPECT_EQ(Value("reached"), "1");
	EXPECT_TRUE(ConsoleHas("dofile is not available to mountain scripts"));
	EXPECT_EQ(Script::CurrentTrust(), Script::Trust::Trusted);
}

int ClearRegions_lua(lua_State*)
{
	PolygonRegion::Clear();
	return 0;
}

// A trigger may end the mountain under the walk over its regions.
TEST_F(PolygonRegionTest, ATriggerThatClearsTheRegionsEndsTheWalk)
{
	Script::Register("clear_regions", ClearRegions_lua);
	// The clearing region is the later record, so it runs first. It is also a closed outline of
	// two vertices, whose edge counts twice, once each way. Both its own second call and the other
	// gate are therefore still due when the list goes away.
	Load({CountingGate(0, "later"), Record({{0, -5}, {0, 5}}, true, "return function() clear_regions() end")});
	Step(-1, 0, 1, 0);
	EXPECT_EQ(PolygonRegion::GetRegionCount(), 0);
	EXPECT_EQ(Count("later"), 0);
}

TEST_F(PolygonRegionTest, ClearReleasesTheFunctions)
{
	Load({CountingGate(0, "gate")});
	lua_State* L = Script::State();
	lua_getfield(L, LUA_REGISTRYINDEX, "velmora.regiontriggers");
	EXPECT_TRUE(lua_istable(L, -1));
	lua_pop(L, 1);
	PolygonRegion::Clear();
	EXPECT_EQ(PolygonRegion::GetRegionCount(), 0);
	lua_getfield(L, LUA_REGISTRYINDEX, "velmora.regiontriggers");
	EXPECT_TRUE(lua_isnil(L, -1));
	lua_pop(L, 1);
	Step(-1, 0, 1, 0);
	EXPECT_EQ(Count("gate"), 0);

	// Regions that outlive the interpreter they were compiled in call nothing.
	Load({CountingGate(0, "gate")});
	// The region list is left as it is, so it still refers to functions of the closed interpreter.
	// The Clear at the end has to cope with that too.
	Config::Close();
	Config::Open();
	Console::Open();
	Step(-1, 0, 1, 0);
	EXPECT_EQ(Count("gate"), 0);
	PolygonRegion::Clear();
}

TEST_F(PolygonRegionTest, ADamagedSectionKeepsNoRegions)
{
	Load({CountingGate(0, "gate")});
	BinaryWriter w;
	PolygonRegionSection::WriteSection(w, {CountingGate(0, "gate"), CountingGate(5, "other")});
	std::vector<uint8_t> bytes = w.Data();
	// Cuts into the second record's script. The first record is still complete in the bytes, yet
	// neither it nor the gate loaded earlier may remain.
	bytes.resize(bytes.size() - 3);
	BinaryReader reader(bytes, "testing.vmt");
	try {
		PolygonRegion::Load(reader);
		ADD_FAILURE() << "a truncated section loaded";
	} catch (const Error& e) {
		EXPECT_NE(std::string(e.GetMessage()).find("testing.vmt"), std::string::npos) << e.GetMessage();
	}
	EXPECT_EQ(PolygonRegion::GetRegionCount(), 0);
	Step(-1, 0, 1, 0);
	EXPECT_EQ(Count("gate"), 0);
}

TEST_F(PolygonRegionTest, ALoadTicksOncePerRecord)
{
	// Static so that the lambda can use it without a capture. It is zeroed separately because a
	// static keeps its value if the test runs again in the same process.
	static int ticks = 0;
	ticks = 0;
	PolygonRegion::SetLoadingTickCallback([] { ticks++; });
	Load({CountingGate(0, "a"), PolygonRegionSection::Region(), CountingGate(5, "b")});
	PolygonRegion::SetLoadingTickCallback(nullptr);
	EXPECT_EQ(ticks, 3);
}

} // namespace
