#pragma once
// The viewer's soundtrack, played on the demo's own wave device from any time of the script. The picture's clock
// and the device's run side by side; each seek lines them up.
#include <string>

namespace orvanth::view {

class Soundtrack {
public:
    Soundtrack() = default;
    Soundtrack(const Soundtrack&) = delete;
    Soundtrack& operator=(const Soundtrack&) = delete;
    ~Soundtrack();

    // Opens a wave device for `file`, paused. False with `error` saying why: the viewer then plays silent and
    // every call below does nothing.
    bool open(const std::string& file, std::string& error);

    // Plays from demo time t (past the end of the soundtrack: silence).
    void playFrom(double t);
    void pause();

    // The demo time of the next sample the device takes: what is playing, give or take the device's buffer.
    // 0 when silent.
    double position() const;

private:
    bool open_ = false;
};

}  // namespace orvanth::view
