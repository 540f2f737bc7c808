#include "tools/view/view_options.h"

#include <algorithm>

#include "render/strip_loader.h"
#include "tools/common/option_values.h"

namespace orvanth::view {

namespace {

using tools::quoted;

// The limits in the text are the ones the checks read.
std::string makeUsage() {
    return "usage: orvanth-view [options]\n"
           "A window that plays the demo with a timeline, for working on it.\n"
           "  --at T              start at demo time T seconds, 0 to 290 (default 0)\n"
           "  --paused            start paused\n"
           "  --size WxH          window size, " +
           tools::rangeText(tools::kSides) + " a side (default " + tools::sizeText(kDefaultWidth, kDefaultHeight) +
           ")\n"
           "  --scale N           render the passes at 1/N of the window size, N = 1, 2, 4 or 8 (default 1)\n"
           "  --shaders DIR       read the shader files from DIR instead of the built-in copies, and rebuild\n"
           "                      the programs that use a file when it changes\n"
           "  --strip FILE        the greetings strip (default: \"Texture_ShoutOut_Orvanth demo.png\" here)\n"
           "  --soundtrack FILE   the soundtrack (default: soundtrack.wav here)\n"
           "keys:\n"
           "  Space               pause / play\n"
           "  Left / Right        back / on 1 s (with Shift: 10 s)\n"
           "  Page Up / Page Down previous / next camera cut\n"
           "  Home                back to 0\n"
           "  + / -               render finer / coarser (scale 1/N)\n"
           "  S                   save the frame at full window size as a PNG here\n"
           "  Escape              quit\n"
           "exit status: 0 done, 1 no usable GL, 2 bad command line\n";
}

}  // namespace

const char* usageText() {
    static const std::string usage = makeUsage();
    return usage.c_str();
}

ParsedCommandLine parseCommandLine(const std::vector<std::string_view>& args) {
    ParsedCommandLine parsed;
    ViewOptions options;
    options.strip = kShoutOutStripFile;
    options.soundtrack = "soundtrack.wav";
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Named apart (not a structured binding) so that the lambdas below can capture them with every compiler.
        const tools::OptionWord word = tools::splitOption(args[i]);
        const std::string_view name = word.name;
        std::optional<std::string_view> value = word.value;
        const auto fail = [&](std::string line) {
            parsed.error = std::move(line);
            return parsed;
        };
        if (name == "--help" || name == "-h") {
            parsed.help = true;
            return parsed;
        }
        if (name == "--paused") {
            if (value) return fail("--paused takes no value");
            options.paused = true;
            continue;
        }
        if (name != "--at" && name != "--size" && name != "--scale" && name != "--shaders" && name != "--strip" &&
            name != "--soundtrack") {
            return fail("unknown option " + quoted(args[i]) + " (--help lists the options)");
        }
        if (!value) {
            if (i + 1 >= args.size()) return fail(std::string(name) + " needs a value");
            value = args[++i];
        }
        const std::string_view text = *value;
        if (text.empty()) return fail(std::string(name) + " needs a value that is not empty");

        if (name == "--at") {
            const auto at = tools::parseNumber(text);
            if (!at || *at < 0.0 || *at > kScriptEnd) {
                return fail("--at wants a time in seconds from 0 to 290, not " + quoted(text));
            }
            options.at = *at;
        } else if (name == "--size") {
            std::string error;
            const auto size = tools::readSizeOption(text, error);
            if (!size) return fail(error);
            options.width = size->width;
            options.height = size->height;
        } else if (name == "--scale") {
            const auto scale = tools::parseWhole(text);
            if (!scale || (*scale != 1 && *scale != 2 && *scale != 4 && *scale != 8)) {
                return fail("--scale wants 1, 2, 4 or 8, not " + quoted(text));
            }
            options.scale = *scale;
        } else if (name == "--shaders") {
            options.shaderDir = std::string(text);
        } else if (name == "--strip") {
            options.strip = std::string(text);
        } else {
            options.soundtrack = std::string(text);
        }
    }
    parsed.options = options;
    return parsed;
}

int finerScale(int scale) { return std::max(kFinestScale, scale / 2); }
int coarserScale(int scale) { return std::min(kCoarsestScale, scale * 2); }

RenderSize renderSize(int windowWidth, int windowHeight, int scale) {
    RenderSize size;
    for (int divisor = scale;; ++divisor) {
        size = {std::max(1, windowWidth / divisor), std::max(1, windowHeight / divisor), divisor, divisor != scale};
        if (static_cast<long long>(size.width) * size.height <= kRenderPixelBudget) return size;
    }
}

}  // namespace orvanth::view
