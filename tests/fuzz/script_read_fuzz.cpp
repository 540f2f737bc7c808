// The script's reader on any bytes: it gives a script or one line, never a crash; a text it reads is written back
// byte for byte, and the keys' own words read back as the same keys.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "animation/script_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvanth::script;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ScriptRead read = readScript(text, "fuzz.keys");
    if (!read.script) {
        if (read.problem.rfind("fuzz.keys:", 0) != 0) std::abort();
        return 0;
    }
    if (writeScript(*read.script, read.script->tracks) != text) std::abort();
    for (const Track& track : read.script->tracks) {
        for (const Key& key : track.keys) {
            const auto back = parseTime(formatTime(key.time));
            if (!back || std::bit_cast<std::uint32_t>(*back) != std::bit_cast<std::uint32_t>(key.time)) std::abort();
        }
    }
    return 0;
}
