// Wave playback by MCI command strings. Placeholder until the playback issue lands: every command is refused.
#include "platform/internal.h"
#include "platform/win32_standin.h"

MCIERROR mciSendStringA(LPCSTR, LPSTR, UINT, HWND) { return MCIERR_UNRECOGNIZED_COMMAND; }

namespace orvanth::platform {
void pollWavePlayback() {}
}  // namespace orvanth::platform
