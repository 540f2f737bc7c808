// Placeholders for the formats whose codec libraries the Windows build leaves out. The library numbers its
// formats in the order their plugins register, so each placeholder still takes its format's number and the rest
// keep the numbers the header gives them. With no validate, load or save step, a file in such a format is reported
// as unknown rather than handed to a codec that is not there. The extension list is empty, not missing: looking a
// format up by file name reads every plugin's list, and an empty one never picks a format that cannot be read.
#include "FreeImage.h"
#include "Plugin.h"

static const char* DLL_CALLCONV noExtensions() { return ""; }

#define ORVANTH_ABSENT_CODEC(init, name)                             \
    static const char* DLL_CALLCONV init##Format() { return name; } \
    void DLL_CALLCONV init(Plugin* plugin, int) {                    \
        plugin->format_proc = init##Format;                          \
        plugin->extension_proc = noExtensions;                       \
    }

ORVANTH_ABSENT_CODEC(InitJPEG, "JPEG")
ORVANTH_ABSENT_CODEC(InitTIFF, "TIFF")
ORVANTH_ABSENT_CODEC(InitG3, "G3")
ORVANTH_ABSENT_CODEC(InitEXR, "EXR")
ORVANTH_ABSENT_CODEC(InitJ2K, "J2K")
ORVANTH_ABSENT_CODEC(InitJP2, "JP2")
ORVANTH_ABSENT_CODEC(InitRAW, "RAW")
ORVANTH_ABSENT_CODEC(InitWEBP, "WebP")
ORVANTH_ABSENT_CODEC(InitJXR, "JPEG-XR")
