#pragma once
// The viewer's programs, built from shader texts and rebuilt when texts change. A text that does not build leaves
// the last good program in place; its log is printed once and the text stays marked until it builds again.
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <epoxy/gl.h>

#include "render/render_pass.h"
#include "tools/view/shader_sources.h"

namespace orvanth::view {

// The GL's log for text `text`, as the user should read it (pointed at files and lines where they are known).
using LogDescriber = std::function<std::string(int text, const std::string& log)>;

class LiveShaders {
public:
    explicit LiveShaders(std::array<const char*, kTextCount> labels) : labels_(labels) {}

    // Rebuilds the texts marked in `changed` from `texts` into the programs and uniform locations of `passes`;
    // a new vertex stage relinks every pass. Each failure is kept as a report, its log read with `describe`.
    // Returns the passes whose program changed.
    std::array<bool, kPassCount> rebuild(const std::array<bool, kTextCount>& changed,
                                         const std::array<std::string, kTextCount>& texts, RenderPasses& passes,
                                         const LogDescriber& describe);

    bool anyFailed() const;

    // The failures' reports since the last call, for the viewer to say: "shader error: the ... does not compile;
    // the last good program stays:" and the log on the lines after it.
    std::vector<std::string> takeReports() { return std::exchange(reports_, {}); }

private:
    void report(int text, const char* what, const std::string& log, const LogDescriber& describe);

    std::array<const char*, kTextCount> labels_;
    GLuint vertex_ = 0;                            // the last vertex stage that compiled
    std::array<GLuint, kPassCount> fragments_{};  // the fragment shader of each pass's last good program
    bool vertexFailed_ = false;                    // the vertex text as it stands does not compile
    std::array<bool, kPassCount> compileFailed_{};  // the pass's fragment text as it stands does not compile
    std::array<bool, kPassCount> linkFailed_{};     // its last link failed
    std::vector<std::string> reports_;
};

}  // namespace orvanth::view
