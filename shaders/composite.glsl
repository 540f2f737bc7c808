#version 420
// Placeholder until the bloom lands: shows the scene.
in vec2 vUV;
out vec4 fragColor;
uniform vec2 uTDOutputInfo;
uniform sampler2D sTD2DInputs[2];

void main()
{
    fragColor = texture(sTD2DInputs[1], vUV);
}
