-- Whiteout: thick snow and fog a few hundred metres out. The fog distance stays
-- above the 500 m needed for the far pass, so the sky is still drawn behind the fog.
Fog = 1
FogDistance = 600
Clouds = 2
Cloud0UVRepeat = 4
Cloud1UVRepeat = 6
Cloud0XSpeed = 40
Cloud0ZSpeed = 15
Cloud1XSpeed = 60
Cloud1ZSpeed = 20
SnowDensity = 3
Snowfall = 1
SunTheta = 243
SunPhi = 75
weather_recalc_sun_direction()
weather_reset("skydome.psd")
-- The terrain's light follows the sun (nothing is recomputed when it stays put).
if terrain_rebuild_lightmaps then terrain_rebuild_lightmaps() end
