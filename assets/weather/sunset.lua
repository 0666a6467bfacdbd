-- Sunset: the sun low in the west-south-west, long shadows, thin high clouds,
-- a little haze.
Fog = 1
FogDistance = 21000
Clouds = 1
Cloud0UVRepeat = 2
Cloud1UVRepeat = 4
Cloud0XSpeed = 6
Cloud0ZSpeed = 2
Cloud1XSpeed = 0
Cloud1ZSpeed = 0
SnowDensity = 0.6
Snowfall = 0
SunTheta = 200
SunPhi = 12
weather_recalc_sun_direction()
weather_reset("skydome.psd")
-- The terrain's light follows the sun (nothing is recomputed when it stays put).
if terrain_rebuild_lightmaps then terrain_rebuild_lightmaps() end
