-- Clear: high sun, no clouds, no snow, the full view distance.
Fog = 1
FogDistance = 25000
Clouds = 0
Cloud0UVRepeat = 3
Cloud1UVRepeat = 4
Cloud0XSpeed = 0
Cloud0ZSpeed = 0
Cloud1XSpeed = 0
Cloud1ZSpeed = 0
SnowDensity = 0.6
Snowfall = 0
SunTheta = 243
SunPhi = 81
weather_recalc_sun_direction()
weather_reset("skydome.psd")
-- The terrain's light follows the sun (nothing is recomputed when it stays put).
if terrain_rebuild_lightmaps then terrain_rebuild_lightmaps() end
