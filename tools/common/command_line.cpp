#include "tools/common/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <memory>

namespace orvanth::tools {

namespace {

// The help: how to call the tool first, then what it does; an option's line as "--fps F (1 to 240; default 60)",
// then what it needs and excludes. The values an option takes are its validators' descriptions, which CLI11 hands
// over joined to the type name by ':'.
class ToolHelp : public CLI::Formatter {
public:
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override {
        return make_usage(app, name) + "\n" + make_description(app) + make_positionals(app) +
               make_groups(app, mode) + "\n" + make_footer(app);
    }

    std::string make_option_opts(const CLI::Option* option) const override {
        std::string type = option->get_type_name();
        std::string notes;
        if (const std::size_t colon = type.find(':'); colon != std::string::npos) {
            notes = type.substr(colon + 1);
            type.resize(colon);
        }
        if (!option->get_default_str().empty()) {
            notes += (notes.empty() ? "" : "; ") + std::string("default ") + option->get_default_str();
        }
        std::string text = type.empty() ? "" : " " + type;  // a flag has no type
        if (option->get_expected_max() == CLI::detail::expected_max_vector_size) text += "...";
        if (!notes.empty()) text += " (" + notes + ")";
        return text + relations(option);
    }

private:
    // " needs --out excludes --at --size", the names in order whatever CLI11 keeps them in.
    static std::string relations(const CLI::Option* option) {
        std::string text;
        for (const auto& [label, others] :
             {std::pair{" needs", option->get_needs()}, {" excludes", option->get_excludes()}}) {
            std::vector<std::string> names;
            for (const CLI::Option* other : others) names.push_back(other->get_name());
            std::sort(names.begin(), names.end());
            if (!names.empty()) text += label;
            for (const std::string& name : names) text += " " + name;
        }
        return text;
    }
};

// CLI11 converts a number through long double, which can round a decimal otherwise than reading it straight into a
// double does; the exact hexadecimal form of the double read here converts to that same double.
std::string exactText(double value) {
    char digits[64];
    const auto end = std::to_chars(digits, digits + sizeof digits, std::fabs(value), std::chars_format::hex).ptr;
    return (std::signbit(value) ? "-0x" : "0x") + std::string(digits, end);
}

// A bound as people write it: "290", "0.5", "1000000".
std::string boundText(double value) {
    char digits[64];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed).ptr);
}

// "1, 2, 4 or 8"
std::string choiceText(std::span<const int> values) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == values.size() ? " or " : ", ") + std::to_string(values[i]);
    }
    return text;
}

constexpr const char* kEmptyValue = "an empty value names nothing";

// CLI11's messages are mostly one line; any that is not is joined into one.
std::string oneLine(std::string text) {
    std::string line;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string piece = text.substr(start, end - start);
        while (!piece.empty() && std::isspace(static_cast<unsigned char>(piece.back()))) piece.pop_back();
        if (!piece.empty()) line += (line.empty() ? "" : "; ") + piece;
        start = end + 1;
    }
    return line;
}

}  // namespace

void setUpCommandLine(CLI::App& app, const std::string& description) {
    app.description(description);
    app.set_help_flag("-h,--help", "print this help on standard output and stop");
    app.option_defaults()->disable_flag_override();
    auto help = std::make_shared<ToolHelp>();
    help->column_width(34);
    app.formatter(help);
}

CLI::Validator wholeNumberIn(WholeRange range) {
    const std::string wanted = "a whole number from " + rangeText(range);
    return CLI::Validator(
        [range, wanted](std::string& text) -> std::string {
            const auto value = parseWhole(text);
            if (!value || !range.holds(*value)) return tools::quoted(text) + " is not " + wanted;
            text = std::to_string(*value);  // CLI11 would read a leading 0 as octal
            return {};
        },
        rangeText(range));
}

CLI::Validator wholeNumberAmong(std::span<const int> values) {
    const std::string choices = choiceText(values);
    return CLI::Validator(
        [values, choices](std::string& text) -> std::string {
            const auto value = parseWhole(text);
            if (!value || std::find(values.begin(), values.end(), *value) == values.end()) {
                return tools::quoted(text) + " is not " + choices;
            }
            text = std::to_string(*value);
            return {};
        },
        choices);
}

CLI::Validator secondsIn(double low, double high) {
    const std::string range = boundText(low) + " to " + boundText(high);
    return CLI::Validator(
        [low, high, range](std::string& text) -> std::string {
            const auto value = parseNumber(text);
            if (!value || *value < low || *value > high) {
                return tools::quoted(text) + " is not a time in seconds from " + range;
            }
            text = exactText(*value);
            return {};
        },
        range);
}

CLI::Validator pictureSizeIn(WholeRange sides) {
    return CLI::Validator(
        [sides](std::string& text) -> std::string {
            const auto size = parseSize(text);
            if (!size) return tools::quoted(text) + " is not WIDTHxHEIGHT in pixels, such as " +
                              sizeText(kDefaultWidth, kDefaultHeight);
            if (!sides.holds(size->width) || !sides.holds(size->height)) {
                return tools::quoted(text) + " is out of range: each side must be " + rangeText(sides) + " pixels";
            }
            return {};
        },
        rangeText(sides) + " a side");
}

PictureSize pictureSizeOf(const std::string& text) { return parseSize(text).value_or(PictureSize{}); }

CLI::Validator notEmpty() {
    return CLI::Validator([](std::string& text) -> std::string { return text.empty() ? kEmptyValue : ""; }, "");
}

CommandLineRead readCommandLine(CLI::App& app, const std::vector<std::string_view>& args) {
    const std::string seeHelp = " (" + app.get_help_ptr()->get_name() + " lists the options)";
    // CLI11 reads "--name=" as "--name" alone, and would take the next word for its value.
    for (const std::string_view word : args) {
        const std::string name(word.substr(0, word.size() - 1));
        if (word.starts_with("--") && word.ends_with('=') && app.get_option_no_throw(name) != nullptr) {
            return {false, name + ": " + kEmptyValue + seeHelp};
        }
    }
    std::vector<std::string> lastFirst(args.rbegin(), args.rend());  // as CLI11 takes a vector of words
    try {
        app.parse(lastFirst);
    } catch (const CLI::CallForHelp&) {
        return {true, {}};
    } catch (const CLI::ExtrasError&) {
        // CLI11 lists them as it took them, from the end; they are said in the order given.
        std::string words;
        for (const std::string& word : app.remaining()) words += (words.empty() ? "" : " ") + word;
        return {false, "not expected: " + words + seeHelp};
    } catch (const CLI::ParseError& error) {
        return {false, oneLine(error.what()) + seeHelp};
    }
    return {};
}

}  // namespace orvanth::tools
