// Uploads every track, evaluated at the pass's time, into the program in use.
#include <epoxy/gl.h>

#include "animation/parameter_tracks.h"

namespace orvanth {

void UploadParameters(const UniformLocations& locations, float t, const TrackTable& tracks) {
    for (int i = 0; i < kTrackCount; ++i) {
        const ParameterTrack& track = tracks[i];
        const TrackValue value = EvaluateTrack(track, t);
        const GLint location = locations[kFirstParameterSlot + i];
        // Every track is uploaded in every pass; the GL ignores location -1, where the program lacks the uniform.
        switch (track.componentCount) {
            case 1: glUniform1fv(location, 1, value.values.data()); break;
            case 2: glUniform2fv(location, 1, value.values.data()); break;
            case 3: glUniform3fv(location, 1, value.values.data()); break;
            case 4: glUniform4fv(location, 1, value.values.data()); break;
            default: break;
        }
    }
}

}  // namespace orvanth
