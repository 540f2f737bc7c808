// Wave playback by MCI command strings: the text is parsed, then carried out on the wave devices.
#include <cstdint>
#include <type_traits>

#include "platform/standin_private.h"
#include "platform/wave_command.h"
#include "platform/wave_playback.h"
#include "platform/win32_standin.h"

MCIERROR mciSendStringA(LPCSTR command, LPSTR returnBuffer, UINT returnLength, HWND callbackWindow) {
    using namespace orvanth::platform;
    // None of the understood commands returns text.
    if (returnBuffer != nullptr && returnLength > 0) returnBuffer[0] = '\0';
    if (command == nullptr) return MCIERR_UNRECOGNIZED_COMMAND;
    const ParsedWaveCommand parsed = parseWaveCommand(command);
    if (parsed.error != 0) return parsed.error;
    return std::visit(
        [callbackWindow](const auto& request) -> MCIERROR {
            using Request = std::decay_t<decltype(request)>;
            if constexpr (std::is_same_v<Request, WaveOpenCommand>) {
                // The program takes no input while it waits here: a disk that holds back the header is given up on
                // as soon as someone asks it to stop or presses a key, which then reach it as usual.
                const std::uint64_t before = interruptionCount();
                return openWave(request.file, request.alias, [before] {
                    pumpEvents();
                    return interruptionCount() == before;
                });
            }
            if constexpr (std::is_same_v<Request, WavePlayCommand>)
                return playWave(request.alias, request.notify ? callbackWindow : nullptr);
            if constexpr (std::is_same_v<Request, WaveCloseCommand>) return closeWave(request.alias);
        },
        parsed.command);
}
