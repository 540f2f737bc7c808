#pragma once
// The MCI command strings that wave playback understands, parsed without side effects:
//   open <file> type waveaudio alias <name>   (file in double quotes when it holds spaces; keywords in any order)
//   play <alias> [notify]
//   close <alias>
// Keywords, the device type and aliases are case-insensitive; aliases come back in lower case.
#include <string>
#include <string_view>
#include <variant>

#include "platform/win32_standin.h"

namespace orvanth::platform {

struct WaveOpenCommand {
    std::string file;
    std::string alias;
    bool operator==(const WaveOpenCommand&) const = default;
};

struct WavePlayCommand {
    std::string alias;
    bool notify = false;
    bool operator==(const WavePlayCommand&) const = default;
};

struct WaveCloseCommand {
    std::string alias;
    bool operator==(const WaveCloseCommand&) const = default;
};

using WaveCommand = std::variant<WaveOpenCommand, WavePlayCommand, WaveCloseCommand>;

// error is 0 when command holds the parsed command, else the MCI error result for the text.
struct ParsedWaveCommand {
    MCIERROR error = 0;
    WaveCommand command;
};

ParsedWaveCommand parseWaveCommand(std::string_view text);

}  // namespace orvanth::platform
