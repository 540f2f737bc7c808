#pragma once
// Drawing the viewer's frames: the demo's four passes at the render size into an offscreen picture, scaled up to
// the window with a nearest-pixel blit, so each rendered pixel shows as a block of scale x scale window pixels.
#include <functional>
#include <string>

#include "render/frame.h"
#include "render/offscreen_target.h"
#include "render/readback.h"
#include "render/texture.h"

namespace orvanth::view {

struct ViewFrame {
    RenderPasses passes;      // the programs, and targets at the render size
    OffscreenTarget picture;  // the finished picture at the render size
    std::reference_wrapper<const Texture> image;  // the strip the scene pass reads
    const TrackTable* tracks = &kParameterTracks;  // the script the passes are drawn with

    // New targets at width x height for every pass and the picture; the programs stay.
    void resize(int width, int height);

    // The passes from `fromPass` on, every one at t. The passes before it must hold their pictures at t and at
    // this size already (a rebuilt composite program needs only the composite drawn again).
    void draw(double t, int fromPass = 0) const;

    // The same, drawn in bands of rows that the GL finishes one by one; between bands `keepGoing` is asked, and
    // the frame is left unfinished (false) when it says no. A slow frame then still lets the window's events in.
    bool drawInBands(double t, int fromPass, const std::function<bool()>& keepGoing) const;

    // Draws every pass once into a corner of its own target, so the GL generates the programs' code now rather
    // than in the first frame; the next draw must start from the first pass.
    void warmUp() const;

    // The picture on the window's back buffer, stretched to windowWidth x windowHeight.
    void present(int windowWidth, int windowHeight) const;
};

// The frame at t drawn apart from the window, with the same programs at width x height, read back.
PixelsRGBA8 drawStill(const RenderPasses& programs, const Texture& image, int width, int height, double t,
                      const TrackTable& tracks = kParameterTracks);

}  // namespace orvanth::view
