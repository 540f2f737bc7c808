/*
 * Turns shader texts into programs and gives each one a framebuffer to draw into. A pass compiles
 * its own fragment text, links it with the vertex stage handed in, records where its uniforms are
 * and then makes its target. A failed build does not stop this sequence: each step returns a GL
 * name with a success flag and a log, and failures become reports in the pass. The target can be
 * deleted and made again at another size without rebuilding the program.
 */
#include "render/render_pass.h"

#include <string>

#include "animation/parameter_tracks.h"
#include "render/gl_portability.h"

namespace orvanth {

namespace {

// The index here is the slot, so the location of timerCHOP lands in slot 0; reordering the names
// would swap locations under the code that reads them.
constexpr std::array<const char*, kFirstParameterSlot> kStandardUniformNames{"timerCHOP", "uTDOutputInfo",
                                                                             "sTD2DInputs"};

// Shaders and programs keep their logs alike; the two getters are passed in.
std::string infoLog(GLuint object, PFNGLGETSHADERIVPROC getLength, PFNGLGETSHADERINFOLOGPROC getLog) {
    GLint length = 0;
    getLength(object, GL_INFO_LOG_LENGTH, &length);
    // The GL's length counts the closing null: a log of two letters and a line end reports 4,
    // fills four characters, and the loop below trims it to the two letters.
    std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) getLog(object, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

// The shader, its log turned into a report when the compile failed.
ShaderBuild compileReported(GLenum stage, const char* text, const char* label) {
    ShaderBuild shader = compileStage(stage, text);
    // Only compile logs are worded here. linkProgram returns the raw log and createRenderPass
    // words it, so neither gets a second heading.
    if (!shader.ok) shader.log = failureReport("compile", label, shader.log);
    return shader;
}

}  // namespace

std::string shaderInfoLog(GLuint shader) { return infoLog(shader, glGetShaderiv, glGetShaderInfoLog); }
std::string programInfoLog(GLuint program) { return infoLog(program, glGetProgramiv, glGetProgramInfoLog); }

std::string failureReport(const char* what, const char* label, const std::string& log) {
    return std::string(label) + " " + what + " failed:\n" + (log.empty() ? "(no log)" : log);
}

ShaderBuild compileVertexStage(const char* text) { return compileReported(GL_VERTEX_SHADER, text, "vertex stage"); }

ShaderBuild compileStage(GLenum stage, const char* text) {
    ShaderBuild shader;
    shader.name = glCreateShader(stage);
    // Kept in a named string because source points into it until glShaderSource has copied the
    // text.
    const std::string textForThisGL = shaderTextForThisGL(stage, text);
    const char* source = textForThisGL.c_str();
    glShaderSource(shader.name, 1, &source, nullptr);
    glCompileShader(shader.name);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader.name, GL_COMPILE_STATUS, &compiled);
    shader.ok = compiled == GL_TRUE;
    // Read only on failure, so warnings from a successful compile are dropped.
    if (!shader.ok) shader.log = shaderInfoLog(shader.name);
    return shader;
}

ShaderBuild linkProgram(GLuint vertexStage, GLuint fragment) {
    ShaderBuild program;
    program.name = glCreateProgram();
    glAttachShader(program.name, vertexStage);
    glAttachShader(program.name, fragment);
    glLinkProgram(program.name);
    GLint linked = GL_FALSE;
    glGetProgramiv(program.name, GL_LINK_STATUS, &linked);
    program.ok = linked == GL_TRUE;
    if (!program.ok) program.log = programInfoLog(program.name);
    return program;
}

UniformLocations lookUpUniformLocations(GLuint program) {
    UniformLocations locations{};
    for (int slot = 0; slot < kFirstParameterSlot; ++slot) {
        // A uniform the program does not use gives -1, and the GL ignores values set at -1, so
        // such a slot can stay in the table.
        locations[slot] = glGetUniformLocation(program, kStandardUniformNames[slot]);
    }
    for (int track = 0; track < kTrackCount; ++track) {
        locations[kFirstParameterSlot + track] = glGetUniformLocation(program, kParameterTracks[track].name);
    }
    return locations;
}

void createPassTarget(RenderPass& pass, GLint width, GLint height) {
    glGenFramebuffers(1, &pass.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, pass.framebuffer);

    // Unsized RGBA: the GL stores a normalised fixed-point format, so what a pass draws is clamped to 0..1.
    // Linear minification makes the single level complete; the wrapping stays GL_REPEAT, which the blur's outer
    // taps rely on.
    glGenTextures(1, &pass.colourTexture);
    glBindTexture(GL_TEXTURE_2D, pass.colourTexture);
    specifyColourTarget(GL_RGBA, width, height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    // Attaches to whichever framebuffer is bound, so the bind at the top has to come before this.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pass.colourTexture, 0);
}

void deletePassTarget(RenderPass& pass) {
    glDeleteFramebuffers(1, &pass.framebuffer);
    glDeleteTextures(1, &pass.colourTexture);
    // With both names at 0 a second call does nothing, since the GL ignores the deletion of name
    // 0.
    pass.framebuffer = 0;
    pass.colourTexture = 0;
}

RenderPass createRenderPass(const char* fragmentText, GLuint vertexStage, GLint width, GLint height,
                            const char* label) {
    // The demo goes on after a failed compile or link; the reports let the caller show the failure once.
    RenderPass pass;
    const ShaderBuild fragment = compileReported(GL_FRAGMENT_SHADER, fragmentText, label);
    const ShaderBuild program = linkProgram(vertexStage, fragment.name);
    if (!fragment.ok) pass.buildReports.push_back(fragment.log);
    // A fragment that did not compile makes the link fail too, so such a pass carries two reports,
    // the compile first.
    if (!program.ok) pass.buildReports.push_back(failureReport("link", label, program.log));
    pass.program = program.name;
    pass.uniformLocations = lookUpUniformLocations(pass.program);
    createPassTarget(pass, width, height);
    return pass;
}

RenderPasses createRenderPasses(const std::array<const char*, kPassCount>& fragmentTexts, GLuint vertexStage,
                                GLint width, GLint height) {
    RenderPasses passes;
    for (int p = 0; p < kPassCount; ++p) {
        // Each call binds its own target, so the last pass's framebuffer and texture are still
        // bound on return.
        passes[p] = createRenderPass(fragmentTexts[p], vertexStage, width, height, kPassLabels[p]);
    }
    return passes;
}

}  // namespace orvanth
