// The upload on the real GL: each track lands in the uniform of its slot, through the entry point of its size.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "animation/parameter_tracks.h"
#include "animation/uniform_locations.h"
#include "tests/support/gl_context.h"

namespace orvanth {
namespace {

constexpr const char* kVertex = "#version 120\nvoid main() { gl_Position = gl_Vertex; }\n";
// One uniform of every size, read so that each stays active.
constexpr const char* kFragment =
    "#version 120\n"
    "uniform vec3 ro;\n"
    "uniform vec4 ta;\n"
    "uniform vec2 orvanth_tongue;\n"
    "uniform float fade_color;\n"
    "uniform float shoutOut_fade;\n"
    "void main() { gl_FragColor = vec4(ro, fade_color) + ta + vec4(orvanth_tongue, shoutOut_fade, 0.0); }\n";

GLuint compileStage(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_EQ(ok, GL_TRUE);
    return shader;
}

TEST(UploadParameters, PutsEveryTrackIntoItsSlotsUniform) {
    ORVANTH_REQUIRE_GL();
    const GLuint program = glCreateProgram();
    glAttachShader(program, compileStage(GL_VERTEX_SHADER, kVertex));
    glAttachShader(program, compileStage(GL_FRAGMENT_SHADER, kFragment));
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_EQ(linked, GL_TRUE);
    glUseProgram(program);

    UniformLocations locations;
    locations.fill(-1);
    int active = 0;
    for (int i = 0; i < kTrackCount; ++i) {
        locations[kFirstParameterSlot + i] = glGetUniformLocation(program, kParameterTracks[i].name);
        if (locations[kFirstParameterSlot + i] >= 0) ++active;
    }
    ASSERT_EQ(active, 5);

    while (glGetError() != GL_NO_ERROR) {
    }
    for (const float t : {0.0f, 99.5f, 261.0f}) {
        UploadParameters(locations, t);
        // A size mismatch between entry point and uniform would raise an error; location -1 is ignored.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << t;
        for (int i = 0; i < kTrackCount; ++i) {
            const GLint location = locations[kFirstParameterSlot + i];
            if (location < 0) continue;
            float uploaded[4] = {};
            glGetUniformfv(program, location, uploaded);
            const TrackValue expected = EvaluateTrack(kParameterTracks[i], t);
            for (int k = 0; k < kParameterTracks[i].componentCount; ++k) {
                EXPECT_EQ(uploaded[k], expected.values[k]) << kParameterTracks[i].name << " at " << t;
            }
        }
    }

    // A table given in place of the built-in one (the viewer's script read from a file): its values are uploaded.
    TrackTable given = kParameterTracks;
    const float roKeys[] = {0.0f, 1.5f, -2.5f, 3.25f};
    const float fadeKeys[] = {0.0f, 0.0f, 10.0f, 1.0f};
    given[0] = ParameterTrack{"ro", 3, 1, roKeys};
    given[17] = ParameterTrack{"fade_color", 1, 2, fadeKeys};
    ASSERT_STREQ(kParameterTracks[17].name, "fade_color");
    UploadParameters(locations, 2.5f, given);
    float ro[4] = {};
    glGetUniformfv(program, locations[kFirstParameterSlot + 0], ro);
    EXPECT_EQ(ro[0], 1.5f);
    EXPECT_EQ(ro[1], -2.5f);
    EXPECT_EQ(ro[2], 3.25f);
    float fade = -1.0f;
    glGetUniformfv(program, locations[kFirstParameterSlot + 17], &fade);
    EXPECT_EQ(fade, 0.25f);
    glUseProgram(0);
    glDeleteProgram(program);
}

}  // namespace
}  // namespace orvanth
