#version 420
in vec2 vUV;
out vec4 fragColor;

uniform vec2 uTDOutputInfo;
uniform sampler2D sTD2DInputs[2];

const float OFFSET = 0.0;
const float POWER = 2.0;
const float SCALE = 2.0;

// The scene plus the glow: twice the square of the blurred scene, nothing where the blur is negative.
void main()
{
    vec4 B = texture(sTD2DInputs[0], vUV);
    vec4 S = texture(sTD2DInputs[1], vUV);
    vec4 bloom = max(vec4(0.0), pow(max(B + OFFSET, vec4(0.0)), vec4(POWER)) * SCALE);
    fragColor = S + bloom;
}
