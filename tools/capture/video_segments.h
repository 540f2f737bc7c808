#pragma once
// A video made in pieces: each shard encodes whole runs of frames (segments) into files of their own beside the
// frames, and one short step joins them in order, as they are, with the soundtrack of the span. Each segment file
// has a record beside it saying what it was made from and what its bytes are, as a frame folder has its manifest.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/capture/capture_options.h"
#include "tools/capture/frame_folder.h"
#include "tools/capture/frame_schedule.h"
#include "render/readback.h"

namespace orvanth::capture {

// One segment: frames [first, first + count) of the span (numbers counted from the span's start).
struct Segment {
    std::int64_t number = 0;  // its place in the span: segment j holds frames j * length onwards
    std::int64_t first = 0;
    std::int64_t count = 0;
};

// The span cut into runs of `length` frames; the last one may be shorter.
std::vector<Segment> segmentsOf(const FrameSchedule& schedule, std::int64_t length);

// The segment a frame of the span falls in.
std::int64_t segmentOfFrame(std::int64_t n, std::int64_t length);

// Shards that make segments take whole segments, every N-th one: segment j is shard (j mod N)'s, so a shard's
// frames are runs it can encode itself, spread over the span like the interleaved frames of plain shards.
bool ownsSegment(const Shard& shard, const Segment& segment);

// "segment_000090-000099.mp4" and its record "segment_000090-000099.txt", by the frames' numbers on the grid.
std::string segmentFileName(const FrameSchedule& schedule, const Segment& segment);
std::string segmentRecordName(const FrameSchedule& schedule, const Segment& segment);

// What a segment was made from, and its bytes.
struct SegmentRecord {
    FolderManifest frames;        // what its frames show, as the frame folder's manifest says it
    std::int64_t firstIndex = 0;  // the grid number of its first frame
    std::int64_t count = 0;
    std::string encoder;  // encoderSettingsText() of the tool that made it
    std::uintmax_t bytes = 0;
    std::string hash;  // fileIdentity() of the segment file
};

std::string segmentRecordText(const SegmentRecord& record);
std::optional<SegmentRecord> parseSegmentRecord(const std::string& text);

enum class SegmentState {
    Whole,    // there, made from these frames with these settings, its bytes as recorded
    Missing,  // no record, or no file
    Damaged,  // its bytes differ from the record's (cut short, changed), or it has no record
    Foreign,  // made from other frames (another build, rate, size, strip) or with other settings
};

struct SegmentCheck {
    SegmentState state = SegmentState::Missing;
    std::string why;  // for Foreign and Damaged: one line naming the segment
};

// Looks at one segment in `folder` against the frames it should hold (`frames`: the frame folder's manifest).
// The bytes are read and compared only with `readBytes`; without it a segment with a record of these frames
// counts as whole.
SegmentCheck checkSegment(const std::string& folder, const FrameSchedule& schedule, const Segment& segment,
                          const FolderManifest& frames, bool readBytes);

// The first segment of the span in `folder` that was made from other frames or with other settings: "" when
// there is none; otherwise one line naming it. Reads the records only.
std::string foreignSegmentIn(const std::string& folder, const FrameSchedule& schedule, std::int64_t length,
                             const FolderManifest& frames);

// The span's sound, encoded once by a shard so that the join only copies it: "soundtrack_000090-000109.m4a" with
// its record "soundtrack_000090-000109.txt" (the soundtrack file's identity, the span, the encoder settings, the
// file's size and hash). Made by the shard of the last segment.
std::string soundFileName(const FrameSchedule& schedule);
std::string soundRecordName(const FrameSchedule& schedule);
bool makesSound(const Shard& shard, const FrameSchedule& schedule, std::int64_t length);

// Whether `folder` holds the span's sound encoded from `soundtrack` with these settings, its bytes as recorded.
bool soundIsWhole(const std::string& folder, const FrameSchedule& schedule, const std::string& soundtrack);

// How a step of a segmented video ended: an exit status and, when it did not succeed, one line saying why.
struct SegmentVerdict {
    int status = 0;
    std::string line;
    bool soundCopied = false;  // a join: the span's sound as a shard encoded it, copied
};

// Encodes `segment` from its frames in `framesFolder` (all there, of the manifest's size) into `folder`, through
// a temporary, then writes its record and puts the file under its name. Stops at an interruption.
SegmentVerdict encodeSegment(const std::string& framesFolder, const std::string& folder,
                             const FrameSchedule& schedule, const Segment& segment, const FolderManifest& frames);

// What a shard making segments has to do: its segments that are not there whole, and the frames they hold.
struct SegmentWork {
    FolderManifest frames;  // what the shard's frames show
    std::int64_t length = 0;
    std::vector<Segment> toMake;
    std::int64_t alreadyWhole = 0;  // its segments found whole, whose frames it need not draw
    std::vector<bool> inToMake;     // per frame of the span
    bool makeSound = false;         // the span's sound, when this shard makes it and it is not there whole

    bool draws(std::int64_t n) const { return inToMake[static_cast<std::size_t>(n)]; }
};

// Looks at the shard's segments in options.segments (reading their bytes).
SegmentWork planSegmentWork(const CaptureOptions& options);

// Encodes the segments to make, in order, from the frames in options.out (all drawn by then).
SegmentVerdict makeSegments(const CaptureOptions& options, const SegmentWork& work);

// Joins the span's segments in `folder` into `out` with the soundtrack (none: a silent video). Every segment must
// be whole and made from the frames `frames` describes; otherwise one line names the first missing, damaged or
// foreign ones and nothing is written.
struct JoinRequest {
    std::string folder;
    FrameSchedule schedule;
    std::int64_t length = 0;
    FolderManifest frames;
    std::string out;
    Container container = Container::Mp4;
    std::optional<std::string> soundtrack;
};
SegmentVerdict joinSegments(const JoinRequest& request);

// What the video steps of a farm cost here, for the farm's estimate: encoding a segment of `length` frames like
// `pictures` from their PNG files (per frame, its start shared out), encoding the sound of [from, from + span)
// (none without a soundtrack), and joining as many such segments as the span holds with it.
// Works in a temporary folder that it removes; nothing when ffmpeg cannot do a step (`error` says why).
struct SegmentTimings {
    double encodeMilliseconds = 0.0;  // per frame
    double soundSeconds = 0.0;
    double joinSeconds = 0.0;
};
std::optional<SegmentTimings> timeSegmentSteps(const std::vector<PixelsRGBA8>& pictures, int fps, double from,
                                               double span, const std::optional<std::string>& soundtrack,
                                               std::int64_t length, std::string& error);

}  // namespace orvanth::capture
