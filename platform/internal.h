#pragma once
// Hooks between the pieces of the platform stand-in; not for host code.
namespace orvanth::platform {

// Called from the message pump (PeekMessageA) on the host thread, so that wave playback can post its end
// notification from the same thread that reads the queue.
void pollWavePlayback();

// Takes every window off the screen at the end of the process, before what still has to wind down.
void hideAllWindows();

}  // namespace orvanth::platform
