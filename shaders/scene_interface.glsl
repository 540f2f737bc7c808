#version 420
// The scene program's declarations: what the host uploads and the one colour it writes.
in vec2 vUV;
out vec4 fragColor;

uniform vec2 uTDOutputInfo;
uniform sampler2D sTD2DInputs[1];
uniform sampler2D iChannel0_samp;
uniform float timerCHOP;
// The scene's clock, set from timerCHOP by prepareSceneFrame() before anything reads it (a global initialised
// from a uniform is not constant, which GLSL ES refuses).
float iGlobalTime;

// Parameters, in track order; orvanth_rot_all, orvanth_rgb and prim_2_mix are declared but not read.
uniform vec3 ro;
uniform vec4 ta;
uniform vec4 orvanth_pos_scale;
uniform vec2 orvanth_rot_all;
uniform vec4 orvanth_rot_1_2;
uniform vec3 orvanth_size_1_2_3;
uniform vec2 orvanth_tongue;
uniform vec2 orvanth_reps_1_2;
uniform vec3 orvanth_rgb;
uniform float orvanth_transform;
uniform float orvanth_mod_1;
uniform vec4 prim_2_pos_scale;
uniform vec4 prim_2_rot;
uniform vec4 prim_2_mix;
uniform float fade_color;
uniform vec2 intro_shoutOut;
uniform float shoutOut_fade;

// Far limit of the march and the distance at which the fog is complete.
const float maxd = 40.0;
