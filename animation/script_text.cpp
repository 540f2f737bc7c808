#include "animation/script_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>

#include "animation/key_times.h"

namespace orvanth::script {

namespace {

struct Word {
    std::string_view text;
    std::size_t start = 0;  // its column in the line
};

// A line's words before its comment, and where the comment starts (npos for none).
struct LineWords {
    std::vector<Word> words;
    std::size_t comment = std::string_view::npos;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

LineWords wordsOf(std::string_view line) {
    LineWords result;
    result.comment = line.find('#');
    const std::string_view body = line.substr(0, result.comment);
    std::size_t i = 0;
    while (i < body.size()) {
        while (i < body.size() && isBlank(body[i])) ++i;
        const std::size_t start = i;
        while (i < body.size() && !isBlank(body[i])) ++i;
        if (i > start) result.words.push_back({body.substr(start, i - start), start});
    }
    return result;
}

// The ways a time may be written besides a plain number, as their offsets from the number before them.
struct TimeSuffix {
    std::string_view text;
    double (*after)(double);
};
constexpr TimeSuffix kTimeSuffixes[] = {
    {"+frame+step", [](double t) { return static_cast<double>(keytime::plusFrameStep(t)); }},
    {"+step", [](double t) { return static_cast<double>(keytime::plusStep(t)); }},
    {"-frame", [](double t) { return static_cast<double>(keytime::minusFrame(t)); }},
    {"+frame", [](double t) { return static_cast<double>(keytime::plusFrame(t)); }},
};

template <typename Number>
std::optional<Number> wholeNumber(std::string_view word) {
    Number value{};
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string fileLine(std::string_view fileName, std::size_t lineIndex, const std::string& what) {
    return std::string(fileName) + ":" + std::to_string(lineIndex + 1) + ": " + what;
}

std::string quoted(std::string_view word) { return "'" + std::string(word) + "'"; }

std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

bool sameKey(const Key& a, const Key& b, int componentCount) {
    if (bitsOf(a.time) != bitsOf(b.time)) return false;
    for (int k = 0; k < componentCount; ++k) {
        if (bitsOf(a.values[k]) != bitsOf(b.values[k])) return false;
    }
    return true;
}

// A row for `key`, laid out like `pattern` (a row of the same track) where it fits: the time where the pattern's
// starts, each value ending where the pattern's does, the pattern's comment kept where it stood.
std::string rowText(const Key& key, int componentCount, std::string_view pattern, bool keepComment) {
    const LineWords layout = wordsOf(pattern);
    std::string text(pattern.substr(0, layout.words.empty() ? 0 : layout.words[0].start));
    if (layout.words.empty()) text = "  ";
    text += formatTime(key.time);
    for (int k = 0; k < componentCount; ++k) {
        const std::string word = formatValue(key.values[k]);
        const std::size_t index = static_cast<std::size_t>(k) + 1;
        std::size_t end = text.size() + 1 + word.size();
        if (index < layout.words.size()) {
            end = std::max(end, layout.words[index].start + layout.words[index].text.size());
        }
        text.append(end - word.size() - text.size(), ' ');
        text += word;
    }
    if (keepComment && layout.comment != std::string_view::npos) {
        text.append(layout.comment > text.size() ? layout.comment - text.size() : 2, ' ');
        text += pattern.substr(layout.comment);
    }
    return text;
}

}  // namespace

std::optional<float> parseTime(std::string_view word) {
    for (const TimeSuffix& suffix : kTimeSuffixes) {
        if (word.size() <= suffix.text.size() || !word.ends_with(suffix.text)) continue;
        const std::optional<double> base = wholeNumber<double>(word.substr(0, word.size() - suffix.text.size()));
        if (!base) return std::nullopt;
        const float t = static_cast<float>(suffix.after(*base));
        if (!std::isfinite(t)) return std::nullopt;
        return t;
    }
    return wholeNumber<float>(word);
}

std::optional<float> parseValue(std::string_view word) { return wholeNumber<float>(word); }

std::string formatValue(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string formatTime(float t) {
    // A plain number where it has at most four decimals, else a cut word from a number of at most three where one
    // fits (a frame or a step from a time on the music's grid).
    const std::string plain = formatValue(t);
    const std::size_t point = plain.find('.');
    const bool exponent = plain.find('e') != std::string::npos;
    if (!exponent && (point == std::string::npos || plain.size() - point - 1 <= 4)) return plain;
    std::string best;
    for (const TimeSuffix& suffix : kTimeSuffixes) {
        const double offset = suffix.after(0.0);
        const double base = std::round((static_cast<double>(t) - offset) * 1000.0) / 1000.0;
        char text[32];
        const auto result = std::to_chars(text, text + sizeof text, base, std::chars_format::fixed, 3);
        std::string number(text, result.ptr);
        while (number.back() == '0') number.pop_back();
        if (number.back() == '.') number.pop_back();
        const std::string word = number + std::string(suffix.text);
        const std::optional<float> back = parseTime(word);
        if (back && bitsOf(*back) == bitsOf(t) && (best.empty() || word.size() < best.size())) best = word;
    }
    return best.empty() ? plain : best;
}

ScriptRead readScript(std::string_view text, std::string_view fileName) {
    ScriptRead read;
    if (text.size() > kMostScriptBytes) {
        read.problem = fileLine(fileName, 0,
                                "the script is larger than " + std::to_string(kMostScriptBytes) + " bytes, the most it may be");
        return read;
    }
    Script script;
    for (std::size_t from = 0;;) {
        const std::size_t end = text.find('\n', from);
        script.lines.emplace_back(text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
        if (end == std::string_view::npos) break;
        from = end + 1;
    }

    int current = -1;  // the track whose rows follow
    const auto fail = [&](std::size_t line, const std::string& what) {
        read.problem = fileLine(fileName, line, what);
        return read;
    };
    const auto noRows = [&](int track) { return script.tracks[track].keys.empty(); };
    for (std::size_t line = 0; line < script.lines.size(); ++line) {
        std::string_view content = script.lines[line];
        // A byte-order mark some editors put first is no word (the text keeps it).
        if (line == 0 && content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
        const LineWords parts = wordsOf(content);
        const std::vector<Word>& words = parts.words;
        if (words.empty()) continue;
        if (words[0].text == "track") {
            if (current >= 0 && noRows(current)) {
                return fail(script.tracks[current].headerLine,
                            "track " + quoted(kTrackShapes[current].name) + " has no rows");
            }
            if (words.size() != 3) return fail(line, "a track line is 'track NAME COMPONENTS'");
            const int track = trackIndexOf(words[1].text);
            if (track < 0) return fail(line, "no track is named " + quoted(words[1].text));
            if (script.tracks[track].headerLine >= 0) {
                return fail(line, "track " + quoted(words[1].text) + " again (it starts at line " +
                                      std::to_string(script.tracks[track].headerLine + 1) + ")");
            }
            const int components = kTrackShapes[track].componentCount;
            if (words[2].text != std::to_string(components)) {
                return fail(line, "track " + quoted(words[1].text) + " has " + std::to_string(components) +
                                      " components, not " + quoted(words[2].text));
            }
            script.tracks[track].headerLine = static_cast<int>(line);
            current = track;
            continue;
        }
        if (current < 0) return fail(line, "a row before the first 'track NAME COMPONENTS' line");
        const int components = kTrackShapes[current].componentCount;
        if (words.size() != static_cast<std::size_t>(components) + 1) {
            return fail(line, "a row of " + quoted(kTrackShapes[current].name) + " is a time and " +
                                  std::to_string(components) + (components == 1 ? " value" : " values") + ", not " +
                                  std::to_string(words.size() - 1));
        }
        Key key;
        key.line = static_cast<int>(line);
        const std::optional<float> time = parseTime(words[0].text);
        if (!time) {
            return fail(line, quoted(words[0].text) +
                                  " is not a time (a number, or T+step, T-frame, T+frame, T+frame+step)");
        }
        key.time = *time;
        for (int k = 0; k < components; ++k) {
            const std::string_view word = words[static_cast<std::size_t>(k) + 1].text;
            const std::optional<float> value = parseValue(word);
            if (!value) return fail(line, quoted(word) + " is not a number");
            key.values[k] = *value;
        }
        std::vector<Key>& keys = script.tracks[current].keys;
        if (!keys.empty() && key.time < keys.back().time) {
            return fail(line, "the time " + quoted(words[0].text) + " comes before the row above's (" +
                                  formatTime(keys.back().time) + ")");
        }
        keys.push_back(key);
    }
    std::size_t lastLine = script.lines.size() - 1;
    if (lastLine > 0 && script.lines[lastLine].empty()) --lastLine;
    if (current >= 0 && noRows(current)) {
        return fail(script.tracks[current].headerLine, "track " + quoted(kTrackShapes[current].name) + " has no rows");
    }
    for (int track = 0; track < kScriptTrackCount; ++track) {
        if (script.tracks[track].headerLine < 0) {
            return fail(lastLine, "track " + quoted(kTrackShapes[track].name) + " is missing");
        }
    }
    read.script = std::move(script);
    return read;
}

std::optional<std::string> readScriptText(const std::string& path, std::string& problem) {
    std::error_code error;
    // Anything but a regular file is refused before it is opened: a FIFO's open would wait for ever.
    if (!std::filesystem::is_regular_file(path, error)) {
        problem = path + ": " + (std::filesystem::exists(path, error) ? "not a regular file" : "no such file");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text(kMostScriptBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad() || (!in && !in.eof())) {
        problem = path + ": cannot be read";
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

ScriptRead readScriptFile(const std::string& path) {
    ScriptRead read;
    const std::optional<std::string> text = readScriptText(path, read.problem);
    if (!text) return read;
    return readScript(*text, path);
}

std::string writeScript(const Script& script, const Tracks& tracks) {
    // What each original row line holds: its track and its key as read.
    struct RowOf {
        int track;
        const Key* original;
    };
    std::map<int, RowOf> rows;
    std::map<int, int> headers;  // header line -> track
    for (int track = 0; track < kScriptTrackCount; ++track) {
        headers[script.tracks[track].headerLine] = track;
        for (const Key& key : script.tracks[track].keys) rows[key.line] = {track, &key};
    }
    // For each track, where each kept line's key sits among the new keys.
    std::array<std::map<int, std::size_t>, kScriptTrackCount> kept;
    for (int track = 0; track < kScriptTrackCount; ++track) {
        for (std::size_t i = 0; i < tracks[track].keys.size(); ++i) {
            const int line = tracks[track].keys[i].line;
            if (rows.contains(line) && rows.at(line).track == track) kept[track][line] = i;
        }
    }

    std::string text;
    bool first = true;
    const auto emit = [&](std::string_view line) {
        if (!first) text += '\n';
        text += line;
        first = false;
    };
    // The keys from index `from` on that the text lacks, each laid out like `pattern`.
    const auto emitNewFrom = [&](int track, std::size_t from, std::string_view pattern) {
        const std::vector<Key>& keys = tracks[track].keys;
        const int components = kTrackShapes[track].componentCount;
        for (std::size_t i = from; i < keys.size(); ++i) {
            if (kept[track].contains(keys[i].line)) break;
            emit(rowText(keys[i], components, pattern, false));
        }
    };
    for (std::size_t index = 0; index < script.lines.size(); ++index) {
        const int line = static_cast<int>(index);
        const std::string& original = script.lines[index];
        if (const auto header = headers.find(line); header != headers.end()) {
            emit(original);
            const int track = header->second;
            const std::string pattern =
                script.tracks[track].keys.empty() ? std::string() : script.lines[script.tracks[track].keys[0].line];
            emitNewFrom(track, 0, pattern);
            continue;
        }
        const auto row = rows.find(line);
        if (row == rows.end()) {
            emit(original);
            continue;
        }
        const int track = row->second.track;
        const auto place = kept[track].find(line);
        if (place == kept[track].end()) continue;  // its key is gone
        const Key& key = tracks[track].keys[place->second];
        const int components = kTrackShapes[track].componentCount;
        emit(sameKey(key, *row->second.original, components) ? original : rowText(key, components, original, true));
        emitNewFrom(track, place->second + 1, original);
    }
    return text;
}

}  // namespace orvanth::script
