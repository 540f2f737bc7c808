#pragma once
// The picture size the capture tests render at, in the tool and in this process alike.

namespace orvanth::test {

inline constexpr int kWidth = 64;
inline constexpr int kHeight = 36;

}  // namespace orvanth::test
