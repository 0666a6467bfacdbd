-- Snowing: low cloud moving fast, steady snowfall, the far slopes lost in the
-- haze.
Fog = 1
FogDistance = 3000
Clouds = 2
Cloud0UVRepeat = 4
Cloud1UVRepeat = 6
Cloud0XSpeed = 30
Cloud0ZSpeed = 10
Cloud1XSpeed = 45
Cloud1ZSpeed = 15
SnowDensity = 1.2
Snowfall = 1
SunTheta = 243
SunPhi = 70
weather_recalc_sun_direction()
weather_reset("skydome.psd")
-- The terrain's light follows the sun (nothing is recomputed when it stays put).
if terrain_rebuild_lightmaps then terrain_rebuild_lightmaps() end
