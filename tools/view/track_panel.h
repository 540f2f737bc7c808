#pragma once
// The viewer's track panel, drawn with Dear ImGui over the picture: the 21 tracks by name, the chosen ones'
// components as curves over a window of time around the playhead, keys as points, camera cuts as lines, the
// playhead. Keys are chosen and moved with the mouse and the keys, added, removed, undone and redone; the edits
// go into the live script, so the picture follows at once.
#include <array>
#include <optional>
#include <set>
#include <string>

#include "tools/view/key_edits.h"
#include "tools/view/live_script.h"
#include "tools/view/panel_input.h"

struct ImGuiContext;

namespace orvanth::view {

// What the viewer does after a panel frame or key.
struct PanelVerdict {
    bool edited = false;           // the keys changed: draw the picture again
    std::optional<double> seekTo;  // a click on the curves
    std::string saved;             // the file written, after a save
    std::string error;             // one line, when a save failed
    bool redraw = false;           // the panel changed: draw it again over the same picture
};

class TrackPanel {
public:
    TrackPanel() = default;
    TrackPanel(const TrackPanel&) = delete;
    TrackPanel& operator=(const TrackPanel&) = delete;
    ~TrackPanel();

    // The panel's ImGui context and its GL renderer, in the window's current GL context; false when the GL renderer
    // cannot start.
    bool start();

    bool shown() const { return shown_; }
    void toggle() { shown_ = !shown_; }

    // A key for the panel; false when the panel does not take it (the viewer's own meaning applies).
    bool key(const PanelKey& key, LiveScript& script, double playhead, PanelVerdict& verdict);

    // The chosen key, and where the last frame drew its point (window pixels) when it was in view.
    const std::optional<KeyPoint>& chosenKey() const { return selected_; }
    std::optional<std::array<float, 2>> chosenKeyDrawnAt() const { return selectedAt_; }

    // One frame of the panel over the window's back buffer (width x height pixels), with the input since the last.
    void draw(const PanelInput& input, LiveScript& script, double playhead, int width, int height,
              PanelVerdict& verdict);

private:
    void edit(LiveScript& script, const script::Tracks& keys, PanelVerdict& verdict);
    void followReading(const LiveScript& script);

    ImGuiContext* context_ = nullptr;
    bool started_ = false;
    bool shown_ = false;
    std::set<int> chosen_{0};         // the tracks whose curves are drawn
    std::optional<KeyPoint> selected_;
    std::optional<std::array<float, 2>> selectedAt_;
    EditHistory history_;
    int reading_ = -1;                // the live script's reading the history and selection belong to
    double windowSeconds_ = 8.0;      // the span of time the curves show
    double offsetSeconds_ = 0.0;      // the window's centre from the playhead
    // A drag of the selected key: the keys before it, where it started, the value span frozen meanwhile.
    std::optional<script::Tracks> dragStart_;
    float dragTime_ = 0.0f;
    float dragValue_ = 0.0f;
    float dragLow_ = 0.0f;
    float dragHigh_ = 1.0f;
    bool wasDown_ = false;
    double lastFrame_ = 0.0;
};

}  // namespace orvanth::view
