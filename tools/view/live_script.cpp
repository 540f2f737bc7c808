#include "tools/view/live_script.h"

#include <chrono>
#include <utility>

#include "tools/common/atomic_file.h"

namespace orvanth::view {

bool LiveScript::open(const std::string& path, std::string& problem) {
    const std::optional<std::string> text = script::readScriptText(path, problem);
    if (!text) return false;
    script::ScriptRead read = script::readScript(*text, path);
    if (!read.script) {
        problem = read.problem;
        return false;
    }
    path_ = path;
    stamp_ = fileStamp(path);
    text_ = *text;
    take(std::move(*read.script));
    return true;
}

void LiveScript::take(script::Script script) {
    problem_.clear();
    script_ = std::move(script);
    keys_ = script_->tracks;
    table_ = scriptTable(keys_);
    unsaved_ = false;
    ++reading_;
}

bool LiveScript::poll() {
    if (path_.empty()) return false;
    const std::optional<FileStamp> stamp = fileStamp(path_);
    if (!stamp || stamp == stamp_) return false;
    const long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    // Written in the last moments, an editor may be halfway through: a text that reads is taken at once (a later
    // write gives a new stamp and is read again), one that does not is looked at again before it is reported.
    const long long age = now - stamp->modifiedNs;
    const bool settling = age >= 0 && age < kFileSettleNs;
    std::string unread;
    const std::optional<std::string> text = script::readScriptText(path_, unread);
    if (!text) return false;
    // The viewer's own save, or a save that changed nothing.
    if (*text == text_ && problem_.empty()) {
        stamp_ = stamp;
        return false;
    }
    script::ScriptRead read = script::readScript(*text, path_);
    if (settling && !read.script) return false;
    stamp_ = stamp;
    text_ = *text;
    if (!read.script) {
        const bool changed = read.problem != problem_;
        problem_ = read.problem;
        return changed;
    }
    take(std::move(*read.script));
    return true;
}

void LiveScript::setKeys(const script::Tracks& keys) {
    if (path_.empty()) return;
    keys_ = keys;
    table_ = scriptTable(keys_);
    unsaved_ = true;
}

bool LiveScript::save(std::string& error) {
    if (!script_) {
        error = "the built-in script is read-only: run orvanth-view --script animation/script.keys to edit it";
        return false;
    }
    const std::string text = script::writeScript(*script_, keys_);
    if (!tools::writeFileAtomically(path_, text.data(), text.size(), error)) return false;
    text_ = text;
    problem_.clear();
    unsaved_ = false;
    return true;
}

}  // namespace orvanth::view
