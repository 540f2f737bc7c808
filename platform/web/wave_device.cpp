// Wave devices on Web Audio. The page decodes the soundtrack with the browser's own decoder before the program
// starts (it ships in a format browsers read, not as a wave file) and hands it over under the file name the demo
// opens; a file the page has no sound for cannot be opened, and the demo stays silent, as with an unplayable file
// elsewhere. Playing starts the linked moment: the music from the link's offset, the clock moved on with it; a
// still plays nothing. The end of the music reaches the window as MM_MCINOTIFY, from the message pump.
#include <emscripten/emscripten.h>

#include <map>
#include <string>
#include <vector>

#include "platform/wave_playback.h"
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

struct WaveDevice {
    std::string file;
    LPARAM id = 0;
    int sound = 0;  // the page's number for the playing source, 0 before play
    HWND notifyWindow = nullptr;
    bool notificationDue = true;
};

std::map<std::string, WaveDevice> devices;
std::vector<orvanth::platform::WaveNotification> aborted;
LPARAM nextDeviceId = 1;

}  // namespace

namespace orvanth::platform {

MCIERROR openWave(const std::string& file, const std::string& alias) {
    if (devices.contains(alias)) return MCIERR_DUPLICATE_ALIAS;
    if (pageHasSound(file.c_str()) == 0) return MCIERR_FILE_NOT_FOUND;
    devices[alias] = WaveDevice{file, nextDeviceId++};
    return 0;
}

MCIERROR playWave(const std::string& alias, HWND notifyWindow) {
    web::startLinkedMoment();
    auto found = devices.find(alias);
    if (found == devices.end()) return MCIERR_INVALID_DEVICE_NAME;
    WaveDevice& device = found->second;
    device.notifyWindow = notifyWindow;
    device.notificationDue = notifyWindow != nullptr;
    const web::LinkedMoment moment = web::linkedMoment();
    if (!moment.paused && device.sound == 0) {
        device.sound = startPageSound(device.file.c_str(), static_cast<double>(moment.offsetMs) / 1000.0);
    }
    return 0;
}

MCIERROR closeWave(const std::string& alias) {
    auto found = devices.find(alias);
    if (found == devices.end()) return MCIERR_INVALID_DEVICE_NAME;
    WaveDevice& device = found->second;
    if (device.sound != 0) stopPageSound(device.sound);
    if (device.notificationDue && device.notifyWindow != nullptr && IsWindow(device.notifyWindow) != FALSE) {
        aborted.push_back(WaveNotification{device.notifyWindow, MCI_NOTIFY_ABORTED, device.id});
    }
    devices.erase(found);
    return 0;
}

std::vector<WaveNotification> takeDueWaveNotifications() {
    std::vector<WaveNotification> due;
    due.swap(aborted);
    for (auto& [alias, device] : devices) {
        if (!device.notificationDue || device.sound == 0 || pageSoundEnded(device.sound) == 0) continue;
        device.notificationDue = false;
        due.push_back(WaveNotification{device.notifyWindow, MCI_NOTIFY_SUCCESSFUL, device.id});
    }
    return due;
}

namespace web {

void postDueWaveNotifications() {
    for (const WaveNotification& due : takeDueWaveNotifications())
        PostMessageA(due.window, MM_MCINOTIFY, due.flag, due.deviceId);
}

}  // namespace web

}  // namespace orvanth::platform
