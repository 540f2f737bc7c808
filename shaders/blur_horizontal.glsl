#version 420
// The horizontal half of the separable blur; the body follows in blur.glsl.
const vec2 direction = vec2(1.0, 0.0);
