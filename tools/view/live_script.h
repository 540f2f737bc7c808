#pragma once
// The viewer's script: the built-in one, or a script file read and watched like the shader files. A save that
// reads replaces the keys; one that does not keeps the last good keys and says its FILE:LINE: what. The track
// panel's edits go through here, so the picture follows each at once, and are written back into the file.
#include <memory>
#include <optional>
#include <string>

#include "animation/script_tracks.h"
#include "tools/view/shader_sources.h"

namespace orvanth::view {

class LiveScript {
public:
    // Reads the script file at `path`; false with the reader's one line in `problem` when it does not read.
    bool open(const std::string& path, std::string& problem);

    // With a file: a change that has settled is read again. True when the keys or the problem changed.
    bool poll();

    bool editable() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    // The table the picture is drawn with: the file's keys with the edits, or the built-in script.
    const TrackTable& tracks() const { return table_ ? table_->tracks : kParameterTracks; }
    const script::Tracks& keys() const { return keys_; }
    // "FILE:LINE: what" of the last save that did not read; empty while the file reads.
    const std::string& problem() const { return problem_; }
    // Counts the keys read from the file: an edit's undo history belongs to one reading.
    int reading() const { return reading_; }
    // The wall-clock time (seconds since the epoch) of the file change read last.
    double changedAt() const { return stamp_ ? static_cast<double>(stamp_->modifiedNs) * 1e-9 : 0.0; }

    // Edited keys (with a file only): the table follows at once.
    void setKeys(const script::Tracks& keys);
    // Whether the keys differ from the file's.
    bool unsaved() const { return unsaved_; }
    // Writes the keys into the file, whole or not at all; false with one line in `error`.
    bool save(std::string& error);

private:
    // A reading of the file replaces the keys and ends any edits and problem.
    void take(script::Script script);

    std::string path_;
    std::optional<script::Script> script_;  // the reading the edits are written into
    script::Tracks keys_ = tracksOf(kParameterTracks);
    std::unique_ptr<const ScriptTable> table_;
    std::optional<FileStamp> stamp_;
    std::string text_;  // the file's text as last read or written
    std::string problem_;
    int reading_ = 0;
    bool unsaved_ = false;
};

}  // namespace orvanth::view
