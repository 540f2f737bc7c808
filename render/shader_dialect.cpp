/*
 * Rewrites a shader text for GLSL ES 3.00 by swapping its version line for a new header and, in
 * the vertex stage, replacing legacy words by plain text substitution.
 */
#include "render/shader_dialect.h"

#include <array>
#include <string_view>
#include <utility>

namespace orvanth {

namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement that contains the searched word
    // cannot loop.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::string glslEsText(GLenum stage, const char* text) {
    std::string body(text);
    if (body.rfind("#version", 0) == 0) {
        const std::size_t lineEnd = body.find('\n');
        // A version line without a line end is the whole text, so the body becomes empty.
        body.erase(0, lineEnd == std::string::npos ? body.size() : lineEnd + 1);
    }
    std::string header = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    if (stage == GL_VERTEX_SHADER) {
        header += "layout(location = 0) in vec4 vertexPosition;\n";
        // For example, "varying vec2 uv;" becomes "out vec2 uv;".
        for (const auto& [from, to] : std::array{std::pair<std::string_view, std::string_view>{"gl_Vertex", "vertexPosition"},
                                                 std::pair<std::string_view, std::string_view>{"varying ", "out "}})
            replaceAll(body, from, to);
    }
    return header + body;
}

}  // namespace orvanth
