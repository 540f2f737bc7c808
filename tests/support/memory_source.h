#pragma once
// A file in memory for the readers under test: its bytes handed out from a string, seekable as a file is. Tests
// that watch or hold back what is read derive from it and wrap xsgetn or uflow around take().
#include <algorithm>
#include <cstring>
#include <ios>
#include <streambuf>
#include <string>

namespace orvanth::test {

class MemorySource : public std::streambuf {
public:
    explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}

protected:
    // Copies up to `wanted` bytes from the read position on and moves past them.
    std::streamsize take(char* into, std::streamsize wanted) {
        const auto n = std::min<std::size_t>(static_cast<std::size_t>(wanted), bytes_.size() - at_);
        std::memcpy(into, bytes_.data() + at_, n);
        at_ += n;
        return static_cast<std::streamsize>(n);
    }
    std::size_t position() const { return at_; }

    std::streamsize xsgetn(char* into, std::streamsize wanted) override { return take(into, wanted); }
    int_type underflow() override { return at_ < bytes_.size() ? traits_type::to_int_type(bytes_[at_]) : traits_type::eof(); }
    int_type uflow() override { return at_ < bytes_.size() ? traits_type::to_int_type(bytes_[at_++]) : traits_type::eof(); }
    pos_type seekoff(off_type offset, std::ios_base::seekdir from, std::ios_base::openmode) override {
        const off_type base = from == std::ios_base::beg ? 0 : from == std::ios_base::cur ? static_cast<off_type>(at_) : static_cast<off_type>(bytes_.size());
        if (base + offset < 0 || base + offset > static_cast<off_type>(bytes_.size())) return pos_type(off_type(-1));
        at_ = static_cast<std::size_t>(base + offset);
        return pos_type(static_cast<off_type>(at_));
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override {
        return seekoff(off_type(position), std::ios_base::beg, mode);
    }

private:
    std::string bytes_;
    std::size_t at_ = 0;
};

}  // namespace orvanth::test
