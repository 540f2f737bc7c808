// Sound on the web. The page decodes the soundtrack with the browser's own decoder before the program starts (it
// ships in a format browsers read, not as a wave file) and hands it over under the file name the demo opens, so
// the wave device hands every file to the page instead of reading it: a platform sound. One the page has no sound
// for stays silent, as an unplayable file does elsewhere. Playing starts the linked moment all the same: the
// music from the link's offset, the clock moved on with it; a still plays nothing. The page feeds no pull stream.
#include <emscripten/emscripten.h>

#include "platform/web/web_private.h"

namespace {

// Module.orvanth.playing holds the page's sources by number; each one's `ended` turns true when its music is over.
EM_JS(int, pageHasSound, (const char* file), {
    const sounds = Module.orvanth && Module.orvanth.sounds;
    return sounds && sounds[UTF8ToString(file)] ? 1 : 0;
});

EM_JS(int, startPageSound, (const char* file, double offsetSeconds), {
    const page = Module.orvanth;
    const source = page.audio.createBufferSource();
    source.buffer = page.sounds[UTF8ToString(file)];
    source.connect(page.audio.destination);
    const playing = { source: source, ended: false, startedAt: page.audio.currentTime, offset: offsetSeconds };
    source.onended = () => { playing.ended = true; };
    page.playing = page.playing || [];
    page.playing.push(playing);
    source.start(0, offsetSeconds);
    return page.playing.length;
});

EM_JS(int, pageSoundEnded, (int number), {
    const playing = Module.orvanth.playing[number - 1];
    return playing && playing.ended ? 1 : 0;
});

EM_JS(void, stopPageSound, (int number), {
    const playing = Module.orvanth.playing[number - 1];
    if (playing && !playing.ended) {
        playing.source.onended = null;
        playing.source.stop();
    }
});

}  // namespace

namespace orvanth::platform::device {

struct PlatformSound {
    std::string file;
    bool audible = false;  // the page has sound for the file
    int number = 0;        // the page's number for the playing source, 0 before play
};

PlatformSound* openPlatformSound(const std::string& file) {
    return new PlatformSound{file, pageHasSound(file.c_str()) != 0};
}

void playPlatformSound(PlatformSound* sound) {
    web::startLinkedMoment();
    const web::LinkedMoment moment = web::linkedMoment();
    if (sound == nullptr || !sound->audible || moment.paused || sound->number != 0) return;
    sound->number = startPageSound(sound->file.c_str(), static_cast<double>(moment.offsetMs) / 1000.0);
}

bool platformSoundEnded(const PlatformSound* sound) {
    return sound != nullptr && sound->number != 0 && pageSoundEnded(sound->number) != 0;
}

void closePlatformSound(PlatformSound* sound) {
    if (sound == nullptr) return;
    if (sound->number != 0) stopPageSound(sound->number);
    delete sound;
}

// Sound reaches the page only as platform sounds.
struct AudioStream {};

AudioStream* openAudioStream(const AudioFormat&, AudioCallback, void*, std::string& error) {
    error = "the page plays only the sound it decoded itself";
    return nullptr;
}
void startAudioStream(AudioStream*) {}
void pauseAudioStream(AudioStream*) {}
void lockAudioStream(AudioStream*) {}
void unlockAudioStream(AudioStream*) {}
void closeAudioStream(AudioStream*) {}

}  // namespace orvanth::platform::device
