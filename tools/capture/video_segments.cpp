#include "tools/capture/video_segments.h"

#include <stdlib.h>

#include <chrono>
#include <memory>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "tools/capture/interruption.h"
#include "tools/capture/program_identity.h"
#include "tools/capture/soundtrack_length.h"
#include "tools/capture/video_pipe.h"
#include "tools/common/atomic_file.h"
#include "tools/common/data_file.h"
#include "tools/common/option_values.h"
#include "tools/common/png_image.h"

namespace orvanth::capture {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRecordHeading = "orvanth-capture video segment";
constexpr int kNamedMissing = 3;

std::string segmentStem(const FrameSchedule& schedule, const Segment& segment) {
    char stem[64];
    std::snprintf(stem, sizeof stem, "segment_%06lld-%06lld",
                  static_cast<long long>(frameIndex(schedule, segment.first)),
                  static_cast<long long>(frameIndex(schedule, segment.first + segment.count - 1)));
    return stem;
}

std::string readText(const std::string& path) { return tools::readDataFile(path).value_or(""); }

// The record that a segment of these frames, made now with these settings, would have (bytes and hash aside).
SegmentRecord recordWanted(const FrameSchedule& schedule, const Segment& segment, const FolderManifest& frames) {
    return {frames, frameIndex(schedule, segment.first), segment.count, encoderSettingsText(), 0, ""};
}

// "" when `have` is a record of the segment `wanted` describes; else what differs.
std::string recordDifference(const SegmentRecord& have, const SegmentRecord& wanted) {
    if (const std::string why = manifestDifference(have.frames, wanted.frames); !why.empty()) return why;
    if (have.firstIndex != wanted.firstIndex || have.count != wanted.count) {
        return "are frames " + std::to_string(have.firstIndex) + " to " +
               std::to_string(have.firstIndex + have.count - 1) + ", not the ones its name says";
    }
    if (have.encoder != wanted.encoder) return "were encoded with other settings (" + have.encoder + ")";
    return "";
}

// Microseconds from the span's start to frame n, rounded: the concat list gives each segment the difference of
// two of these, so its start stays within half a microsecond of its due time however many come before it.
std::int64_t microsecondsTo(const FrameSchedule& schedule, std::int64_t n) {
    return std::llround(1e6 * static_cast<double>(n) / schedule.fps);
}

std::string spanStem(const FrameSchedule& schedule) {
    char stem[64];
    std::snprintf(stem, sizeof stem, "soundtrack_%06lld-%06lld", static_cast<long long>(frameIndex(schedule, 0)),
                  static_cast<long long>(frameIndex(schedule, schedule.count - 1)));
    return stem;
}

constexpr const char* kSoundHeading = "orvanth-capture video sound";

// What the span's sound file holds: its record's text but the bytes and the hash.
std::string soundMadeFrom(const FrameSchedule& schedule, const std::string& soundtrack) {
    return std::string(kSoundHeading) + "\n" + "soundtrack " + fileIdentity(soundtrack) + "\n" + "from " +
           shortestDecimal(schedule.from) + "\n" + "span " + shortestDecimal(schedule.to - schedule.from) + "\n" +
           "encoder " + soundSettingsText() + "\n";
}

std::string soundRecordText(const std::string& madeFrom, std::uintmax_t bytes, const std::string& hash) {
    return madeFrom + "bytes " + std::to_string(bytes) + "\n" + "hash " + hash + "\n";
}

}  // namespace

std::string soundFileName(const FrameSchedule& schedule) { return spanStem(schedule) + ".m4a"; }
std::string soundRecordName(const FrameSchedule& schedule) { return spanStem(schedule) + ".txt"; }

bool makesSound(const Shard& shard, const FrameSchedule& schedule, std::int64_t length) {
    const std::vector<Segment> segments = segmentsOf(schedule, length);
    return !segments.empty() && ownsSegment(shard, segments.back());
}

bool soundIsWhole(const std::string& folder, const FrameSchedule& schedule, const std::string& soundtrack) {
    const std::string file = (fs::path(folder) / soundFileName(schedule)).string();
    std::error_code ec;
    const std::uintmax_t bytes = fs::file_size(file, ec);
    if (ec || !tools::dataFileProblem(file).empty()) return false;
    const std::string record = readText((fs::path(folder) / soundRecordName(schedule)).string());
    return record == soundRecordText(soundMadeFrom(schedule, soundtrack), bytes, fileIdentity(file));
}

std::vector<Segment> segmentsOf(const FrameSchedule& schedule, std::int64_t length) {
    std::vector<Segment> segments;
    for (std::int64_t first = 0, number = 0; first < schedule.count; first += length, ++number) {
        segments.push_back({number, first, std::min(length, schedule.count - first)});
    }
    return segments;
}

std::int64_t segmentOfFrame(std::int64_t n, std::int64_t length) { return n / length; }

bool ownsSegment(const Shard& shard, const Segment& segment) { return segment.number % shard.count == shard.index; }

std::string segmentFileName(const FrameSchedule& schedule, const Segment& segment) {
    return segmentStem(schedule, segment) + ".mp4";
}

std::string segmentRecordName(const FrameSchedule& schedule, const Segment& segment) {
    return segmentStem(schedule, segment) + ".txt";
}

std::string segmentRecordText(const SegmentRecord& record) {
    // The frames' part is the frame folder's manifest as it stands, under this record's own heading.
    const std::string frames = manifestText(record.frames);
    return std::string(kRecordHeading) + "\n" + frames.substr(frames.find('\n') + 1) + "first-frame " +
           std::to_string(record.firstIndex) + "\n" + "frames " + std::to_string(record.count) + "\n" +
           "encoder " + record.encoder + "\n" + "bytes " + std::to_string(record.bytes) + "\n" + "hash " +
           record.hash + "\n";
}

std::optional<SegmentRecord> parseSegmentRecord(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kRecordHeading) return std::nullopt;
    std::string frames = std::string(kManifestHeading) + "\n";
    SegmentRecord record;
    int seen = 0;
    while (std::getline(lines, line)) {
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) return std::nullopt;
        const std::string key = line.substr(0, space);
        const std::string value = line.substr(space + 1);
        if (key == "first-frame") {
            const auto first = tools::parseWhole<std::int64_t>(value);
            if (!first) return std::nullopt;
            record.firstIndex = *first;
        } else if (key == "frames") {
            const auto count = tools::parseWhole<std::int64_t>(value);
            if (!count || *count < 1) return std::nullopt;
            record.count = *count;
        } else if (key == "encoder") {
            record.encoder = value;
        } else if (key == "bytes") {
            const auto bytes = tools::parseWhole<std::uintmax_t>(value);
            if (!bytes) return std::nullopt;
            record.bytes = *bytes;
        } else if (key == "hash") {
            record.hash = value;
        } else {
            frames += line + "\n";  // the manifest's lines are the manifest's to read
            continue;
        }
        ++seen;
    }
    const std::optional<FolderManifest> manifest = parseManifest(frames);
    if (!manifest || seen != 5) return std::nullopt;
    record.frames = *manifest;
    return record;
}

SegmentCheck checkSegment(const std::string& folder, const FrameSchedule& schedule, const Segment& segment,
                          const FolderManifest& frames, bool readBytes) {
    const std::string name = segmentFileName(schedule, segment);
    const std::string file = (fs::path(folder) / name).string();
    const std::string recordFile = (fs::path(folder) / segmentRecordName(schedule, segment)).string();
    const bool fileThere = tools::dataFileProblem(file).empty();
    const bool recordThere = fs::exists(fs::symlink_status(recordFile));
    if (!recordThere) {
        if (!fileThere) return {SegmentState::Missing, ""};
        return {SegmentState::Damaged, name + " in " + folder + " has no record (" +
                                           segmentRecordName(schedule, segment) + "), so what it holds is unknown"};
    }
    const std::optional<SegmentRecord> record = parseSegmentRecord(readText(recordFile));
    if (!record) {
        return {SegmentState::Damaged, recordFile + " is not a segment's record that can be read"};
    }
    if (const std::string why = recordDifference(*record, recordWanted(schedule, segment, frames)); !why.empty()) {
        return {SegmentState::Foreign, "the frames of " + name + " in " + folder + " " + why + " (" +
                                           segmentRecordName(schedule, segment) + ")"};
    }
    if (!fileThere) return {SegmentState::Missing, ""};
    if (!readBytes) return {SegmentState::Whole, ""};
    std::error_code ec;
    const std::uintmax_t bytes = fs::file_size(file, ec);
    if (ec || bytes != record->bytes || fileIdentity(file) != record->hash) {
        return {SegmentState::Damaged, name + " in " + folder + " is not the file its record describes (cut short "
                                              "or changed)"};
    }
    return {SegmentState::Whole, ""};
}

std::string foreignSegmentIn(const std::string& folder, const FrameSchedule& schedule, std::int64_t length,
                             const FolderManifest& frames) {
    for (const Segment& segment : segmentsOf(schedule, length)) {
        const SegmentCheck check = checkSegment(folder, schedule, segment, frames, false);
        if (check.state == SegmentState::Foreign) return check.why + ": use another folder";
    }
    return "";
}

SegmentVerdict encodeSegment(const std::string& framesFolder, const std::string& folder,
                             const FrameSchedule& schedule, const Segment& segment, const FolderManifest& frames) {
    const std::string out = (fs::path(folder) / segmentFileName(schedule, segment)).string();
    discardLeftoverVideos(out);
    VideoSettings settings{out, Container::Mp4, frames.width, frames.height, schedule.fps, 0.0, 0.0, std::nullopt};
    VideoPipe video;
    std::string error;
    switch (startVideo(settings, video, error)) {
        case VideoStart::Started: break;
        case VideoStart::FfmpegMissing: return {kExitBadInput, "ffmpeg is needed for a video (sudo apt-get install ffmpeg)"};
        case VideoStart::Failed: return {kExitWriteFailed, error};
    }
    for (std::int64_t n = segment.first; n < segment.first + segment.count; ++n) {
        const std::string path = framePath(framesFolder, schedule, n);
        const std::optional<PixelsRGBA8> picture = tools::readPng(path);
        const bool sent = picture && picture->width == frames.width && picture->height == frames.height &&
                          sendFrame(video, *picture);
        if (!sent || interruptingSignal() != 0) {
            const std::string why = abandonVideo(video);
            if (interruptingSignal() != 0) {
                return {kExitSignalBase + interruptingSignal(), "interrupted; " + out + " was not written"};
            }
            if (!picture) return {kExitBadInput, path + " does not decode as a PNG of the folder's size"};
            return {kExitWriteFailed, "ffmpeg stopped taking frames" + (why.empty() ? "" : ": " + why) + "; " + out +
                                          " was not written"};
        }
    }
    // The file is finished under its temporary name, its record is written, and only then is it put in place: a
    // segment under its name always has its record.
    if (const std::string why = finishVideoUncommitted(video); !why.empty()) {
        tools::discardTemporary(video.temporary);
        return {kExitWriteFailed, why + "; " + out + " was not written"};
    }
    SegmentRecord record = recordWanted(schedule, segment, frames);
    std::error_code ec;
    record.bytes = fs::file_size(video.temporary.path, ec);
    record.hash = fileIdentity(video.temporary.path);
    const std::string text = segmentRecordText(record);
    const std::string recordFile = (fs::path(folder) / segmentRecordName(schedule, segment)).string();
    if (ec || !tools::writeFileAtomically(recordFile, text.data(), text.size(), error) ||
        !tools::commitTemporary(video.temporary, out, error)) {
        tools::discardTemporary(video.temporary);
        return {kExitWriteFailed, ec ? out + ": " + ec.message() : error};
    }
    return {kExitDone, ""};
}

SegmentWork planSegmentWork(const CaptureOptions& options) {
    SegmentWork work;
    work.frames = manifestFor(options.schedule, options.width, options.height, options.scene, programIdentity(),
                              fileIdentity(options.strip));
    work.length = options.segmentFrames;
    work.inToMake.assign(static_cast<std::size_t>(options.schedule.count), false);
    for (const Segment& segment : segmentsOf(options.schedule, work.length)) {
        if (!ownsSegment(*options.shard, segment)) continue;
        if (checkSegment(options.segments, options.schedule, segment, work.frames, true).state ==
            SegmentState::Whole) {
            ++work.alreadyWhole;
            continue;
        }
        work.toMake.push_back(segment);
        for (std::int64_t n = segment.first; n < segment.first + segment.count; ++n) {
            work.inToMake[static_cast<std::size_t>(n)] = true;
        }
    }
    work.makeSound = makesSound(*options.shard, options.schedule, work.length) &&
                     tools::soundtrackProblem(options.soundtrack).empty() &&
                     !soundIsWhole(options.segments, options.schedule, options.soundtrack);
    return work;
}

SegmentVerdict makeSegments(const CaptureOptions& options, const SegmentWork& work) {
    for (const Segment& segment : work.toMake) {
        const SegmentVerdict made = encodeSegment(options.out, options.segments, options.schedule, segment, work.frames);
        if (made.status != kExitDone) return made;
    }
    if (!work.makeSound) return {kExitDone, ""};
    // Like a segment: the file is finished under a temporary name, its record written, then it is put in place.
    const std::string out = (fs::path(options.segments) / soundFileName(options.schedule)).string();
    discardLeftoverVideos(out);
    tools::TemporaryFile temporary;
    std::string error;
    if (!tools::createTemporaryBeside(out, temporary, error)) return {kExitWriteFailed, error};
    tools::closeDescriptor(temporary.fd);
    VideoSettings settings{out, Container::Mp4, 0, 0, options.schedule.fps, options.schedule.from,
                           options.schedule.to - options.schedule.from, options.soundtrack};
    const std::string why = runFfmpegWith(ffmpegSoundArguments(settings, temporary.path), "");
    std::error_code ec;
    const std::uintmax_t bytes = fs::file_size(temporary.path, ec);
    const std::string text =
        soundRecordText(soundMadeFrom(options.schedule, options.soundtrack), bytes, fileIdentity(temporary.path));
    const std::string recordFile = (fs::path(options.segments) / soundRecordName(options.schedule)).string();
    if (!why.empty() || ec || !tools::writeFileAtomically(recordFile, text.data(), text.size(), error) ||
        !tools::commitTemporary(temporary, out, error)) {
        tools::discardTemporary(temporary);
        if (interruptingSignal() != 0) {
            return {kExitSignalBase + interruptingSignal(), "interrupted; " + out + " was not written"};
        }
        return {kExitWriteFailed, (!why.empty() ? why : ec ? ec.message() : error) + "; " + out + " was not written"};
    }
    return {kExitDone, ""};
}

SegmentVerdict joinSegments(const JoinRequest& request) {
    const std::vector<Segment> segments = segmentsOf(request.schedule, request.length);
    std::int64_t missing = 0;
    std::string named;
    std::vector<std::string> files;
    std::vector<std::int64_t> durations;
    for (const Segment& segment : segments) {
        const SegmentCheck check = checkSegment(request.folder, request.schedule, segment, request.frames, true);
        if (check.state == SegmentState::Foreign) {
            return {kExitBadInput, check.why + "; " + request.out + " was not written"};
        }
        if (check.state != SegmentState::Whole) {
            if (missing < kNamedMissing) {
                named += (missing == 0 ? "" : "; ") +
                         (check.why.empty() ? segmentFileName(request.schedule, segment) + " is missing" : check.why);
            }
            ++missing;
            continue;
        }
        files.push_back(fs::absolute(fs::path(request.folder) / segmentFileName(request.schedule, segment)).string());
        durations.push_back(microsecondsTo(request.schedule, segment.first + segment.count) -
                            microsecondsTo(request.schedule, segment.first));
    }
    if (missing > 0) {
        return {kExitBadInput, request.folder + " lacks " + std::to_string(missing) + " of the " +
                                   std::to_string(segments.size()) + " segments of " +
                                   shortestDecimal(request.schedule.from) + " to " +
                                   shortestDecimal(request.schedule.to) + " s: " + named +
                                   (missing > kNamedMissing ? "; ..." : "") + "; " + request.out + " was not written"};
    }
    for (const std::string& file : files) {
        if (file.find('\n') != std::string::npos || file.find('\r') != std::string::npos) {
            return {kExitBadInput, "a segments folder with a line break in its path cannot be joined: " + request.folder};
        }
    }

    discardLeftoverVideos(request.out);
    tools::TemporaryFile temporary;
    std::string error;
    if (!tools::createTemporaryBeside(request.out, temporary, error)) return {kExitWriteFailed, error};
    tools::closeDescriptor(temporary.fd);  // ffmpeg writes it by name
    VideoSettings settings{request.out, request.container, request.frames.width, request.frames.height,
                           request.schedule.fps, request.schedule.from,
                           request.schedule.to - request.schedule.from, request.soundtrack};
    // The span's sound as a shard encoded it, when it is there whole; otherwise it is encoded here, the same way.
    std::optional<std::string> encodedSound;
    if (request.soundtrack && soundIsWhole(request.folder, request.schedule, *request.soundtrack)) {
        encodedSound = fs::absolute(fs::path(request.folder) / soundFileName(request.schedule)).string();
    }
    const std::string why = runFfmpegWith(ffmpegJoinArguments(settings, temporary.path, encodedSound),
                                          concatListText(files, durations));
    if (interruptingSignal() != 0) {
        tools::discardTemporary(temporary);
        return {kExitSignalBase + interruptingSignal(), "interrupted; " + request.out + " was not written"};
    }
    if (!why.empty()) {
        tools::discardTemporary(temporary);
        return {kExitWriteFailed, why + "; " + request.out + " was not written"};
    }
    if (!tools::commitTemporary(temporary, request.out, error)) return {kExitWriteFailed, error};
    return {kExitDone, "", encodedSound.has_value()};
}

std::optional<SegmentTimings> timeSegmentSteps(const std::vector<PixelsRGBA8>& pictures, int fps, double from,
                                               double span, const std::optional<std::string>& soundtrack,
                                               std::int64_t length, std::string& error) {
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point start) {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    std::error_code ec;
    std::string folder = (fs::temp_directory_path(ec) / "orvanth-bench-XXXXXX").string();
    if (ec || pictures.empty() || mkdtemp(folder.data()) == nullptr) {
        error = "no temporary folder for the video steps";
        return std::nullopt;
    }
    // Whatever happens below, the folder goes.
    const std::unique_ptr<std::string, void (*)(std::string*)> removal(&folder, [](std::string* path) {
        std::error_code ignored;
        fs::remove_all(*path, ignored);
    });
    const FrameSchedule schedule = makeSchedule(0.0, static_cast<double>(pictures.size()) / fps, fps);
    const FolderManifest frames =
        manifestFor(schedule, pictures[0].width, pictures[0].height, false, programIdentity(), "none");
    for (std::int64_t n = 0; n < schedule.count; ++n) {
        if (!tools::writePng(framePath(folder, schedule, n), pictures[static_cast<std::size_t>(n)], error)) {
            return std::nullopt;
        }
    }
    // A segment of one frame, then one of them all: the difference is what each further frame costs, the first
    // what starting a segment costs; a segment of `length` frames pays the start once.
    double encodeSeconds[2] = {0.0, 0.0};
    const Segment single{0, 0, 1};
    const Segment segment{0, 0, schedule.count};
    for (int i = 0; i < 2; ++i) {
        const Clock::time_point start = Clock::now();
        const SegmentVerdict encoded = encodeSegment(folder, folder, schedule, i == 0 ? single : segment, frames);
        if (encoded.status != kExitDone) {
            error = encoded.line;
            return std::nullopt;
        }
        encodeSeconds[i] = seconds(start);
    }
    const double perFrame = schedule.count > 1 ? std::max(0.0, encodeSeconds[1] - encodeSeconds[0]) /
                                                     static_cast<double>(schedule.count - 1)
                                               : encodeSeconds[0];
    SegmentTimings timings;
    timings.encodeMilliseconds =
        1000.0 * (encodeSeconds[0] + perFrame * static_cast<double>(std::max<std::int64_t>(length, 1) - 1)) /
        static_cast<double>(std::max<std::int64_t>(length, 1));
    Clock::time_point start = Clock::now();

    const std::string out = (fs::path(folder) / "joined.mp4").string();
    const std::string sound = (fs::path(folder) / "sound.m4a").string();
    VideoSettings settings{out, Container::Mp4, frames.width, frames.height, fps, from, span, soundtrack};
    if (soundtrack) {
        if (const std::string why = runFfmpegWith(ffmpegSoundArguments(settings, sound), ""); !why.empty()) {
            error = why;
            return std::nullopt;
        }
        timings.soundSeconds = seconds(start);
    }
    // The join opens as many segments as the span holds and copies all its frames. It is timed twice with that
    // many segments listed, of one frame and of all the frames here: the difference is the copy of a frame.
    const std::int64_t spanFrames = makeSchedule(from, from + span, fps).count;
    const auto segments = static_cast<std::size_t>((spanFrames + std::max<std::int64_t>(length, 1) - 1) /
                                                   std::max<std::int64_t>(length, 1));
    const std::optional<std::string> encodedSound = soundtrack ? std::optional<std::string>(sound) : std::nullopt;
    double joinSeconds[2] = {0.0, 0.0};
    for (int i = 0; i < 2; ++i) {
        const Segment& listed = i == 0 ? single : segment;
        const std::string list = concatListText(
            std::vector<std::string>(segments, (fs::path(folder) / segmentFileName(schedule, listed)).string()),
            std::vector<std::int64_t>(segments, microsecondsTo(schedule, listed.count)));
        start = Clock::now();
        if (const std::string why = runFfmpegWith(ffmpegJoinArguments(settings, out, encodedSound), list);
            !why.empty()) {
            error = why;
            return std::nullopt;
        }
        joinSeconds[i] = seconds(start);
    }
    const double copyPerFrame =
        schedule.count > 1 ? std::max(0.0, joinSeconds[1] - joinSeconds[0]) /
                                 static_cast<double>(segments * static_cast<std::size_t>(schedule.count - 1))
                           : 0.0;
    timings.joinSeconds =
        joinSeconds[0] + copyPerFrame * static_cast<double>(spanFrames - static_cast<std::int64_t>(segments));
    return timings;
}

}  // namespace orvanth::capture
