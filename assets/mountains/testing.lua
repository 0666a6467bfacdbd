-- "testing": a small synthetic mountain for tests, quick to build and load. A
-- 1.3 km square slope falling south, with a ridge in the east and a bowl in the west.
mountain = {
	name = "testing",
	elevation = { file = "testing-elevation.asc" },
	base_height = 600,
	snow_line = 640,
	tree_line = 1050,
	detail = { seed = 7, amplitude = 0.4 },
	terrain = { tolerance = 0.5, far_tolerance = 4, falloff = 800, margin = 100, node_budget = 120000 },
	grids = { coarse_shift = 8, medium_shift = 4, fine_shift = 2, fine_margin = 60 },
	base_area = { centre = {0, 560}, radius = 50 },

	runs = {
		{
			name = { en = "Test Slope", de = "Testhang" },
			description = { en = "A gentle run straight down the middle.", de = "Eine sanfte Abfahrt mitten hinunter." },
			start = {0, -560}, via = { {40, -200}, {-20, 150} }, finish = {0, 480},
			width = 30, par = "estimate",
		},
		{
			name = "Test Park",
			description = "Two jumps.",
			start = {300, -540}, via = { {260, 0} }, finish = {200, 460},
			width = 24, par = 60,
			jumps = { {at = 300, height = 2, length = 12}, {at = 600, height = 2.5, length = 14} },
		},
	},

	lifts = {
		{ name = "Test Chair", base = {-120, 520}, top = {-120, -560}, tower_spacing = 200 },
	},

	objects = {
		{ model = "hut.lod", at = {-300, 0}, heading = 90, box = {5.3, 9.4, 4.3} },
		{ model = "lodge.lod", at = {60, 580}, heading = 0, box = {14.3, 17.2, 9.3} },
	},

	forests = { spacing = 16, density = 0.5,
		areas = { { polygon = { {-600, -100}, {-400, -100}, {-400, 100}, {-600, 100} }, density = 0.9 } } },

	regions = {
		{ points = { {-15, 470}, {15, 470} }, closed = false,
		  script = "return function(rider) print('finish gate crossed') end" },
	},

	heli_drop = { centre = {0, 0} },
	fog = { distance = 6000 },
}
