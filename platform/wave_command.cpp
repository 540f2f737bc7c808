/*
 * Turns a command string into a typed request or an error code, touching no file or device. The
 * text is split into words first, then the first word, in lower case, picks the parser for the
 * rest. Each parser gets the whole word list, so words[0] is the verb and words[1] the file or
 * alias. The first error found ends the parse and leaves the command default-constructed, so error
 * has to be checked before command is used.
 */
#include "platform/wave_command.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace orvanth::platform {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string lowerCase(std::string_view word) {
    std::string lower(word);
    // Goes through unsigned char because std::tolower is undefined for negative values other than
    // EOF, which bytes above 127 become where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Splits at white space. A word that starts with a double quote runs to the next double quote, which must end
// the word; a double quote anywhere else is malformed.
MCIERROR splitWords(std::string_view text, std::vector<std::string>& words) {
    std::size_t at = 0;
    while (true) {
        while (at < text.size() && isSpace(text[at])) ++at;
        if (at == text.size()) return 0;
        if (text[at] == '"') {
            const std::size_t close = text.find('"', at + 1);
            if (close == std::string_view::npos) return MCIERR_NO_CLOSING_QUOTE;
            if (close + 1 < text.size() && !isSpace(text[close + 1])) return MCIERR_EXTRA_CHARACTERS;
            // Empty quotes still add a word, an empty one, which counts in the parsers' size
            // checks.
            words.emplace_back(text.substr(at + 1, close - at - 1));
            at = close + 1;
            continue;
        }
        const std::size_t start = at;
        while (at < text.size() && !isSpace(text[at])) {
            if (text[at] == '"') return MCIERR_EXTRA_CHARACTERS;
            ++at;
        }
        words.emplace_back(text.substr(start, at - start));
    }
}

ParsedWaveCommand failure(MCIERROR error) { return {error, {}}; }

ParsedWaveCommand parseOpen(const std::vector<std::string>& words) {
    if (words.size() < 2) return failure(MCIERR_MISSING_PARAMETER);
    // The file name keeps its case, unlike the alias.
    WaveOpenCommand open{words[1], {}};
    bool typed = false;
    // Options are read in pairs: for open a.wav type waveaudio alias s, i is 2, then 4, and the
    // loop ends at 6. A repeated alias replaces the earlier one.
    for (std::size_t i = 2; i < words.size(); i += 2) {
        const std::string keyword = lowerCase(words[i]);
        if (keyword != "type" && keyword != "alias") return failure(MCIERR_UNRECOGNIZED_KEYWORD);
        if (i + 1 == words.size()) return failure(MCIERR_MISSING_PARAMETER);
        if (keyword == "type") {
            if (lowerCase(words[i + 1]) != "waveaudio") return failure(MCIERR_INVALID_DEVICE_NAME);
            typed = true;
        } else {
            open.alias = lowerCase(words[i + 1]);
        }
    }
    // Catches both an absent alias and one given as empty quotes.
    if (!typed || open.alias.empty()) return failure(MCIERR_MISSING_PARAMETER);
    return {0, open};
}

ParsedWaveCommand parsePlay(const std::vector<std::string>& words) {
    if (words.size() < 2) return failure(MCIERR_MISSING_PARAMETER);
    WavePlayCommand play{lowerCase(words[1]), false};
    for (std::size_t i = 2; i < words.size(); ++i) {
        if (lowerCase(words[i]) != "notify") return failure(MCIERR_UNRECOGNIZED_KEYWORD);
        play.notify = true;
    }
    return {0, play};
}

ParsedWaveCommand parseClose(const std::vector<std::string>& words) {
    if (words.size() < 2) return failure(MCIERR_MISSING_PARAMETER);
    if (words.size() > 2) return failure(MCIERR_UNRECOGNIZED_KEYWORD);
    return {0, WaveCloseCommand{lowerCase(words[1])}};
}

}  // namespace

ParsedWaveCommand parseWaveCommand(std::string_view text) {
    std::vector<std::string> words;
    // A quoting error is reported ahead of an unknown verb.
    if (const MCIERROR error = splitWords(text, words); error != 0) return failure(error);
    if (words.empty()) return failure(MCIERR_UNRECOGNIZED_COMMAND);
    const std::string verb = lowerCase(words[0]);
    if (verb == "open") return parseOpen(words);
    if (verb == "play") return parsePlay(words);
    if (verb == "close") return parseClose(words);
    return failure(MCIERR_UNRECOGNIZED_COMMAND);
}

}  // namespace orvanth::platform
