-- Partly cloudy, the default weather of every mountain: two cloud layers drifting
-- apart on the wind, the sun high, no snow.
Fog = 1
FogDistance = 25000
Clouds = 2
Cloud0UVRepeat = 3
Cloud1UVRepeat = 4
Cloud0XSpeed = 12
Cloud0ZSpeed = 5
Cloud1XSpeed = 20
Cloud1ZSpeed = -4
SnowDensity = 0.6
Snowfall = 0
SunTheta = 243
SunPhi = 81
weather_recalc_sun_direction()
weather_reset("skydome.psd")
-- The terrain's light follows the sun (nothing is recomputed when it stays put).
if terrain_rebuild_lightmaps then terrain_rebuild_lightmaps() end
