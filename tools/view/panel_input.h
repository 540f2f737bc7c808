#pragma once
// What the track panel reads of the window's input, filled by the viewer from its window's events: the panel
// knows no window system.
#include <vector>

namespace orvanth::view {

enum class PanelKeyName { Left, Right, Up, Down, Insert, Delete, PreviousKey, NextKey, Undo, Redo, Save };

struct PanelKey {
    PanelKeyName name;
    bool shift = false;  // the fine step
};

struct PanelInput {
    float mouseX = -1.0f;  // window pixels from the top left; negative: outside the window
    float mouseY = -1.0f;
    bool leftButton = false;
    float wheel = 0.0f;  // notches since the last frame, away from the user positive
    bool shift = false;
};

}  // namespace orvanth::view
