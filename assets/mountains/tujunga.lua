-- "tujunga": the default mountain, from the SRTM elevation model of the Big Tujunga
-- catchment in the San Gabriel Mountains (public domain; see README.md). The ridden
-- area lies around the middle of the catchment: three lifts from the base in the
-- valley to the peaks north-east, north-west and south-east of it.
--
-- Positions are world metres from the centre (x east, z south); the model's
-- sample at column 615, row 520 sits at the centre.
mountain = {
	name = "tujunga",
	elevation = { file = "big-tujunga-srtm30.tif", centre = {18465, 15615} },
	base_height = 300,       -- the model's lowest point (315 m in the source)
	snow_line = 620,
	tree_line = 1380,
	detail = { seed = 1931, amplitude = 0.7, roughness_reference = 3 },
	terrain = { tolerance = 0.35, far_tolerance = 10, falloff = 4000, margin = 250,
		max_tolerance = 1.2, node_budget = 640000 },
	grids = { coarse_shift = 7, medium_shift = 5, fine_shift = 2, fine_margin = 250 },
	surfaces = { ice_altitude = 1450, ice_curvature = 0.006 },
	base_area = { centre = {-210, 190}, radius = 110 },

	runs = {
		{
			name = { en = "Summit Cruiser", de = "Gipfelabfahrt" },
			description = { en = "The long way down from the summit: wide, groomed and never steep.",
				de = "Der lange Weg vom Gipfel: breit, präpariert und nie steil." },
			start = {1950, -1770}, finish = {90, -60},
			via = { {2190, -1710}, {2250, -1440}, {2400, -1170}, {2280, -1020}, {2010, -780}, {1800, -720},
				{1530, -600}, {1230, -600}, {930, -630}, {630, -570}, {330, -450} },
			width = 40, par = "estimate",
		},
		{
			name = { en = "Lukens Chute", de = "Lukens-Rinne" },
			description = { en = "Straight down the fall line from the summit. Experts only.",
				de = "Die Falllinie hinunter vom Gipfel. Nur für Könner." },
			start = {2010, -1830}, finish = {180, -120},
			via = { {1740, -1710}, {1470, -1410}, {1170, -1110}, {870, -810}, {570, -510} },
			width = 22, groomed = false, par = 150,
		},
		{
			name = { en = "Big Cone Trail", de = "Big-Cone-Weg" },
			description = { en = "A gentle ridge trail from the north-west peak through the pines.",
				de = "Ein sanfter Gratweg vom Nordwestgipfel durch die Kiefern." },
			start = {-930, -2010}, finish = {-240, -60},
			via = { {-1050, -1830}, {-900, -1770}, {-900, -1620}, {-720, -1470}, {-720, -1260}, {-750, -990},
				{-720, -690}, {-750, -450}, {-450, -270} },
			width = 34, par = "estimate",
		},
		{
			name = { en = "Fern Canyon", de = "Farnschlucht" },
			description = { en = "Steep and narrow down the canyon wall.", de = "Steil und eng die Schluchtwand hinab." },
			start = {-960, -2070}, finish = {-420, -90},
			via = { {-960, -1770}, {-930, -1470}, {-840, -1170}, {-750, -870}, {-840, -570}, {-630, -330} },
			width = 24, par = "estimate",
		},
		{
			name = { en = "Mill Creek Park", de = "Mill-Creek-Park" },
			description = { en = "A terrain park: five jumps shaped into the snow on the way to the base.",
				de = "Ein Funpark: fünf Schanzen auf dem Weg zur Talstation." },
			start = {2490, 1920}, finish = {-60, 330},
			via = { {2220, 1860}, {2070, 1800}, {2010, 1620}, {1950, 1470}, {1770, 1290}, {1530, 990},
				{1230, 900}, {930, 870}, {630, 660}, {390, 450}, {90, 390} },
			width = 36, par = "estimate",
			jumps = {
				{ at = 500, height = 1.8, length = 12, width = 12 },
				{ at = 1000, height = 2.4, length = 14, width = 12 },
				{ at = 1600, height = 3.0, length = 16, width = 14 },
				{ at = 2200, height = 2.2, length = 13, width = 12 },
				{ at = 2800, height = 3.5, length = 18, width = 14 },
			},
		},
		{
			name = { en = "Tujunga Odyssey", de = "Tujunga-Odyssee" },
			description = { en = "Seven kilometres from the south-east peak down the whole valley.",
				de = "Sieben Kilometer vom Südostgipfel das ganze Tal hinab." },
			start = {2550, 1950}, finish = {-2310, 2040},
			via = { {2280, 1860}, {2070, 1860}, {1950, 1620}, {2010, 1500}, {1830, 1320}, {1650, 1170},
				{1350, 1140}, {1110, 1110}, {840, 1200}, {600, 1200}, {420, 1140}, {120, 1170}, {-180, 1320},
				{-480, 1500}, {-660, 1770}, {-960, 1920}, {-1260, 1830}, {-1560, 2010}, {-1860, 2010} },
			width = 32, par = "estimate",
		},
	},

	lifts = {
		{ name = "Summit Express", base = {-60, 120}, top = {1900, -1740}, tower_spacing = 180 },
		{ name = "Big Cone Chair", base = {-330, 110}, top = {-900, -1960}, tower_spacing = 160 },
		{ name = "Mill Creek Double", base = {-150, 300}, top = {2450, 1880}, tower_spacing = 180 },
	},

	objects = {
		{ model = "lodge.lod", at = {-250, 230}, heading = 20, box = {14.3, 17.2, 9.3} },
		{ model = "hut.lod", at = {1880, -1680}, heading = 200, box = {5.3, 9.4, 4.3} },
		{ model = "hut.lod", at = {-860, -1920}, heading = 160, box = {5.3, 9.4, 4.3} },
		{ model = "hut.lod", at = {1030, 1000}, heading = 10, box = {5.3, 9.4, 4.3} },
	},

	forests = { spacing = 13, density = 0.55, clearance = 8 },

	heli_drop = { centre = {0, 0} },
	fog = { distance = 14000 },
}
