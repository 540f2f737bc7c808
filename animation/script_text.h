#pragma once
// The script as a text a person writes (animation/script.keys): read strictly into the keys of its 21 tracks, and
// written back with other keys in place, every untouched row and comment as it was. Needs nothing but the
// standard library: the build's table generator links it on the build machine, whatever the demo is built for.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "animation/track_shapes.h"

namespace orvanth::script {

// The most a script may hold: ten times the demo's own.
inline constexpr std::size_t kMostScriptBytes = 1 << 20;

inline constexpr int kScriptTrackCount = static_cast<int>(kTrackShapes.size());

struct Key {
    float time = 0.0f;
    std::array<float, 4> values{};  // the first componentCount entries are meaningful
    int line = -1;                  // the index of its row among the text's lines; -1 for a key the text lacks
};

struct Track {
    int headerLine = -1;    // the index of its `track` line
    std::vector<Key> keys;  // in time order, at least one
};

using Tracks = std::array<Track, kScriptTrackCount>;

struct Script {
    std::vector<std::string> lines;  // the text cut at each line break, without them: joined again it is the text
    Tracks tracks;                   // in kTrackShapes order
};

// A script, or the one line that says what is wrong with the text: "FILE:LINE: what".
struct ScriptRead {
    std::optional<Script> script;
    std::string problem;
};

// Reads `text`; problems are told as in the file `fileName`.
ScriptRead readScript(std::string_view text, std::string_view fileName);

// The text of the file at `path`, a regular file, cut after kMostScriptBytes + 1 bytes (so that the reader can
// tell it is too long); nothing, with the line that says why in `problem`, when it cannot be read.
std::optional<std::string> readScriptText(const std::string& path, std::string& problem);

// Reads the file at `path`: a regular file of at most kMostScriptBytes.
ScriptRead readScriptFile(const std::string& path);

// The text of `script` with `tracks` in place of its keys: each key whose line is one of the script's rows takes
// that row's place (its text unchanged where its time and values are), a key without a line is written after the
// key before it, and a row whose key is gone is left out. Keys that keep their lines must keep their order.
std::string writeScript(const Script& script, const Tracks& tracks);

// A time or value word as the reader reads it: nothing for a word that is none.
std::optional<float> parseTime(std::string_view word);
std::optional<float> parseValue(std::string_view word);

// Words that read back as exactly `t` and `value`: the shortest decimal number, but for a time that needs more
// than four decimals, T+step, T-frame, T+frame or T+frame+step from a T of at most three where one fits.
std::string formatTime(float t);
std::string formatValue(float value);

}  // namespace orvanth::script
