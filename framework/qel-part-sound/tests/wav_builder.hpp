#pragma once
// Builds WAV files byte by byte, so each test states exactly the file it feeds the decoder.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace sound_test {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void put24(Bytes& out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 24; shift += 8) out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

inline void put32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline void put_float(Bytes& out, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    put32(out, bits);
}

inline void put_double(Bytes& out, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    put32(out, static_cast<std::uint32_t>(bits));
    put32(out, static_cast<std::uint32_t>(bits >> 32));
}

struct Chunk {
    std::string id;
    Bytes body;
    // A size field that differs from the body's length (a lying header).
    std::optional<std::uint32_t> declared_size = std::nullopt;
};

inline Bytes fmt_body(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                      std::optional<std::uint16_t> sub_format = std::nullopt) {
    Bytes body;
    put16(body, tag);
    put16(body, channels);
    put32(body, rate);
    put32(body, rate * channels * (bits / 8));
    put16(body, static_cast<std::uint16_t>(channels * (bits / 8)));
    put16(body, bits);
    if (sub_format) {
        put16(body, 22);           // extension size
        put16(body, bits);         // valid bits
        put32(body, 0);            // channel mask
        put16(body, *sub_format);  // first two bytes of the sub-format identifier
        for (int i = 0; i < 14; ++i) body.push_back(0);
    }
    return body;
}

inline Chunk fmt_chunk(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    return Chunk{"fmt ", fmt_body(tag, channels, rate, bits)};
}

inline Chunk data(Bytes body) { return Chunk{"data", std::move(body)}; }

inline Bytes riff(const std::vector<Chunk>& chunks) {
    Bytes out{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const Chunk& chunk : chunks) {
        out.insert(out.end(), chunk.id.begin(), chunk.id.end());
        const auto size = static_cast<std::uint32_t>(chunk.body.size());
        put32(out, chunk.declared_size.value_or(size));
        out.insert(out.end(), chunk.body.begin(), chunk.body.end());
        if (size % 2 == 1) out.push_back(0);
    }
    const auto riff_size = static_cast<std::uint32_t>(out.size() - 8);
    std::memcpy(out.data() + 4, &riff_size, 4);
    return out;
}

// A mono 16-bit file at `rate` holding `samples`.
inline Bytes mono16(std::uint32_t rate, const std::vector<std::int16_t>& samples) {
    Bytes body;
    for (std::int16_t s : samples) put16(body, static_cast<std::uint16_t>(s));
    return riff({fmt_chunk(1, 1, rate, 16), data(body)});
}

}  // namespace sound_test
