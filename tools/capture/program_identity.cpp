/*
 * Boils down what decides a frame's look to short hex strings, which a frame folder's manifest
 * holds for comparison. Both functions feed one running hash, where order counts as much as
 * content, so reordering the adds changes the identity of an unchanged program.
 */
#include "tools/capture/program_identity.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string_view>

#include "animation/parameter_tracks.h"
#include "shaders/shader_texts.h"
#include "tools/common/data_file.h"

namespace orvanth::capture {

namespace {

// 64-bit FNV-1a: small, and plenty to tell two builds or two files apart.
class Hash {
public:
    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) value_ = (value_ ^ bytes[i]) * 0x100000001b3ull;
    }
    void add(std::string_view text) {
        add(text.data(), text.size());
        add("", 1);  // the end of each text counts, so texts cannot run into each other
    }
    std::string hex() const {
        char text[17];
        // Zero padded, so the text has 16 digits even for a small value; the 17th char is the
        // terminator.
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value_));
        return text;
    }

private:
    std::uint64_t value_ = 0xcbf29ce484222325ull;
};

}  // namespace

std::string programIdentity() {
    Hash hash;
    hash.add(shaders::kVertexStage);
    for (const char* program : shaders::fragmentProgramsInPassOrder()) hash.add(program);
    for (const ParameterTrack& track : kParameterTracks) {
        hash.add(track.name);
        // The counts keep equal floats in another layout apart: 2 keys of 2 components and 3 keys
        // of 1 both hold 6 floats.
        hash.add(&track.componentCount, sizeof track.componentCount);
        hash.add(&track.keyCount, sizeof track.keyCount);
        hash.add(track.keys, sizeof(float) * static_cast<std::size_t>(track.keyCount * (track.componentCount + 1)));
    }
    return hash.hex();
}

std::string fileIdentity(const std::string& file) {
    if (!tools::dataFileProblem(file).empty()) return "none";
    std::ifstream in(file, std::ios::binary);
    if (!in) return "none";
    Hash hash;
    // The last read usually falls short and fails, yet gcount still tells what it got: 70000 bytes
    // arrive as 65536 and then 4464.
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) hash.add(buffer, static_cast<std::size_t>(in.gcount()));
    return hash.hex();
}

}  // namespace orvanth::capture
