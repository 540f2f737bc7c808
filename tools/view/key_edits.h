#pragma once
// The track panel's edits of a script's keys, apart from any drawing: a key moved in time and value, added,
// removed, and the undo history. Keys stay in time order: a moved key stops at its neighbours, and the two rows of
// a jump (keys less than a millisecond apart) move in time together.
#include <optional>
#include <vector>

#include "animation/script_text.h"

namespace orvanth::view {

// One value of one key: the point the panel draws.
struct KeyPoint {
    int track = 0;
    int key = 0;
    int component = 0;
    bool operator==(const KeyPoint&) const = default;
};

// The first and last index of the keys that move with `key` in time: it alone, or its jump's two rows.
struct KeyGroup {
    int first = 0;
    int last = 0;
};
KeyGroup groupOf(const script::Track& track, int key);

// `tracks` with the point's key group moved by `seconds` (as far as its neighbours let it) and its value moved
// by `delta`.
script::Tracks movedKey(const script::Tracks& tracks, const KeyPoint& point, double seconds, float delta);

// `value` moved by `step` (0.1, 0.01, ...) in decimal: the value as written, the step added to its digits, so
// that -10.73 goes to -10.63, not to the float next to it.
float steppedValue(float value, double step);

// `tracks` with a key added to `track` at time t holding the track's values there (the curve stays as it was),
// after every key at or before t; the new key's index is given in `added`.
script::Tracks addedKey(const script::Tracks& tracks, int track, float t, const std::array<float, 4>& values,
                        int& added);

// `tracks` without the key; a track keeps its last key (nothing for a refusal).
std::optional<script::Tracks> removedKey(const script::Tracks& tracks, int track, int key);

// Undo and redo over whole states of the keys.
class EditHistory {
public:
    void clear();
    // Before an edit: the keys as they were.
    void record(const script::Tracks& before);
    // The state to go back (or forward) to, given the present one; nothing when there is none.
    std::optional<script::Tracks> undo(const script::Tracks& present);
    std::optional<script::Tracks> redo(const script::Tracks& present);

private:
    std::vector<script::Tracks> undo_;
    std::vector<script::Tracks> redo_;
};

}  // namespace orvanth::view
