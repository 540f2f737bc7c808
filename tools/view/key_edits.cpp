#include "tools/view/key_edits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "animation/key_times.h"

namespace orvanth::view {

namespace {

using keytime::kJumpWidth;
constexpr std::size_t kMostUndoSteps = 500;

}  // namespace

float steppedValue(float value, double step) {
    const std::string written = script::formatValue(value);
    const std::size_t point = written.find('.');
    const bool plain = written.find('e') == std::string::npos;
    const int decimals = plain && point != std::string::npos ? static_cast<int>(written.size() - point - 1) : 0;
    const int stepDecimals = std::max(0, static_cast<int>(std::ceil(-std::log10(std::abs(step)) - 1e-9)));
    const int digits = std::max(decimals, stepDecimals);
    // Beyond this many digits the value is no short decimal: the step is added in double precision.
    if (!plain || digits > 9 || std::abs(value) >= 1e9f) return static_cast<float>(static_cast<double>(value) + step);
    const double scale = std::pow(10.0, digits);
    const long long units = std::llround(std::stod(written) * scale) + std::llround(step * scale);
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", digits, static_cast<double>(units) / scale);
    return script::parseValue(text).value_or(value);
}

KeyGroup groupOf(const script::Track& track, int key) {
    const auto& keys = track.keys;
    const int count = static_cast<int>(keys.size());
    if (key + 1 < count && keys[key + 1].time - keys[key].time < kJumpWidth) return {key, key + 1};
    if (key > 0 && keys[key].time - keys[key - 1].time < kJumpWidth) return {key - 1, key};
    return {key, key};
}

script::Tracks movedKey(const script::Tracks& tracks, const KeyPoint& point, double seconds, float delta) {
    script::Tracks moved = tracks;
    std::vector<script::Key>& keys = moved[point.track].keys;
    const KeyGroup group = groupOf(tracks[point.track], point.key);
    const double lowest = group.first > 0 ? keys[group.first - 1].time : -std::numeric_limits<double>::infinity();
    const double highest = group.last + 1 < static_cast<int>(keys.size()) ? keys[group.last + 1].time
                                                                          : std::numeric_limits<double>::infinity();
    // As far as the neighbours let the whole group go.
    const double first = keys[group.first].time;
    const double last = keys[group.last].time;
    const double shift = std::clamp(seconds, lowest - first, highest - last);
    for (int k = group.first; k <= group.last; ++k) {
        const float t = static_cast<float>(static_cast<double>(keys[k].time) + shift);
        keys[k].time = static_cast<float>(std::clamp(static_cast<double>(t), lowest, highest));
    }
    keys[point.key].values[point.component] += delta;
    return moved;
}

script::Tracks addedKey(const script::Tracks& tracks, int track, float t, const std::array<float, 4>& values,
                        int& added) {
    script::Tracks more = tracks;
    std::vector<script::Key>& keys = more[track].keys;
    const auto at = std::upper_bound(keys.begin(), keys.end(), t,
                                     [](float time, const script::Key& key) { return time < key.time; });
    script::Key key;
    key.time = t;
    key.values = values;
    added = static_cast<int>(at - keys.begin());
    keys.insert(at, key);
    return more;
}

std::optional<script::Tracks> removedKey(const script::Tracks& tracks, int track, int key) {
    if (tracks[track].keys.size() <= 1) return std::nullopt;
    script::Tracks fewer = tracks;
    fewer[track].keys.erase(fewer[track].keys.begin() + key);
    return fewer;
}

void EditHistory::clear() {
    undo_.clear();
    redo_.clear();
}

void EditHistory::record(const script::Tracks& before) {
    undo_.push_back(before);
    if (undo_.size() > kMostUndoSteps) undo_.erase(undo_.begin());
    redo_.clear();
}

std::optional<script::Tracks> EditHistory::undo(const script::Tracks& present) {
    if (undo_.empty()) return std::nullopt;
    script::Tracks back = std::move(undo_.back());
    undo_.pop_back();
    redo_.push_back(present);
    return back;
}

std::optional<script::Tracks> EditHistory::redo(const script::Tracks& present) {
    if (redo_.empty()) return std::nullopt;
    script::Tracks forward = std::move(redo_.back());
    redo_.pop_back();
    undo_.push_back(present);
    return forward;
}

}  // namespace orvanth::view
