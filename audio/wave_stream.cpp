#include "audio/wave_stream.h"

#include <algorithm>
#include <cstring>

namespace orvanth::audio {

WaveStream::WaveStream(WaveReader reader, std::size_t readAheadBytes)
    : reader_(std::move(reader)), layout_(reader_.layout()), frames_(reader_.frames()) {
    // The ring is read into a quarter at a time and holds exactly four quarters, so it always fills up. It holds no
    // more than the whole sound (and a few frames), so a short sound takes no more memory than it needs.
    const std::size_t frameBytes = std::max<std::size_t>(layout_.frameBytes(), 1);
    const auto ringFrames = static_cast<std::size_t>(std::min<std::uint64_t>(readAheadBytes / frameBytes, frames_));
    piece_ = std::max<std::size_t>(ringFrames / kPiecesInRing, 1) * frameBytes;
    ring_.resize(kPiecesInRing * piece_);
    thread_ = std::thread([this] { readAhead(); });
}

WaveStream::~WaveStream() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void WaveStream::seek(std::uint64_t frame) {
    {
        const std::lock_guard lock(mutex_);
        startFrame_ = std::min(frame, frames_);
        takenBytes_ = 0;
        head_ = held_ = 0;
        ++generation_;
        seekPending_ = true;
        readAll_ = false;
    }
    changed_.notify_all();
}

std::size_t WaveStream::take(std::span<std::byte> out) {
    std::size_t copied = 0;
    {
        const std::lock_guard lock(mutex_);
        copied = std::min(out.size(), held_);
        const std::size_t first = std::min(copied, ring_.size() - head_);
        std::memcpy(out.data(), ring_.data() + head_, first);
        std::memcpy(out.data() + first, ring_.data(), copied - first);
        head_ = (head_ + copied) % ring_.size();
        held_ -= copied;
        takenBytes_ += copied;
    }
    if (copied > 0) changed_.notify_all();
    return copied;
}

void WaveStream::waitFor(std::size_t bytes) {
    std::unique_lock lock(mutex_);
    const std::size_t wanted = std::min(bytes, ring_.size());
    changed_.wait(lock, [&] { return held_ >= wanted || (readAll_ && !seekPending_) || stopping_; });
}

bool WaveStream::ended() const {
    const std::lock_guard lock(mutex_);
    return readAll_ && !seekPending_ && held_ == 0;
}

std::uint64_t WaveStream::nextFrame() const {
    const std::lock_guard lock(mutex_);
    return startFrame_ + takenBytes_ / std::max<std::size_t>(layout_.frameBytes(), 1);
}

std::size_t WaveStream::push(std::span<const std::byte> bytes) {
    const std::size_t tail = (head_ + held_) % ring_.size();
    const std::size_t first = std::min(bytes.size(), ring_.size() - tail);
    std::memcpy(ring_.data() + tail, bytes.data(), first);
    std::memcpy(ring_.data(), bytes.data() + first, bytes.size() - first);
    held_ += bytes.size();
    return bytes.size();
}

// The reading thread: reads a piece whenever one fits into the ring, outside the lock, and hands it over unless a
// seek came meanwhile.
void WaveStream::readAhead() {
    std::vector<std::byte> read(piece_);
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (seekPending_) {
            reader_.seek(startFrame_);
            seekPending_ = false;
        }
        if (readAll_ || ring_.size() - held_ < piece_) {
            changed_.wait(lock);
            continue;
        }
        const std::uint64_t generation = generation_;
        lock.unlock();
        const std::size_t got = reader_.read(read);
        lock.lock();
        if (generation != generation_) continue;
        if (got == 0) readAll_ = true;
        else push(std::span(read).first(got));
        changed_.notify_all();
    }
}

}  // namespace orvanth::audio
