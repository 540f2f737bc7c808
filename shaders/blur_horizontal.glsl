#version 420
// Placeholder until the blur lands: passes its input through.
in vec2 vUV;
out vec4 fragColor;
uniform vec2 uTDOutputInfo;
uniform sampler2D sTD2DInputs[1];

void main()
{
    fragColor = texture(sTD2DInputs[0], vUV);
}
