#include "audio/wave_stream.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace orvanth::audio {
namespace {

// The read-ahead is held in this many pieces, each read at once and handed over whole.
constexpr std::size_t kPieces = 4;

// A piece's life: the reading thread fills a free one and hands it over; a take copies from a handed-over one and
// gives it back once the position has passed it. The two threads only ever meet in the state's exchanges.
enum PieceState : int { kFree, kHandedOver, kBeingTaken };

struct Piece {
    std::atomic<int> state{kFree};
    // Written by the reading thread while the piece is not handed over; read by a take while it is.
    std::uint64_t generation = 0;
    std::uint64_t first = 0;  // the frame the piece starts at
    std::uint64_t count = 0;  // frames in it
    std::vector<std::byte> bytes;
};

// How far the reading has come, for those who wait for it.
struct Progress {
    std::uint64_t generation = 0;
    std::uint64_t from = 0;  // read without a gap from here...
    std::uint64_t to = 0;    // ...to here
};

}  // namespace

struct WaveStream::Shared {
    Shared(WaveReader source, std::size_t framesPerPiece)
        : reader(std::move(source)), frameBytes(std::max<std::size_t>(reader.layout().frameBytes(), 1)), frames(reader.frames()),
          pieceFrames(framesPerPiece), endFrame(frames) {
        for (Piece& piece : pieces) piece.bytes.resize(pieceFrames * frameBytes);
    }

    WaveReader reader;  // the reading thread's alone
    const std::size_t frameBytes;
    const std::uint64_t frames;
    const std::size_t pieceFrames;
    std::array<Piece, kPieces> pieces;

    std::atomic<std::uint64_t> generation{0};  // counts seeks
    std::atomic<std::uint64_t> seekFrame{0};   // where the latest seek went
    std::atomic<std::uint64_t> position{0};    // the next take's first frame
    std::atomic<std::uint64_t> endFrame;
    std::atomic<bool> stopping{false};
    // Moves on whenever the reading thread may have something to do: a piece given back, a seek, the stop.
    std::atomic<std::uint32_t> readerWake{0};

    // Only for those who wait for the reading (an open, a device that may wait); a take never touches them.
    std::mutex progressMutex;
    std::condition_variable progressed;
    Progress progress;

    void wakeReader() {
        readerWake.fetch_add(1, std::memory_order_release);
        readerWake.notify_one();
    }
    void tellWaiters(const Progress& now) {
        {
            const std::lock_guard lock(progressMutex);
            progress = now;
        }
        progressed.notify_all();
    }
};

namespace {

// A piece the reading thread may fill: a free one, or one left from before a seek or already passed.
Piece* pieceToFill(WaveStream::Shared& shared, std::uint64_t generation) {
    const std::uint64_t position = shared.position.load(std::memory_order_acquire);
    for (Piece& piece : shared.pieces) {
        int state = piece.state.load(std::memory_order_acquire);
        if (state == kFree) return &piece;
        // Its fields are the reading thread's own writing, so they can be looked at before the exchange.
        const bool stale = piece.generation != generation || piece.first + piece.count <= position;
        if (state == kHandedOver && stale && piece.state.compare_exchange_strong(state, kFree, std::memory_order_acq_rel))
            return &piece;
    }
    return nullptr;
}

void readAhead(std::shared_ptr<WaveStream::Shared> owned) {
    WaveStream::Shared& shared = *owned;
    std::uint64_t generation = ~std::uint64_t{0};
    std::uint64_t next = 0;   // the frame the next read starts at
    std::uint64_t from = 0;   // where the current run without a gap began
    std::uint64_t lead = 0;   // how far the player moved during the last read, in frames
    while (!shared.stopping.load(std::memory_order_acquire)) {
        const std::uint32_t wake = shared.readerWake.load(std::memory_order_acquire);
        const std::uint64_t seen = shared.generation.load(std::memory_order_acquire);
        if (seen != generation) {
            generation = seen;
            next = from = shared.seekFrame.load(std::memory_order_acquire);
            lead = 0;
            shared.tellWaiters({generation, from, next});
        }
        // Frames the player has passed are not worth reading: read where it will be when this read is in.
        const std::uint64_t position = shared.position.load(std::memory_order_acquire);
        if (next < position) next = from = std::min(position + lead, shared.frames);
        Piece* piece = next < shared.endFrame.load(std::memory_order_acquire) ? pieceToFill(shared, generation) : nullptr;
        if (piece == nullptr) {
            shared.readerWake.wait(wake, std::memory_order_acquire);
            continue;
        }
        if (shared.reader.frame() != next) shared.reader.seek(next);
        const std::size_t got = shared.reader.read(piece->bytes);
        if (shared.stopping.load(std::memory_order_acquire)) return;
        if (shared.generation.load(std::memory_order_acquire) != generation) continue;  // the piece stays free
        if (got == 0) {
            // The file can be read no further: the sound ends here.
            shared.endFrame.store(next, std::memory_order_release);
            shared.tellWaiters({generation, from, next});
            continue;
        }
        const std::uint64_t after = shared.position.load(std::memory_order_acquire);
        lead = after > position ? after - position : 0;
        piece->generation = generation;
        piece->first = next;
        piece->count = got / shared.frameBytes;
        piece->state.store(kHandedOver, std::memory_order_release);
        next += piece->count;
        shared.tellWaiters({generation, from, next});
    }
}

}  // namespace

WaveStream::WaveStream(WaveReader reader, std::size_t readAheadBytes) : layout_(reader.layout()), frames_(reader.frames()) {
    // The read-ahead holds no more than the whole sound (and a few frames), so a short sound takes no more memory
    // than it needs.
    const std::size_t frameBytes = std::max<std::size_t>(layout_.frameBytes(), 1);
    const auto aheadFrames = static_cast<std::size_t>(std::min<std::uint64_t>(readAheadBytes / frameBytes, frames_));
    shared_ = std::make_shared<Shared>(std::move(reader), std::max<std::size_t>((aheadFrames + kPieces - 1) / kPieces, 1));
    std::thread(readAhead, shared_).detach();
}

WaveStream::~WaveStream() {
    shared_->stopping.store(true, std::memory_order_release);
    shared_->wakeReader();
    {
        const std::lock_guard lock(shared_->progressMutex);
    }
    shared_->progressed.notify_all();
}

void WaveStream::seek(std::uint64_t frame) {
    Shared& shared = *shared_;
    frame = std::min(frame, frames_);
    shared.seekFrame.store(frame, std::memory_order_release);
    shared.position.store(frame, std::memory_order_release);
    shared.endFrame.store(frames_, std::memory_order_release);
    shared.generation.fetch_add(1, std::memory_order_acq_rel);
    shared.wakeReader();
}

std::size_t WaveStream::take(std::span<std::byte> out) {
    Shared& shared = *shared_;
    const std::size_t frameBytes = shared.frameBytes;
    const std::uint64_t generation = shared.generation.load(std::memory_order_acquire);
    const std::uint64_t from = shared.position.load(std::memory_order_relaxed);
    const std::uint64_t to = from + out.size() / frameBytes;
    std::size_t copied = 0;
    bool gaveBack = false;
    for (Piece& piece : shared.pieces) {
        int state = kHandedOver;
        if (!piece.state.compare_exchange_strong(state, kBeingTaken, std::memory_order_acq_rel)) continue;
        const bool current = piece.generation == generation;
        const std::uint64_t first = std::max(piece.first, from);
        const std::uint64_t last = std::min(piece.first + piece.count, to);
        if (current && first < last) {
            std::memcpy(out.data() + (first - from) * frameBytes, piece.bytes.data() + (first - piece.first) * frameBytes,
                        (last - first) * frameBytes);
            copied += (last - first) * frameBytes;
        }
        const bool passed = !current || piece.first + piece.count <= to;
        piece.state.store(passed ? kFree : kHandedOver, std::memory_order_release);
        gaveBack = gaveBack || passed;
    }
    shared.position.store(std::min(to, shared.frames), std::memory_order_release);
    if (gaveBack) shared.wakeReader();
    return copied;
}

bool WaveStream::waitFor(std::size_t bytes, std::chrono::milliseconds patience) {
    Shared& shared = *shared_;
    const std::uint64_t wanted = std::min<std::uint64_t>(bytes / shared.frameBytes, kPieces * shared.pieceFrames);
    std::unique_lock lock(shared.progressMutex);
    bool stopped = false;
    const auto arrived = [&] {
        if (shared.stopping.load(std::memory_order_acquire)) return stopped = true;
        const std::uint64_t position = shared.position.load(std::memory_order_acquire);
        const std::uint64_t end = shared.endFrame.load(std::memory_order_acquire);
        const Progress& progress = shared.progress;
        return position >= end || (progress.generation == shared.generation.load(std::memory_order_acquire) &&
                                   progress.from <= position && progress.to >= std::min(position + wanted, end));
    };
    const bool ready = patience == kWaitAsLongAsItTakes ? (shared.progressed.wait(lock, arrived), true)
                                                        : shared.progressed.wait_for(lock, patience, arrived);
    return ready && !stopped;
}

std::uint64_t WaveStream::endFrame() const { return shared_->endFrame.load(std::memory_order_acquire); }

bool WaveStream::ended() const { return nextFrame() >= endFrame(); }

std::uint64_t WaveStream::nextFrame() const { return shared_->position.load(std::memory_order_acquire); }

}  // namespace orvanth::audio
