#pragma once
// A script read at run time as a track table, beside the built-in one: the evaluation, the upload and the tools
// take either. The demo itself only ever uses the built-in table.
#include <array>
#include <memory>
#include <vector>

#include "animation/parameter_tracks.h"
#include "animation/script_text.h"

namespace orvanth {

// The tracks' keys row after row, and the table that points into them.
struct ScriptTable {
    std::array<std::vector<float>, kTrackCount> rows;
    TrackTable tracks{};
};

// The table of `tracks` (each with at least one key). Held by a pointer: the table points into its own rows.
std::unique_ptr<const ScriptTable> scriptTable(const script::Tracks& tracks);

// The keys of a track table, as a script without text holds them (no key has a line).
script::Tracks tracksOf(const TrackTable& table);

}  // namespace orvanth
