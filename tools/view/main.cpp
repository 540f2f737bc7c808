// orvanth-view: the demo in a window with a timeline, for the people who work on it. Pause, step, jump between
// camera cuts, render smaller and scale up, and edit the shader files with the picture following each save.
// `orvanth-view --help` lists the options and keys.
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/device.h"
#include "render/gl_requirement.h"
#include "render/strip_loader.h"
#include "render/texture.h"
#include "shaders/shader_texts.h"
#include "tools/common/data_file.h"
#include "tools/common/png_image.h"
#include "tools/common/strip_problem.h"
#include "tools/common/tool_report.h"
#include "tools/view/live_script.h"
#include "tools/view/live_shaders.h"
#include "tools/view/shader_sources.h"
#include "tools/view/soundtrack.h"
#include "tools/view/timeline.h"
#include "tools/view/track_panel.h"
#include "tools/view/view_frame.h"
#include "tools/view/view_options.h"

namespace {

using namespace orvanth;
using namespace orvanth::view;

constexpr const char* kTool = "orvanth-view";
constexpr tools::DataFileRole kStrip{"the strip", "--strip", "the greetings stay blank"};
constexpr tools::DataFileRole kSoundtrack{"the soundtrack", "--soundtrack", "the viewer plays silent"};
constexpr const char* kDisplayLost = "the display was lost: the viewer's window is gone";

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

namespace device = platform::device;

// The window and its GL context.
struct Window {
    device::OwnedWindow window;
    device::OwnedContext context;  // goes before its window
};

// A name for a saved frame that is not taken yet: orvanth-view-150.000s.png, then -2, -3, ...
std::string stillName(double t) {
    char base[64];
    std::snprintf(base, sizeof base, "orvanth-view-%.3fs", t);
    std::string name = std::string(base) + ".png";
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(name, ec); ++n) name = std::string(base) + "-" + std::to_string(n) + ".png";
    return name;
}

// A save the viewer has rebuilt from and not yet shown: said once the new picture is on screen.
struct PendingReload {
    std::string files;
    std::string texts;  // the labels of the texts built again
    double savedAt = 0.0;       // wall clock, from the file's modification time
    double rebuildSeconds = 0.0;
};

class Viewer {
public:
    Viewer(const ViewOptions& options, Window& window) : options_(options), window_(window) {}
    tools::Outcome run();

private:
    tools::Outcome measure();
    bool startUp(tools::Outcome& outcome);
    void handleKey(const device::Event& key);
    // Takes an event (or all the device's pending ones) into pending_, noting a lost display; true when one of
    // them asks to end.
    bool takeEvent(const device::Event& event);
    bool takeEvents();
    void seek(double t);
    void setScale(int scale);
    void fitTargets();  // targets at the render size for the window's size and the scale
    void pollShaders();
    void rebuild(const std::array<bool, kTextCount>& changed);
    void drawAndPresent();
    bool noQuitAsked();
    void presentAgain();
    void updateTitle();
    void saveStill();
    void pollScript();
    bool panelKey(const device::Event& key);
    void pointerEvent(const device::Event& event);
    void drawPanel();
    void follow(const PanelVerdict& verdict);

    ViewOptions options_;
    Window& window_;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    int scale_ = 1;
    RenderSize renderSize_;

    ShaderTable table_ = builtInShaderTable();
    std::optional<ShaderFolder> folder_;  // with --shaders
    LiveShaders shaders_{table_.labels};
    Texture2D strip_;
    ViewFrame frame_{{}, {}, strip_};
    Soundtrack sound_;
    std::deque<device::Event> pending_;  // taken between the bands of a frame, handled after it
    std::optional<Playhead> playhead_;
    FrameRate rate_;
    std::optional<PendingReload> reload_;
    LiveScript script_;  // the built-in script, or --script FILE watched
    std::optional<double> scriptSavedAt_;  // a script save read and not yet shown
    TrackPanel panel_;
    PanelInput pointer_;
    bool panelStale_ = false;  // the panel changed over the same picture

    bool needsDraw_ = true;
    // The passes before this one hold their pictures at shownTime_ and the current size: after a rebuild of a
    // later pass alone, only the passes from the rebuilt one on are drawn again.
    int firstStalePass_ = 0;
    bool quit_ = false;
    bool displayLost_ = false;
    double shownTime_ = 0.0;
};

bool Viewer::startUp(tools::Outcome& outcome) {
    device::setSwapInterval(1);
    scale_ = options_.scale;

    const StripLoad stripLoad = setUpStripTexture(strip_, options_.strip.c_str());
    const tools::DataFileJudgement strip =
        tools::judgeDataFile(kStrip, options_.strip, options_.stripNamed, tools::stripProblem(options_.strip, stripLoad));
    if (strip.use == tools::DataFileUse::Refuse) {
        outcome = tools::refused(strip.line);
        return false;
    }
    if (strip.use == tools::DataFileUse::Warn) tools::sayLine(kTool, strip.line);

    if (!options_.script.empty()) {
        std::string scriptProblem;
        if (!script_.open(options_.script, scriptProblem)) {
            outcome = tools::refused(scriptProblem);
            return false;
        }
    }
    if (!panel_.start()) tools::sayLine(kTool, "the track panel cannot start on this GL");
    if (options_.panel) panel_.toggle();

    std::array<std::string, kTextCount> texts;
    if (!options_.shaderDir.empty()) {
        std::string error;
        folder_.emplace();
        if (!folder_->load(options_.shaderDir, table_, error)) {
            outcome = tools::refused(error);
            return false;
        }
        for (int text = 0; text < kTextCount; ++text) texts[text] = joinText(table_, text, folder_->contents());
    } else {
        const auto fragments = shaders::fragmentProgramsInPassOrder();
        texts[kVertexText] = shaders::kVertexStage;
        for (int p = 0; p < kPassCount; ++p) texts[textOfPass(p)] = fragments[p];
    }
    std::array<bool, kTextCount> all{};
    all.fill(true);
    shaders_.rebuild(all, texts, frame_.passes, [&](int text, const std::string& log) {
        return folder_ ? locateLog(log, table_, text, folder_->contents()) : log;
    });
    for (const std::string& report : shaders_.takeReports()) tools::sayLine(kTool, report);
    fitTargets();
    // The code generation of a first draw happens here, before the playhead starts to run.
    frame_.warmUp();

    std::string soundError;
    // The player refuses a file that is not a regular one before opening it: a FIFO's open would wait for ever.
    // A measurement plays nothing.
    // A default soundtrack the demo would not play is not opened: the viewer plays silent and says so.
    if (options_.measureFrames == 0) {
        const tools::DataFileJudgement sound = tools::judgeDataFile(
            kSoundtrack, options_.soundtrack, options_.soundtrackNamed, tools::soundtrackProblem(options_.soundtrack));
        if (sound.use == tools::DataFileUse::Warn) tools::sayLine(kTool, sound.line);
        if (sound.use == tools::DataFileUse::Usable && !sound_.open(options_.soundtrack, soundError)) {
            tools::sayLine(kTool, "playing silent: " + soundError);
        }
    }
    playhead_.emplace(options_.at, !options_.paused, steadySeconds());
    if (playhead_->playing()) sound_.playFrom(playhead_->timeAt(steadySeconds()));
    return true;
}

void Viewer::seek(double t) {
    const double now = steadySeconds();
    playhead_->seek(t, now);
    if (playhead_->playing()) sound_.playFrom(playhead_->timeAt(now));
    needsDraw_ = true;
}

void Viewer::fitTargets() {
    const device::Size drawable = device::drawableSize(window_.window.get());
    windowWidth_ = drawable.width;
    windowHeight_ = drawable.height;
    renderSize_ = renderSize(windowWidth_, windowHeight_, scale_);
    frame_.resize(renderSize_.width, renderSize_.height);
    firstStalePass_ = 0;
    needsDraw_ = true;
}

void Viewer::setScale(int scale) {
    if (scale == scale_) return;
    scale_ = scale;
    fitTargets();
}

void Viewer::handleKey(const device::Event& key) {
    if (key.key == device::Key::Tab) {
        panel_.toggle();
        panelStale_ = true;
        return;
    }
    if (panelKey(key)) return;
    const double now = steadySeconds();
    const double t = playhead_->timeAt(now);
    const double step = (key.modifiers & device::modifier::Shift) != 0 ? 10.0 : 1.0;
    // The scale and the still go by the character the layout gives; the rest by the key's place.
    switch (key.character) {
        case U'+':
        case U'=': setScale(finerScale(scale_)); return;
        case U'-': setScale(coarserScale(scale_)); return;
        case U's':
        case U'S': saveStill(); return;
        default: break;
    }
    switch (key.key) {
        case device::Key::Escape: quit_ = true; break;
        case device::Key::Space:
            playhead_->setPlaying(!playhead_->playing(), now);
            if (playhead_->playing()) {
                sound_.playFrom(t);
            } else {
                sound_.pause();
            }
            needsDraw_ = true;
            break;
        case device::Key::Left: seek(t - step); break;
        case device::Key::Right: seek(t + step); break;
        // The cuts of the script as it stands: a script file's, with the panel's edits.
        case device::Key::PageUp: seek(previousCut(cutLandingTimes(cameraCutTimes(script_.tracks())), t)); break;
        case device::Key::PageDown: seek(nextCut(cutLandingTimes(cameraCutTimes(script_.tracks())), t)); break;
        case device::Key::Home: seek(0.0); break;
        case device::Key::KeypadPlus: setScale(finerScale(scale_)); break;
        case device::Key::KeypadMinus: setScale(coarserScale(scale_)); break;
        default: break;
    }
}

// The panel's keys: with Ctrl, undo (Z), redo (Y, Shift+Z) and save (S); while it is shown, the arrows move the
// chosen key, Insert adds one at the playhead, Delete removes the chosen one, comma and period choose keys.
bool Viewer::panelKey(const device::Event& key) {
    const bool control = (key.modifiers & device::modifier::Control) != 0;
    const bool shift = (key.modifiers & device::modifier::Shift) != 0;
    std::optional<PanelKeyName> name;
    if (control) {
        if (key.key == device::Key::Z) name = shift ? PanelKeyName::Redo : PanelKeyName::Undo;
        if (key.key == device::Key::Y) name = PanelKeyName::Redo;
        if (key.key == device::Key::S) name = PanelKeyName::Save;
    } else {
        switch (key.key) {
            case device::Key::Left: name = PanelKeyName::Left; break;
            case device::Key::Right: name = PanelKeyName::Right; break;
            case device::Key::Up: name = PanelKeyName::Up; break;
            case device::Key::Down: name = PanelKeyName::Down; break;
            case device::Key::Insert: name = PanelKeyName::Insert; break;
            case device::Key::Delete: name = PanelKeyName::Delete; break;
            default: break;
        }
        if (key.character == U',') name = PanelKeyName::PreviousKey;
        if (key.character == U'.') name = PanelKeyName::NextKey;
    }
    if (!name) return false;
    PanelVerdict verdict;
    if (!panel_.key(PanelKey{*name, shift}, script_, shownTime_, verdict)) return false;
    follow(verdict);
    return true;
}

void Viewer::follow(const PanelVerdict& verdict) {
    if (verdict.edited) {
        needsDraw_ = true;
        firstStalePass_ = 0;
    }
    if (verdict.seekTo) seek(*verdict.seekTo);
    if (!verdict.saved.empty()) tools::tellLine(kTool, "saved " + verdict.saved);
    if (!verdict.error.empty()) tools::sayLine(kTool, verdict.error);
    if (verdict.redraw) panelStale_ = true;
}

// The pointer for the panel. A press or a release is shown to the panel at once, so that a click between two
// frames is not lost.
void Viewer::pointerEvent(const device::Event& event) {
    pointer_.mouseX = static_cast<float>(event.x);
    pointer_.mouseY = static_cast<float>(event.y);
    pointer_.shift = (event.modifiers & device::modifier::Shift) != 0;
    if (event.type == device::EventType::MouseWheel) pointer_.wheel += event.wheelY;
    if (event.type == device::EventType::MouseButtonDown || event.type == device::EventType::MouseButtonUp) {
        if (event.button != 1) return;
        pointer_.leftButton = event.type == device::EventType::MouseButtonDown;
        if (panel_.shown()) presentAgain();
    }
    panelStale_ = panelStale_ || panel_.shown();
}

void Viewer::drawPanel() {
    if (!panel_.shown()) return;
    PanelVerdict verdict;
    panel_.draw(pointer_, script_, shownTime_, windowWidth_, windowHeight_, verdict);
    pointer_.wheel = 0.0f;
    panelStale_ = false;
    verdict.redraw = false;
    follow(verdict);
}

// A settled save of the script file read again: a new picture when it reads, the problem in the title when not.
void Viewer::pollScript() {
    if (!script_.poll()) return;
    if (script_.problem().empty()) scriptSavedAt_ = script_.changedAt();
    needsDraw_ = true;
    firstStalePass_ = 0;
}

void Viewer::saveStill() {
    const std::string name = stillName(shownTime_);
    const PixelsRGBA8 pixels =
        drawStill(frame_.passes, strip_, windowWidth_, windowHeight_, shownTime_, script_.tracks());
    std::string error;
    if (tools::writePng(name, pixels, error)) {
        tools::tellLine(kTool, "saved " + name);
    } else {
        tools::sayLine(kTool, error);
    }
}

void Viewer::pollShaders() {
    if (!folder_) return;
    const std::vector<int> files = folder_->poll();
    if (files.empty()) return;
    std::array<bool, kTextCount> changed{};
    PendingReload reload;
    for (const int file : files) {
        for (const int text : textsUsing(table_, file)) changed[text] = true;
        reload.files += (reload.files.empty() ? "" : ", ") + table_.files[file];
        reload.savedAt = std::max(reload.savedAt, folder_->modifiedAt(file));
    }
    for (int text = 0; text < kTextCount; ++text) {
        if (changed[text]) reload.texts += (reload.texts.empty() ? "the " : ", the ") + std::string(table_.labels[text]);
    }
    const double start = steadySeconds();
    rebuild(changed);
    reload.rebuildSeconds = steadySeconds() - start;
    reload_ = reload;
    needsDraw_ = true;
}

void Viewer::rebuild(const std::array<bool, kTextCount>& changed) {
    std::array<bool, kPassCount> rebuilt{};
    std::array<std::string, kTextCount> texts;
    for (int text = 0; text < kTextCount; ++text) {
        if (changed[text]) texts[text] = joinText(table_, text, folder_->contents());
    }
    rebuilt = shaders_.rebuild(changed, texts, frame_.passes, [&](int text, const std::string& log) {
        return locateLog(log, table_, text, folder_->contents());
    });
    for (const std::string& report : shaders_.takeReports()) tools::sayLine(kTool, report);
    const auto first = std::find(rebuilt.begin(), rebuilt.end(), true);
    firstStalePass_ = std::min(firstStalePass_, static_cast<int>(first - rebuilt.begin()));
}

void Viewer::updateTitle() {
    TitleState state;
    state.time = shownTime_;
    state.playing = playhead_->playing();
    state.renderWidth = frame_.picture.width;
    state.renderHeight = frame_.picture.height;
    state.scale = renderSize_.divisor;
    state.capped = renderSize_.capped;
    state.fps = rate_.perSecond();
    state.shaderError = shaders_.anyFailed();
    state.scriptProblem = script_.problem();
    device::setTitle(window_.window.get(), windowTitle(state));
}

void Viewer::drawAndPresent() {
    const double start = steadySeconds();
    const double t = playhead_->timeAt(start);
    frame_.tracks = &script_.tracks();
    if (!frame_.drawInBands(t, t == shownTime_ ? firstStalePass_ : 0, [this] { return noQuitAsked(); })) return;
    shownTime_ = t;
    firstStalePass_ = kPassCount;
    needsDraw_ = false;
    frame_.present(windowWidth_, windowHeight_);
    drawPanel();
    device::swap(window_.window.get());
    rate_.add(steadySeconds() - start);
    if (scriptSavedAt_) {
        char line[512];
        std::snprintf(line, sizeof line, "%s changed: new picture %.3f s after the save", script_.path().c_str(),
                      wallSeconds() - *scriptSavedAt_);
        tools::tellLine(kTool, line);
        scriptSavedAt_.reset();
    }
    if (reload_) {
        char line[512];
        std::snprintf(line, sizeof line, "%s changed: built %s again in %.3f s; new picture %.3f s after the save%s",
                      reload_->files.c_str(), reload_->texts.c_str(), reload_->rebuildSeconds,
                      wallSeconds() - reload_->savedAt, shaders_.anyFailed() ? " (with a shader error)" : "");
        tools::tellLine(kTool, line);
        reload_.reset();
    }
    updateTitle();
}

bool Viewer::takeEvent(const device::Event& event) {
    pending_.push_back(event);
    switch (event.type) {
        case device::EventType::CloseRequest:
        case device::EventType::Stop: return true;
        case device::EventType::DisplayLost: displayLost_ = true; return true;
        case device::EventType::KeyDown: return event.key == device::Key::Escape;
        default: return false;
    }
}

bool Viewer::takeEvents() {
    bool endAsked = false;
    device::Event event;
    while (device::pollEvent(event)) endAsked = takeEvent(event) || endAsked;
    return endAsked;
}

// Between the bands of a frame: the window's events come in, and a request to end (Escape, the close button,
// SIGTERM, SIGINT, the display gone) ends the frame at once. The other events wait for the frame's end.
bool Viewer::noQuitAsked() {
    if (takeEvents()) quit_ = true;
    return !quit_;
}

void Viewer::presentAgain() {
    frame_.present(windowWidth_, windowHeight_);
    panelStale_ = false;
    drawPanel();
    device::swap(window_.window.get());
}

// --measure: frames at the starting time, each drawn from the first pass and shown as the viewer shows a frame,
// timed as the title's rate times them; the figures go to standard output as one JSON line.
tools::Outcome Viewer::measure() {
    std::vector<double> seconds;
    double panelSeconds = 0.0;  // of them, the track panel's drawing (finished by the GL)
    while (static_cast<int>(seconds.size()) < options_.measureFrames) {
        const double start = steadySeconds();
        if (!frame_.drawInBands(options_.at, 0, [this] { return noQuitAsked(); })) break;
        frame_.present(windowWidth_, windowHeight_);
        glFinish();  // the picture's work done, so that what follows is the panel's alone
        const double panelStart = steadySeconds();
        drawPanel();
        glFinish();
        panelSeconds += steadySeconds() - panelStart;
        device::swap(window_.window.get());
        seconds.push_back(steadySeconds() - start);
    }
    if (displayLost_) return tools::failed(kExitNoGl, kDisplayLost);
    if (static_cast<int>(seconds.size()) < options_.measureFrames) {
        return tools::failed(kExitStopped, "the measurement was stopped after " + std::to_string(seconds.size()) +
                                               " of " + std::to_string(options_.measureFrames) + " frames");
    }
    double total = 0.0;
    for (const double s : seconds) total += s;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const nlohmann::ordered_json figures = {
        {"window", {{"width", windowWidth_}, {"height", windowHeight_}}},
        {"render", {{"width", frame_.picture.width}, {"height", frame_.picture.height}}},
        {"scale", scale_},
        {"divisor", renderSize_.divisor},
        {"capped", renderSize_.capped},
        {"at", options_.at},
        {"panel", panel_.shown()},
        {"panel_seconds", panelSeconds},
        {"frames", seconds.size()},
        {"seconds", total},
        {"fps", static_cast<double>(seconds.size()) / total},
        {"renderer", renderer != nullptr ? renderer : "an unknown GL"},
    };
    std::printf("%s\n", figures.dump().c_str());
    std::fflush(stdout);
    return tools::done();
}

tools::Outcome Viewer::run() {
    tools::Outcome outcome;
    if (!startUp(outcome)) return outcome;
    if (options_.measureFrames > 0) return measure();
    while (!quit_) {
        // Paused with nothing to draw, wait a little for events instead of spinning; the shader files are still
        // looked at every few tens of milliseconds.
        const bool idle = !needsDraw_ && !playhead_->playing() && pending_.empty();
        device::Event waited;
        if (idle && device::waitEvent(waited, 30)) takeEvent(waited);
        takeEvents();
        bool exposed = false;
        while (!pending_.empty() && !quit_) {
            const device::Event event = pending_.front();
            pending_.pop_front();
            switch (event.type) {
                case device::EventType::CloseRequest:
                case device::EventType::Stop:
                case device::EventType::DisplayLost: quit_ = true; break;
                case device::EventType::KeyDown: handleKey(event); break;
                case device::EventType::Resized: fitTargets(); break;
                case device::EventType::Exposed: exposed = true; break;
                case device::EventType::MouseMove:
                case device::EventType::MouseButtonDown:
                case device::EventType::MouseButtonUp:
                case device::EventType::MouseWheel: pointerEvent(event); break;
                default: break;
            }
        }
        if (quit_) break;
        pollShaders();
        pollScript();
        if (playhead_->atEnd(steadySeconds())) {
            playhead_->setPlaying(false, steadySeconds());
            sound_.pause();
            needsDraw_ = true;
        }
        if (needsDraw_ || playhead_->playing()) {
            drawAndPresent();
        } else if (exposed || panelStale_) {
            presentAgain();
        }
    }
    if (displayLost_) return tools::failed(kExitNoGl, kDisplayLost);
    return tools::done();
}

// The command line and the files it names, then the window: what needs no display is refused before one opens.
tools::Outcome viewDemo(const std::vector<std::string_view>& args) {
    const ParsedCommandLine parsed = parseCommandLine(args);
    if (parsed.help) {
        std::fputs(helpText().c_str(), stdout);
        return tools::done();
    }
    if (!parsed.options) return tools::refused(parsed.error);
    const ViewOptions& options = *parsed.options;
    if (!options.shaderDir.empty()) {
        if (const std::string problem = tools::folderProblem(options.shaderDir); !problem.empty()) {
            return tools::refused("cannot use the shaders folder " + options.shaderDir + ": " + problem);
        }
    }
    if (options.stripNamed) {
        const tools::DataFileJudgement strip =
            tools::judgeDataFile(kStrip, options.strip, true, tools::dataFileProblem(options.strip));
        if (strip.use == tools::DataFileUse::Refuse) return tools::refused(strip.line);
    }
    if (options.soundtrackNamed && options.measureFrames == 0) {
        const tools::DataFileJudgement sound =
            tools::judgeDataFile(kSoundtrack, options.soundtrack, true, tools::soundtrackProblem(options.soundtrack));
        if (sound.use == tools::DataFileUse::Refuse) return tools::refused(sound.line);
    }

    device::WindowDescription description;
    description.width = options.width;
    description.height = options.height;
    description.centred = true;
    description.title = "orvanth-view";
    description.resizable = true;
    Window window;
    std::string error;
    window.window.reset(device::openWindow(description, error));
    if (!window.window && !device::displayReached()) {
        return tools::failed(kExitNoGl, "no display: there is no screen to open the viewer's window on (" + error + ")");
    }
    if (!window.window) return tools::failed(kExitNoGl, "no window: the display could not open a GL window (" + error + ")");
    window.context.reset(device::createContext(window.window.get(), error));
    if (!window.context) return tools::failed(kExitNoGl, "no GL context: " + error);
    if (!device::makeCurrent(window.window.get(), window.context.get())) {
        return tools::failed(kExitNoGl, "no GL context: the viewer's context cannot be made current");
    }
    if (const std::string missing = missingGLRequirement(); !missing.empty()) return tools::failed(kExitNoGl, missing);
    Viewer viewer(options, window);
    return viewer.run();
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return tools::runTool(kTool, [&](const tools::ToolVoice&) { return viewDemo(args); });
}
