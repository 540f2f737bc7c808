#version 420
// The vertical half of the separable blur; the body follows in blur.glsl.
const vec2 direction = vec2(0.0, 1.0);
