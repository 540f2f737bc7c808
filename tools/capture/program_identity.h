#pragma once
// What makes the frames of a capture what they are, beyond the options: the program's shader texts and track
// tables, and the strip file's bytes. Two runs whose identities agree draw the same picture at the same time.
#include <string>

namespace orvanth::capture {

// A hash of the embedded shader texts and the parameter tracks, as 16 hex digits.
std::string programIdentity();

// A hash of the file's bytes as 16 hex digits, or "none" when it is not a regular file that can be read (the
// greetings then stay blank).
std::string fileIdentity(const std::string& file);

}  // namespace orvanth::capture
