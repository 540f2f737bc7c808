#include "tools/view/track_panel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include "animation/camera_cuts.h"

namespace orvanth::view {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kFineSeconds = 0.001;
constexpr double kValueStep = 0.1;
constexpr double kFineValueStep = 0.01;
constexpr float kPickPixels = 6.0f;
constexpr const char* kComponentNames[] = {"x", "y", "z", "w"};
const ImU32 kComponentColours[] = {IM_COL32(235, 95, 80, 255), IM_COL32(110, 205, 95, 255),
                                   IM_COL32(95, 155, 245, 255), IM_COL32(235, 205, 80, 255)};

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Where the curves are drawn, and how times and values map onto it.
struct CurveArea {
    ImVec2 min;
    ImVec2 max;
    double start = 0.0;  // seconds at the left edge
    double end = 1.0;
    float low = 0.0f;    // value at the bottom edge
    float high = 1.0f;

    float x(double t) const { return min.x + static_cast<float>((t - start) / (end - start)) * (max.x - min.x); }
    float y(float v) const { return max.y - (v - low) / (high - low) * (max.y - min.y); }
    double timeAt(float px) const { return start + (end - start) * static_cast<double>((px - min.x) / (max.x - min.x)); }
    float valueAt(float py) const { return low + (max.y - py) / (max.y - min.y) * (high - low); }
    bool contains(float px, float py) const { return px >= min.x && px < max.x && py >= min.y && py < max.y; }
};

// The value span of the chosen tracks over [start, end]: their curves sampled and their keys there, with a margin.
std::pair<float, float> valueSpan(const std::set<int>& chosen, const TrackTable& tracks, double start, double end) {
    float low = std::numeric_limits<float>::infinity();
    float high = -low;
    const auto take = [&](float v) {
        low = std::min(low, v);
        high = std::max(high, v);
    };
    for (const int i : chosen) {
        const ParameterTrack& track = tracks[i];
        for (int s = 0; s <= 64; ++s) {
            const TrackValue value = EvaluateTrack(track, static_cast<float>(start + (end - start) * s / 64.0));
            for (int k = 0; k < track.componentCount; ++k) take(value.values[k]);
        }
        for (int row = 0; row < track.keyCount; ++row) {
            const float* key = track.keys + row * (track.componentCount + 1);
            if (key[0] < start || key[0] > end) continue;
            for (int k = 0; k < track.componentCount; ++k) take(key[1 + k]);
        }
    }
    if (!(low <= high)) return {-1.0f, 1.0f};
    const float margin = high - low > 1e-6f ? 0.08f * (high - low) : 0.5f;
    return {low - margin, high + margin};
}

}  // namespace

TrackPanel::~TrackPanel() {
    if (context_ == nullptr) return;
    ImGui::SetCurrentContext(context_);
    if (started_) ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(context_);
}

bool TrackPanel::start() {
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the panel keeps no files
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui::GetStyle().WindowRounding = 0.0f;
    started_ = ImGui_ImplOpenGL3_Init("#version 130");
    lastFrame_ = steadySeconds();
    return started_;
}

void TrackPanel::followReading(const LiveScript& script) {
    if (script.reading() == reading_) return;
    reading_ = script.reading();
    history_.clear();
    dragStart_.reset();
    if (selected_) {
        const auto& keys = script.keys()[selected_->track].keys;
        if (selected_->key >= static_cast<int>(keys.size())) selected_.reset();
    }
}

void TrackPanel::edit(LiveScript& script, const script::Tracks& keys, PanelVerdict& verdict) {
    history_.record(script.keys());
    script.setKeys(keys);
    verdict.edited = true;
    verdict.redraw = true;
}

bool TrackPanel::key(const PanelKey& key, LiveScript& script, double playhead, PanelVerdict& verdict) {
    if (!shown_ && key.name != PanelKeyName::Save) return false;
    followReading(script);
    const bool editable = script.editable();
    const script::Tracks& keys = script.keys();
    const int track = selected_ ? selected_->track : (chosen_.empty() ? 0 : *chosen_.begin());
    switch (key.name) {
        case PanelKeyName::Undo:
        case PanelKeyName::Redo: {
            const auto state = key.name == PanelKeyName::Undo ? history_.undo(keys) : history_.redo(keys);
            if (!state) return true;
            script.setKeys(*state);
            if (selected_ && selected_->key >= static_cast<int>((*state)[selected_->track].keys.size())) selected_.reset();
            verdict.edited = verdict.redraw = true;
            return true;
        }
        case PanelKeyName::Save: {
            std::string error;
            if (script.save(error)) {
                verdict.saved = script.path();
            } else {
                verdict.error = error;
            }
            verdict.redraw = true;
            return true;
        }
        case PanelKeyName::PreviousKey:
        case PanelKeyName::NextKey: {
            const auto& rows = keys[track].keys;
            const int count = static_cast<int>(rows.size());
            int index = 0;
            if (selected_) {
                index = std::clamp(selected_->key + (key.name == PanelKeyName::NextKey ? 1 : -1), 0, count - 1);
            } else if (key.name == PanelKeyName::NextKey) {
                while (index + 1 < count && rows[index].time < playhead) ++index;
            } else {
                index = count - 1;
                while (index > 0 && rows[index].time >= playhead) --index;
            }
            selected_ = KeyPoint{track, index, selected_ ? selected_->component : 0};
            chosen_.insert(track);
            // The key in view.
            const double t = rows[index].time;
            if (std::abs(t - (playhead + offsetSeconds_)) > windowSeconds_ * 0.45) offsetSeconds_ = t - playhead;
            verdict.redraw = true;
            return true;
        }
        case PanelKeyName::Insert: {
            if (!editable) return true;
            const float t = static_cast<float>(playhead);
            const TrackValue value = EvaluateTrack(script.tracks()[track], t);
            int added = 0;
            const script::Tracks more = addedKey(keys, track, t, value.values, added);
            selected_ = KeyPoint{track, added, selected_ ? selected_->component : 0};
            chosen_.insert(track);
            edit(script, more, verdict);
            return true;
        }
        case PanelKeyName::Delete: {
            if (!editable || !selected_) return true;
            if (const auto fewer = removedKey(keys, selected_->track, selected_->key)) {
                const KeyPoint gone = *selected_;
                selected_.reset();
                edit(script, *fewer, verdict);
                if (gone.key < static_cast<int>((*fewer)[gone.track].keys.size())) selected_ = gone;
            }
            return true;
        }
        case PanelKeyName::Left:
        case PanelKeyName::Right:
        case PanelKeyName::Up:
        case PanelKeyName::Down: {
            if (!selected_) return false;  // the arrows seek
            if (!editable) return true;
            const double timeStep = key.shift ? kFineSeconds : kFrameSeconds;
            const double valueStep = key.shift ? kFineValueStep : kValueStep;
            if (key.name == PanelKeyName::Left || key.name == PanelKeyName::Right) {
                edit(script, movedKey(keys, *selected_, key.name == PanelKeyName::Left ? -timeStep : timeStep, 0.0f),
                     verdict);
            } else {
                script::Tracks stepped = keys;
                float& value = stepped[selected_->track].keys[selected_->key].values[selected_->component];
                value = steppedValue(value, key.name == PanelKeyName::Up ? valueStep : -valueStep);
                edit(script, stepped, verdict);
            }
            return true;
        }
    }
    return false;
}

void TrackPanel::draw(const PanelInput& input, LiveScript& script, double playhead, int width, int height,
                      PanelVerdict& verdict) {
    if (!started_) return;
    followReading(script);
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    const double now = steadySeconds();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DeltaTime = static_cast<float>(std::max(1e-3, now - lastFrame_));
    lastFrame_ = now;
    const bool inside = input.mouseX >= 0.0f && input.mouseY >= 0.0f;
    io.MousePos = inside ? ImVec2(input.mouseX, input.mouseY) : ImVec2(-FLT_MAX, -FLT_MAX);
    io.MouseDown[0] = input.leftButton;
    io.MouseWheel = input.wheel;
    io.KeyShift = input.shift;
    const bool pressed = input.leftButton && !wasDown_;
    const bool released = !input.leftButton && wasDown_;
    wasDown_ = input.leftButton;

    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    const float top = std::floor(static_cast<float>(height) * 0.4f);
    ImGui::SetNextWindowPos(ImVec2(0.0f, top));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), static_cast<float>(height) - top));
    ImGui::SetNextWindowBgAlpha(0.8f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(4.0f, 2.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4.0f, 1.0f));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
    ImGui::Begin("tracks", nullptr, flags);

    const script::Tracks& keys = script.keys();
    const TrackTable& tracks = script.tracks();
    // The line above: what is chosen, or how to edit.
    char line[256];
    const std::string file = std::filesystem::path(script.path()).filename().string();
    if (!script.editable()) {
        std::snprintf(line, sizeof line, "built-in script, read-only: to edit, orvanth-view --script animation/script.keys");
    } else if (selected_) {
        const script::Key& key = keys[selected_->track].keys[selected_->key];
        std::snprintf(line, sizeof line, "%s%s  %s.%s  key %d  t %s  %s", file.c_str(),
                      script.unsaved() ? " *" : "", kTrackShapes[selected_->track].name,
                      kComponentNames[selected_->component], selected_->key + 1, script::formatTime(key.time).c_str(),
                      script::formatValue(key.values[selected_->component]).c_str());
    } else {
        std::snprintf(line, sizeof line, "%s%s", file.c_str(), script.unsaved() ? " *" : "");
    }
    ImGui::TextUnformatted(line);

    // The tracks by name; a click chooses or drops one.
    const float listWidth = std::min(150.0f, std::floor(static_cast<float>(width) * 0.32f));
    ImGui::BeginChild("track list", ImVec2(listWidth, 0.0f), false);
    for (int i = 0; i < kTrackCount; ++i) {
        const bool chosen = chosen_.contains(i);
        if (ImGui::Selectable(kTrackShapes[i].name, chosen)) {
            if (chosen) {
                chosen_.erase(i);
            } else {
                chosen_.insert(i);
            }
            verdict.redraw = true;
        }
    }
    ImGui::EndChild();
    ImGui::SameLine();

    // The curves.
    CurveArea area;
    area.min = ImGui::GetCursorScreenPos();
    const ImVec2 room = ImGui::GetContentRegionAvail();
    area.max = ImVec2(area.min.x + std::max(room.x, 8.0f), area.min.y + std::max(room.y, 8.0f));
    ImGui::InvisibleButton("curves", ImVec2(area.max.x - area.min.x, area.max.y - area.min.y));
    const double centre = playhead + offsetSeconds_;
    area.start = centre - windowSeconds_ / 2.0;
    area.end = centre + windowSeconds_ / 2.0;
    if (dragStart_) {
        area.low = dragLow_;
        area.high = dragHigh_;
    } else {
        std::tie(area.low, area.high) = valueSpan(chosen_, tracks, area.start, area.end);
    }
    const bool overCurves = inside && area.contains(input.mouseX, input.mouseY);

    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->PushClipRect(area.min, area.max, true);
    drawList->AddRectFilled(area.min, area.max, IM_COL32(20, 20, 24, 200));
    if (area.low < 0.0f && area.high > 0.0f) {
        drawList->AddLine(ImVec2(area.min.x, area.y(0.0f)), ImVec2(area.max.x, area.y(0.0f)), IM_COL32(80, 80, 80, 255));
    }
    for (const double cut : cameraCutTimes(tracks)) {
        if (cut < area.start || cut > area.end) continue;
        drawList->AddLine(ImVec2(area.x(cut), area.min.y), ImVec2(area.x(cut), area.max.y), IM_COL32(160, 160, 160, 160));
    }
    const int columns = std::max(2, static_cast<int>(area.max.x - area.min.x));
    std::vector<ImVec2> points(static_cast<std::size_t>(columns));
    std::optional<KeyPoint> nearest;
    float nearestDistance = kPickPixels;
    selectedAt_.reset();
    for (const int i : chosen_) {
        const ParameterTrack& track = tracks[i];
        for (int k = 0; k < track.componentCount; ++k) {
            for (int c = 0; c < columns; ++c) {
                const float px = area.min.x + static_cast<float>(c);
                points[static_cast<std::size_t>(c)] =
                    ImVec2(px, area.y(EvaluateTrack(track, static_cast<float>(area.timeAt(px))).values[k]));
            }
            drawList->AddPolyline(points.data(), columns, kComponentColours[k], 0, 1.0f);
        }
        for (int row = 0; row < track.keyCount; ++row) {
            const float* key = track.keys + row * (track.componentCount + 1);
            if (key[0] < area.start || key[0] > area.end) continue;
            for (int k = 0; k < track.componentCount; ++k) {
                const ImVec2 at(area.x(key[0]), area.y(key[1 + k]));
                const KeyPoint point{i, row, k};
                const bool isSelected = selected_ && *selected_ == point;
                if (isSelected) selectedAt_ = std::array<float, 2>{at.x, at.y};
                const float r = isSelected ? 3.5f : 2.0f;
                drawList->AddRectFilled(ImVec2(at.x - r, at.y - r), ImVec2(at.x + r, at.y + r),
                                        isSelected ? IM_COL32(255, 255, 255, 255) : kComponentColours[k]);
                const float distance = std::hypot(at.x - input.mouseX, at.y - input.mouseY);
                if (overCurves && distance < nearestDistance) {
                    nearestDistance = distance;
                    nearest = point;
                }
            }
        }
    }
    drawList->AddLine(ImVec2(area.x(playhead), area.min.y), ImVec2(area.x(playhead), area.max.y),
                      IM_COL32(255, 255, 255, 220), 1.0f);
    drawList->PopClipRect();

    // The mouse on the curves: a press on a key chooses it and starts a drag, elsewhere it seeks; the wheel zooms
    // about the time under the pointer, with Shift it scrolls.
    if (overCurves && pressed) {
        if (nearest) {
            selected_ = nearest;
            if (script.editable()) {
                dragStart_ = keys;
                dragTime_ = static_cast<float>(area.timeAt(input.mouseX));
                dragValue_ = area.valueAt(input.mouseY);
                dragLow_ = area.low;
                dragHigh_ = area.high;
            }
        } else {
            selected_.reset();
            verdict.seekTo = area.timeAt(input.mouseX);
        }
        verdict.redraw = true;
    }
    if (dragStart_ && !selected_) dragStart_.reset();
    if (dragStart_ && input.leftButton) {
        const double seconds = area.timeAt(input.mouseX) - dragTime_;
        const float delta = area.valueAt(input.mouseY) - dragValue_;
        script.setKeys(movedKey(*dragStart_, *selected_, seconds, delta));
        verdict.edited = verdict.redraw = true;
    }
    if (dragStart_ && released) {
        const script::Key& before = (*dragStart_)[selected_->track].keys[selected_->key];
        const script::Key& after = script.keys()[selected_->track].keys[selected_->key];
        if (before.time != after.time || before.values != after.values) history_.record(*dragStart_);
        dragStart_.reset();
        verdict.redraw = true;
    }
    if (overCurves && input.wheel != 0.0f) {
        if (input.shift) {
            offsetSeconds_ -= static_cast<double>(input.wheel) * windowSeconds_ * 0.1;
        } else {
            const double under = area.timeAt(input.mouseX);
            const double zoomed = std::clamp(windowSeconds_ * std::pow(0.8, input.wheel), 0.05, 300.0);
            // The time under the pointer stays where it is.
            const double fraction = (under - area.start) / windowSeconds_;
            offsetSeconds_ = under - fraction * zoomed + zoomed / 2.0 - playhead;
            windowSeconds_ = zoomed;
        }
        verdict.redraw = true;
    }

    ImGui::End();
    ImGui::PopStyleVar(2);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace orvanth::view
