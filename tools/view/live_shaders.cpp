#include "tools/view/live_shaders.h"

#include <algorithm>
#include <string>

namespace orvanth::view {

void LiveShaders::report(int text, const char* what, const std::string& log, const LogDescriber& describe) {
    const std::string described = describe(text, log);
    reports_.push_back("shader error: the " + std::string(labels_[text]) + " does not " + what +
                       "; the last good program stays:\n" + (described.empty() ? "(no log)" : described));
}

bool LiveShaders::anyFailed() const {
    const auto any = [](const std::array<bool, kPassCount>& flags) {
        return std::find(flags.begin(), flags.end(), true) != flags.end();
    };
    return vertexFailed_ || any(compileFailed_) || any(linkFailed_);
}

std::array<bool, kPassCount> LiveShaders::rebuild(const std::array<bool, kTextCount>& changed,
                                                  const std::array<std::string, kTextCount>& texts,
                                                  RenderPasses& passes, const LogDescriber& describe) {
    std::array<bool, kPassCount> rebuilt{};
    bool newVertex = false;
    if (changed[kVertexText]) {
        const ShaderBuild vertex = compileStage(GL_VERTEX_SHADER, texts[kVertexText].c_str());
        if (vertex.ok) {
            if (vertex_ != 0) glDeleteShader(vertex_);  // programs linked with it keep what they need
            vertex_ = vertex.name;
            vertexFailed_ = false;
            newVertex = true;
        } else {
            vertexFailed_ = true;
            report(kVertexText, "compile", vertex.log, describe);
            glDeleteShader(vertex.name);
        }
    }
    // After a failed compile the earlier vertex stage is still held, so changed fragment texts are
    // linked with that one.
    if (vertex_ == 0) return rebuilt;  // nothing can be linked before a vertex stage has compiled

    for (int p = 0; p < kPassCount; ++p) {
        const int text = textOfPass(p);
        if (!changed[text] && !newVertex) continue;
        GLuint fragment = fragments_[p];
        if (changed[text] || fragment == 0) {
            const ShaderBuild compiled = compileStage(GL_FRAGMENT_SHADER, texts[text].c_str());
            compileFailed_[p] = !compiled.ok;
            if (!compiled.ok) {
                report(text, "compile", compiled.log, describe);
                glDeleteShader(compiled.name);
                continue;
            }
            fragment = compiled.name;
        }
        const ShaderBuild program = linkProgram(vertex_, fragment);
        linkFailed_[p] = !program.ok;
        if (!program.ok) {
            report(text, "link", program.log, describe);
            glDeleteProgram(program.name);
            // Only a shader compiled in this round is dropped; the held one is needed for later
            // relinks.
            if (fragment != fragments_[p]) glDeleteShader(fragment);
            continue;
        }
        if (passes[p].program != 0) glDeleteProgram(passes[p].program);
        // When only the vertex stage is new, fragment is the held shader itself and must not be
        // deleted.
        if (fragment != fragments_[p] && fragments_[p] != 0) glDeleteShader(fragments_[p]);
        fragments_[p] = fragment;
        passes[p].program = program.name;
        // Locations belong to one linked program, so the old ones cannot be carried over.
        passes[p].uniformLocations = lookUpUniformLocations(program.name);
        rebuilt[p] = true;
    }
    return rebuilt;
}

}  // namespace orvanth::view
