// Parsing of the MCI command strings that wave playback understands.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/wave_command.h"

namespace orvanth::platform {

// Readable failure output for the parsed commands.
void PrintTo(const WaveCommand& command, std::ostream* out) {
    // GoogleTest finds PrintTo through the argument's namespace, which is why it stands in
    // orvanth::platform and not in the unnamed namespace below.
    std::visit(
        [out](const auto& request) {
            using Request = std::decay_t<decltype(request)>;
            // The requests have different fields, so the branches must be if constexpr: a plain if
            // would have to compile request.file for a play command too.
            if constexpr (std::is_same_v<Request, WaveOpenCommand>)
                *out << "open file=[" << request.file << "] alias=[" << request.alias << "]";
            if constexpr (std::is_same_v<Request, WavePlayCommand>)
                *out << "play alias=[" << request.alias << "] notify=" << request.notify;
            if constexpr (std::is_same_v<Request, WaveCloseCommand>) *out << "close alias=[" << request.alias << "]";
        },
        command);
}

namespace {

// One accepted command string and the request it must become, compared field by field through the
// request's own equality.
struct Understood {
    const char* text;
    WaveCommand expected;
};

class UnderstoodCommand : public testing::TestWithParam<Understood> {};

// The error is asserted first, because the parsed command is worth comparing only when parsing
// succeeded.
TEST_P(UnderstoodCommand, ParsesToItsRequest) {
    const ParsedWaveCommand parsed = parseWaveCommand(GetParam().text);
    ASSERT_EQ(parsed.error, 0u) << GetParam().text;
    EXPECT_EQ(parsed.command, GetParam().expected) << GetParam().text;
}

// The rows with tabs, repeated blanks and trailing blanks show that white space only separates
// words, while blanks inside quotes belong to the file name. An empty quoted name still parses; it
// counts as a name that was given, not as a missing parameter.
INSTANTIATE_TEST_SUITE_P(
    Table, UnderstoodCommand,
    testing::Values(
        // The demo's own two commands, exactly as it sends them.
        Understood{"open \"soundtrack.wav\" type Waveaudio alias wav", WaveOpenCommand{"soundtrack.wav", "wav"}},
        Understood{"play wav notify", WavePlayCommand{"wav", true}},
        Understood{"play wav", WavePlayCommand{"wav", false}},
        Understood{"close wav", WaveCloseCommand{"wav"}},
        // Keywords in any order and any case; aliases are folded to lower case, file names are kept as written.
        Understood{"OPEN \"Music/Track One.WAV\" ALIAS Song TYPE WAVEAUDIO", WaveOpenCommand{"Music/Track One.WAV", "song"}},
        Understood{"open plain.wav type waveaudio alias x", WaveOpenCommand{"plain.wav", "x"}},
        Understood{"  open\t\"a b.wav\"   type waveaudio  alias  wav  ", WaveOpenCommand{"a b.wav", "wav"}},
        Understood{"Play WAV Notify", WavePlayCommand{"wav", true}},
        Understood{"open \"\" type waveaudio alias wav", WaveOpenCommand{"", "wav"}}));

// One command string that must not parse, and the exact error it must give.
struct Refused {
    const char* text;
    MCIERROR error;
};

class RefusedCommand : public testing::TestWithParam<Refused> {};

// Only the error is compared; what the command part holds after a refusal is left open.
TEST_P(RefusedCommand, GivesItsErrorResult) {
    EXPECT_EQ(parseWaveCommand(GetParam().text).error, GetParam().error) << GetParam().text;
}

// The rows also fix which error wins. A verb must match as a whole word, so "opened" is unknown
// and not an open with something extra. A keyword without its value, as in a final "alias", counts
// as a missing parameter, while a known keyword with a foreign value, "type sequencer", is a
// device name error. A quote inside an unquoted word, or text directly after a closing quote,
// gives extra characters: in "sound"track.wav" the name ends after sound and the t is already too
// much.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedCommand,
    testing::Values(
        // Unknown or missing verbs.
        Refused{"", MCIERR_UNRECOGNIZED_COMMAND},
        Refused{"   ", MCIERR_UNRECOGNIZED_COMMAND},
        Refused{"stop wav", MCIERR_UNRECOGNIZED_COMMAND},
        Refused{"seek wav to start", MCIERR_UNRECOGNIZED_COMMAND},
        Refused{"opened \"soundtrack.wav\" type waveaudio alias wav", MCIERR_UNRECOGNIZED_COMMAND},
        // Missing parts.
        Refused{"open", MCIERR_MISSING_PARAMETER},
        Refused{"open \"soundtrack.wav\"", MCIERR_MISSING_PARAMETER},
        Refused{"open \"soundtrack.wav\" type waveaudio", MCIERR_MISSING_PARAMETER},
        Refused{"open \"soundtrack.wav\" alias wav", MCIERR_MISSING_PARAMETER},
        Refused{"open \"soundtrack.wav\" type waveaudio alias", MCIERR_MISSING_PARAMETER},
        Refused{"play", MCIERR_MISSING_PARAMETER},
        Refused{"close", MCIERR_MISSING_PARAMETER},
        // Keywords and device types that are not ours.
        Refused{"open \"soundtrack.wav\" type sequencer alias wav", MCIERR_INVALID_DEVICE_NAME},
        Refused{"open \"soundtrack.wav\" type waveaudio alias wav shareable", MCIERR_UNRECOGNIZED_KEYWORD},
        Refused{"play wav notify wait", MCIERR_UNRECOGNIZED_KEYWORD},
        Refused{"play wav from 0", MCIERR_UNRECOGNIZED_KEYWORD},
        Refused{"close wav now", MCIERR_UNRECOGNIZED_KEYWORD},
        // Wrong quoting.
        Refused{"open \"soundtrack.wav type Waveaudio alias wav", MCIERR_NO_CLOSING_QUOTE},
        Refused{"open soundtrack.wav\" type Waveaudio alias wav", MCIERR_EXTRA_CHARACTERS},
        Refused{"open \"soundtrack.wav\"type Waveaudio alias wav", MCIERR_EXTRA_CHARACTERS},
        Refused{"open \"sound\"track.wav\" type Waveaudio alias wav", MCIERR_EXTRA_CHARACTERS},
        Refused{"play \"wav notify", MCIERR_NO_CLOSING_QUOTE}));

}  // namespace
}  // namespace orvanth::platform
