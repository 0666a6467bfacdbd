/*
 * Runs a mountain's Lua file and turns the table it yields into a Description of plain C++ values.
 * ReadDescription owns the interpreter and hands the root table to one reader for each section,
 * and each reader fills its own part of the result. Text, points and numbers pass through small
 * shared helpers, and a value that breaks a rule ends the reading through Fail, which names the
 * field. The interpreter is closed when ReadDescription returns, so nothing in the result may
 * refer back to it.
 */
#include "description.h"

#include "luareader.h"

#include "core/error.h"

#include <lua.hpp>

#include <cmath>
#include <memory>

namespace Mountain {

namespace {

// As the deleter of the unique_ptr in ReadDescription, this closes the interpreter on a normal
// return and also when a reader throws. unique_ptr does not call it for a null state.
struct LuaCloser {
	void operator()(lua_State* L) const { lua_close(L); }
};

// Keeps the trailing slash so that a file name can be appended directly: "maps/alp/alp.lua" gives
// "maps/alp/". A path without a slash gives an empty string, which leaves the appended name
// relative to the working directory.
std::string DirectoryOf(const std::string& path)
{
	const size_t slash = path.rfind('/');
	return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseName(const std::string& path)
{
	const size_t slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Compares character ranges directly, so the result does not depend on the locale. Capitals, dots,
// slashes and spaces are refused: "north_2" passes, "North" fails at its first letter, and 65
// characters are too many.
bool IsPlainMountainName(const std::string& name)
{
	if (name.empty() || name.size() > 64) return false;
	for (const char c : name) {
		if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
	}
	return true;
}

// The length is checked before the elements are read, so {5} or {1, 2, 3} is reported as a bad
// pair. Lua counts from 1: element 1 is x and element 2 is z.
Point ReadPoint(const LuaField& field)
{
	if (!field.IsTable() || field.Length() != 2) field.Fail("expected a pair of numbers {x, z}");
	Point p;
	p.x = field.Element(1).Number();
	p.z = field.Element(2).Number();
	return p;
}

// Tests for nil before ReadPoint does its own check, so that a forgotten field is reported as
// missing and not as a malformed pair.
Point RequiredPoint(const LuaField& table, const char* name)
{
	const LuaField field = table.Field(name);
	if (field.IsNil()) field.Fail("missing (a pair of numbers {x, z} is required)");
	return ReadPoint(field);
}

// Points are read before the count is judged, so in a list that is both short and malformed the
// bad point is reported first. A minimum of 0 accepts an empty list, as a run's via points need.
std::vector<Point> ReadPoints(const LuaField& field, int minimum)
{
	std::vector<Point> points;
	const int n = field.Length();
	for (int i = 1; i <= n; i++) points.push_back(ReadPoint(field.Element(i)));
	if (n < minimum) field.Fail("needs at least " + std::to_string(minimum) + " points");
	return points;
}

// A string (English) or a table of strings by language that includes "en".
LocalText ReadLocalText(const LuaField& table, const char* name, bool required)
{
	const LuaField field = table.Field(name);
	LocalText text;
	if (field.IsNil()) {
		if (required) field.Fail("missing (a text is required)");
		// An absent optional text comes back as an empty map without even "en", so users of such a
		// text must allow for that.
		return text;
	}
	if (field.IsString()) {
		text["en"] = field.Text();
		return text;
	}
	if (!field.IsTable()) field.Fail("expected a string or a table of strings by language");
	// Only these languages are looked up; an entry under another key is passed over without an
	// error. {en = "Blue", pt = "Azul"} yields just the English text.
	for (const char* language : {"en", "de", "fr", "it", "es", "ja"}) {
		const LuaField entry = field.Field(language);
		if (!entry.IsNil()) text[language] = entry.Text();
	}
	if (!text.count("en")) field.Fail("needs an English text (en)");
	return text;
}

void ReadElevation(const LuaField& root, const std::string& directory, ElevationSource* out)
{
	const LuaField e = root.Field("elevation");
	if (e.IsNil()) e.Fail("missing (the elevation model is required)");
	const std::string file = e.RequiredText("file");
	// A leading slash marks an absolute path, which is used as it stands. Otherwise "dem.tif"
	// beside "maps/alp/alp.lua" becomes "maps/alp/dem.tif".
	out->Path = !file.empty() && file[0] == '/' ? file : directory + file;
	out->CellSize = e.NumberIn("cell_size", 0, 0, 10000);
	out->VerticalScale = e.NumberIn("vertical_scale", 1, 0.01, 100);
	const LuaField area = e.Field("area");
	if (!area.IsNil()) {
		if (!area.IsTable() || area.Length() != 4) area.Fail("expected {x0, z0, x1, z1} in model metres");
		out->AreaX0 = area.Element(1).Number();
		out->AreaZ0 = area.Element(2).Number();
		out->AreaX1 = area.Element(3).Number();
		out->AreaZ1 = area.Element(4).Number();
		// Rejecting zero and negative extents also keeps a given area distinct from four zeros,
		// which stand for the whole model.
		if (out->AreaX1 <= out->AreaX0 || out->AreaZ1 <= out->AreaZ0) area.Fail("is empty");
	}
	const LuaField centre = e.Field("centre");
	if (!centre.IsNil()) {
		// The flag is needed because {0, 0} is a valid centre and could not be told from an unset
		// one.
		out->HasCentre = true;
		out->Centre = ReadPoint(centre);
	}
}

// Each run's path is put together in riding order, start, via points, finish, so it has at least
// two points even without via. The number of runs is checked before any of them is read.
void ReadRuns(const LuaField& root, Description* d)
{
	const LuaField runs = root.Field("runs");
	const int n = runs.Length();
	if (n == 0) runs.Fail("a mountain needs at least one run");
	if (n > 20) runs.Fail("at most 20 runs");
	for (int i = 1; i <= n; i++) {
		const LuaField r = runs.Element(i);
		if (!r.IsTable()) r.Fail("expected a table");
		Run run;
		run.Item = r.Path();
		run.Name = ReadLocalText(r, "name", true);
		run.Description = ReadLocalText(r, "description", false);
		run.Path.push_back(RequiredPoint(r, "start"));
		const std::vector<Point> via = ReadPoints(r.Field("via"), 0);
		run.Path.insert(run.Path.end(), via.begin(), via.end());
		run.Path.push_back(RequiredPoint(r, "finish"));
		run.Width = r.NumberIn("width", 30, 4, 200);
		run.Groomed = r.Bool("groomed", true);
		const LuaField par = r.Field("par");
		// Three cases: no par or the word "estimate" asks for an estimate, any other string is an
		// error, and the rest must be a number. Strings are sorted out first, so a quoted "90" is
		// refused and not converted.
		if (par.IsNil() || (par.IsString() && par.Text() == "estimate")) {
			run.EstimatePar = true;
		} else if (par.IsString()) {
			par.Fail("expected a number of seconds or \"estimate\"");
		} else {
			const double seconds = par.Number();
			// The limits apply before rounding, so 0.6 is refused although it would round to 1. An
			// accepted 92.5 is stored as 93, because lround rounds halves away from zero.
			if (seconds < 1 || seconds > 3600) par.Fail("must lie between 1 and 3600 seconds");
			run.EstimatePar = false;
			run.ParSeconds = static_cast<int>(std::lround(seconds));
		}
		const LuaField jumps = r.Field("jumps");
		for (int j = 1; j <= jumps.Length(); j++) {
			const LuaField t = jumps.Element(j);
			Jump jump;
			jump.At = t.RequiredNumber("at");
			jump.Height = t.NumberIn("height", 2, 0.3, 8);
			jump.Length = t.NumberIn("length", 12, 3, 60);
			jump.Width = t.NumberIn("width", 10, 2, 60);
			run.Jumps.push_back(jump);
		}
		d->Runs.push_back(std::move(run));
	}
}

void ReadLifts(const LuaField& root, Description* d)
{
	const LuaField lifts = root.Field("lifts");
	const int n = lifts.Length();
	if (n > 20) lifts.Fail("at most 20 lifts");
	for (int i = 1; i <= n; i++) {
		const LuaField l = lifts.Element(i);
		if (!l.IsTable()) l.Fail("expected a table");
		Lift lift;
		lift.Item = l.Path();
		// A lift without a name is called after its place in the list, so the third becomes "Lift
		// 3"; moving it in the file changes that name.
		lift.Name = l.Text("name", "Lift " + std::to_string(i));
		lift.Base = RequiredPoint(l, "base");
		lift.Top = RequiredPoint(l, "top");
		lift.TowerSpacing = l.NumberIn("tower_spacing", 160, 30, 600);
		d->Lifts.push_back(std::move(lift));
	}
}

// An object may carry a box, a cylinder or neither. With neither, SolidKind stays None and the
// sizes stay 0, so code that uses the sizes must look at SolidKind first.
void ReadObjects(const LuaField& root, Description* d)
{
	const LuaField objects = root.Field("objects");
	for (int i = 1; i <= objects.Length(); i++) {
		const LuaField o = objects.Element(i);
		if (!o.IsTable()) o.Fail("expected a table");
		PlacedObject object;
		object.Item = o.Path();
		object.Model = o.RequiredText("model");
		object.At = RequiredPoint(o, "at");
		object.Heading = o.NumberIn("heading", 0, -360, 360);
		const LuaField box = o.Field("box");
		const LuaField cylinder = o.Field("cylinder");
		if (!box.IsNil() && !cylinder.IsNil()) o.Fail("give a box or a cylinder, not both");
		if (!box.IsNil()) {
			if (!box.IsTable() || box.Length() != 3) box.Fail("expected {width, height, depth}");
			object.SolidKind = PlacedObject::Solid::Box;
			object.SizeX = box.Element(1).Number();
			object.SizeY = box.Element(2).Number();
			object.SizeZ = box.Element(3).Number();
			if (object.SizeX <= 0 || object.SizeY <= 0 || object.SizeZ <= 0) box.Fail("sizes must be positive");
		} else if (!cylinder.IsNil()) {
			if (!cylinder.IsTable() || cylinder.Length() != 2) cylinder.Fail("expected {radius, height}");
			object.SolidKind = PlacedObject::Solid::Cylinder;
			// For a cylinder SizeX holds the radius, not the diameter, SizeY holds the height, and
			// SizeZ keeps its 0.
			object.SizeX = cylinder.Element(1).Number();
			object.SizeY = cylinder.Element(2).Number();
			if (object.SizeX <= 0 || object.SizeY <= 0) cylinder.Fail("sizes must be positive");
		}
		d->Objects.push_back(std::move(object));
	}
}

// Current values of f serve as the defaults, so a description without a forests table, or with
// only some of its fields, keeps the values set in the Forests struct.
void ReadForests(const LuaField& root, Forests* f)
{
	const LuaField t = root.Field("forests");
	if (t.IsNil()) return;
	f->Automatic = t.Bool("automatic", true);
	f->Spacing = t.NumberIn("spacing", f->Spacing, 4, 200);
	f->Density = t.NumberIn("density", f->Density, 0, 1);
	f->Clearance = t.NumberIn("clearance", f->Clearance, 0, 100);
	f->SolidRadius = t.NumberIn("solid_radius", f->SolidRadius, 0.05, 5);
	f->SolidHeight = t.NumberIn("solid_height", f->SolidHeight, 0.5, 80);
	const LuaField stamps = t.Field("stamps");
	if (!stamps.IsNil()) {
		// A given list replaces the built-in stamps and does not add to them. An empty list is an
		// error, so Stamps holds at least one file after this function returns.
		f->Stamps.clear();
		for (int i = 1; i <= stamps.Length(); i++) f->Stamps.push_back(stamps.Element(i).Text());
		if (f->Stamps.empty()) stamps.Fail("needs at least one stamp file");
	}
	const LuaField areas = t.Field("areas");
	for (int i = 1; i <= areas.Length(); i++) {
		const LuaField a = areas.Element(i);
		ForestArea area;
		area.Item = a.Path();
		// Three corners are the fewest that enclose an area. The density default below is the
		// area's own and does not follow the density of the forests table.
		area.Polygon = ReadPoints(a.Field("polygon"), 3);
		area.Density = a.NumberIn("density", 0.7, 0, 1);
		f->Areas.push_back(std::move(area));
	}
}

void ReadRegions(const LuaField& root, Description* d)
{
	const LuaField regions = root.Field("regions");
	for (int i = 1; i <= regions.Length(); i++) {
		const LuaField r = regions.Element(i);
		RegionShape region;
		region.Item = r.Path();
		// Two points suffice because a region may be an open line when closed is false.
		region.Points = ReadPoints(r.Field("points"), 2);
		region.Closed = r.Bool("closed", true);
		region.Script = r.Text("script", "");
		// The size is counted in bytes, not characters: 4999 pass and 5000 fail, and a character
		// outside ASCII takes more than one in UTF-8.
		if (region.Script.size() > 4999) r.Field("script").Fail("longer than the 4999 bytes a trigger script may have");
		d->Regions.push_back(std::move(region));
	}
}

// Optional groups are read only when present, with the struct's current value as the default for
// most fields. Leaving out a group or a field therefore keeps the value given in the header.
void ReadSettings(const LuaField& root, Description* d)
{
	d->BaseHeight = root.NumberIn("base_height", 100, 0, 3000);
	d->SnowLine = root.NumberIn("snow_line", 0, 0, 4095);
	d->TreeLine = root.NumberIn("tree_line", 0, 0, 4095);

	const LuaField detail = root.Field("detail");
	if (!detail.IsNil()) {
		// The upper limit is the largest 32-bit unsigned value, so the cast cannot overflow; a
		// fraction is dropped.
		d->Detail.Seed = static_cast<unsigned>(detail.NumberIn("seed", 1, 0, 4294967295.0));
		d->Detail.Amplitude = detail.NumberIn("amplitude", d->Detail.Amplitude, 0, 20);
		d->Detail.RoughnessReference = detail.NumberIn("roughness_reference", d->Detail.RoughnessReference, 0.01, 1000);
		d->Detail.FinestWavelength = detail.NumberIn("finest", d->Detail.FinestWavelength, 2, 64);
		d->Detail.RunSmoothing = detail.NumberIn("run_smoothing", d->Detail.RunSmoothing, 0, 1);
	}
	const LuaField terrain = root.Field("terrain");
	if (!terrain.IsNil()) {
		TerrainBudget& t = d->Terrain;
		t.Tolerance = terrain.NumberIn("tolerance", t.Tolerance, 0.0625, 50);
		// The near tolerance read just above is the lower limit here and for max_tolerance, so it
		// has to be read first.
		t.FarTolerance = terrain.NumberIn("far_tolerance", t.FarTolerance, t.Tolerance, 500);
		t.Falloff = terrain.NumberIn("falloff", t.Falloff, 1, 65536);
		t.Margin = terrain.NumberIn("margin", t.Margin, 0, 10000);
		// The default is raised to the near tolerance when that is larger. With tolerance = 3 and
		// no max_tolerance, the default is max(1.6, 3) = 3, which leaves no room for relaxing,
		// where the plain 1.6 would lie below the lower limit.
		t.MaxTolerance = terrain.NumberIn("max_tolerance", std::max(t.MaxTolerance, t.Tolerance), t.Tolerance, 50);
		// The heap holds 930,295 nodes; the level-of-detail update needs the rest.
		t.NodeBudget = static_cast<int>(terrain.NumberIn("node_budget", t.NodeBudget, 1, 700000));
	}
	const LuaField grids = root.Field("grids");
	if (!grids.IsNil()) {
		GridPlan& g = d->Grids;
		g.CoarseShift = static_cast<int>(grids.NumberIn("coarse_shift", g.CoarseShift, 4, 12));
		g.MediumShift = static_cast<int>(grids.NumberIn("medium_shift", g.MediumShift, 2, 10));
		g.FineShift = static_cast<int>(grids.NumberIn("fine_shift", g.FineShift, 0, 6));
		g.FineMargin = grids.NumberIn("fine_margin", g.FineMargin, 0, 5000);
		// The separate ranges overlap, so the order needs its own check after all three are known.
		// Equal shifts are allowed; coarse_shift = 4 alone fails, because the medium default is 5.
		if (!(g.FineShift <= g.MediumShift && g.MediumShift <= g.CoarseShift)) {
			grids.Fail("shifts must not grow from coarse to fine");
		}
	}
	const LuaField surfaces = root.Field("surfaces");
	if (!surfaces.IsNil()) {
		SurfaceRules& s = d->Surfaces;
		s.RockSlope = surfaces.NumberIn("rock_slope", s.RockSlope, 5, 90);
		s.IceCurvature = surfaces.NumberIn("ice_curvature", s.IceCurvature, 0, 1);
		s.IceAltitude = surfaces.NumberIn("ice_altitude", s.IceAltitude, 0, 4095);
		s.WaterSlope = surfaces.NumberIn("water_slope", s.WaterSlope, 0, 30);
		s.WaterCurvature = surfaces.NumberIn("water_curvature", s.WaterCurvature, 0, 1);
		s.TreeMaxSlope = surfaces.NumberIn("tree_max_slope", s.TreeMaxSlope, 0, 90);
	}
	const LuaField base = root.Field("base_area");
	if (!base.IsNil()) {
		d->HasBaseArea = true;
		d->BaseAreaCentre = RequiredPoint(base, "centre");
		d->BaseAreaRadius = base.NumberIn("radius", 100, 1, 2000);
	}
	const LuaField heli = root.Field("heli_drop");
	if (!heli.IsNil()) {
		d->HasHeliDropCentre = true;
		d->HeliDropCentre = RequiredPoint(heli, "centre");
	}
	const LuaField fog = root.Field("fog");
	if (!fog.IsNil()) d->FogDistance = fog.NumberIn("distance", 0, 100, 100000);
	const LuaField sun = root.Field("sun");
	if (!sun.IsNil()) {
		d->HasSun = true;
		d->SunTheta = sun.NumberIn("theta", d->SunTheta, -360, 360);
		d->SunPhi = sun.NumberIn("phi", d->SunPhi, 0, 90);
	}
	d->PreloadExtra = root.Text("preload", "");
	d->PostloadExtra = root.Text("postload", "");
}

} // namespace

Description ReadDescription(const std::string& path)
{
	std::unique_ptr<lua_State, LuaCloser> state(luaL_newstate());
	lua_State* L = state.get();
	if (!L) throw Error::Format("%.200s: cannot create a script interpreter", path.c_str());
	// The description is build input the project trusts, read by the game's
	// interpreter library; the string and table libraries help write it.
	luaL_requiref(L, LUA_GNAME, luaopen_base, 1);
	// Passing 1 also sets the library as a global. Only the base, math, string and table libraries
	// are opened, so a description has no io, os or require.
	luaL_requiref(L, LUA_MATHLIBNAME, luaopen_math, 1);
	luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 1);
	luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
	// Each luaL_requiref leaves its module on the stack; clearing them means that only the chunk's
	// result is there after the call.
	lua_settop(L, 0);

	// Mode "t" accepts Lua source and refuses precompiled chunks. The call asks for exactly one
	// result, so a chunk that returns nothing leaves nil on the stack.
	if (luaL_loadfilex(L, path.c_str(), "t") != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
		// The text belongs to the interpreter and has to be formatted before unwinding closes it.
		// It is null when the script raised something other than a string or number, hence the
		// fallback.
		const char* message = lua_tostring(L, -1);
		throw Error::Format("%.250s", message ? message : (path + ": cannot be run").c_str());
	}
	// A returned table wins over the global "mountain". Any other result is popped and replaced by
	// the global, so one value is on the stack in both cases.
	if (!lua_istable(L, -1)) {
		lua_pop(L, 1);
		lua_getglobal(L, "mountain");
	}
	const LuaField root(L, BaseName(path), "");
	if (!root.IsTable()) root.Fail("the file defines no table 'mountain'");

	Description d;
	d.File = BaseName(path);
	{
		const LuaField name = root.Field("name");
		if (name.IsNil()) name.Fail("missing (the mountain's name is required)");
		d.Name = name.Text();
		if (!IsPlainMountainName(d.Name)) name.Fail("must be 1 to 64 of a-z, 0-9, '_' and '-'");
	}
	ReadElevation(root, DirectoryOf(path), &d.Elevation);
	ReadSettings(root, &d);
	ReadRuns(root, &d);
	ReadLifts(root, &d);
	ReadObjects(root, &d);
	ReadForests(root, &d.Trees);
	ReadRegions(root, &d);
	return d;
}

} // namespace Mountain
