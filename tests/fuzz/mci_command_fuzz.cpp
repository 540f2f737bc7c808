// Arbitrary text as an MCI command string, parsed as the wave stand-in parses every command it is sent.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "platform/wave_command.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvanth::platform;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ParsedWaveCommand parsed = parseWaveCommand(text);
    if (parsed.error != 0) return 0;
    // What the parser hands on always comes from the text.
    std::visit(
        [&](const auto& command) {
            if (command.alias.size() > text.size()) std::abort();
            if constexpr (requires { command.file; }) {
                if (command.file.size() > text.size()) std::abort();
            }
        },
        parsed.command);
    return 0;
}
