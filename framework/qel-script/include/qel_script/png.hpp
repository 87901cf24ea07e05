#pragma once
// The small PNG reader behind pixel samples: it walks the chunks, inflates the image data only up
// to the row that holds the wanted pixel, undoes the row filters for those rows and converts the
// one pixel. Non-interlaced greyscale, grey-alpha, truecolour and truecolour-alpha images of 8 or
// 16 bits per sample; checksums are not verified. Every failure is a short text, never a crash.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qel_script::png {

struct PngImage {
    std::vector<std::uint8_t> idat;  // all IDAT data in file order: the zlib stream
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint32_t channels = 0;
    std::uint32_t bytes_per_sample = 0;
};

// Red, green, blue, alpha.
using Pixel = std::array<std::uint8_t, 4>;

// Reads bits least significant first, as DEFLATE stores them.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> input) : input_(input) {}
    // The next `count` bits (up to 24), or none when the input ran out.
    std::optional<std::uint32_t> bits(std::uint32_t count);
    // Drops the bits left of the current byte.
    void align() {
        buffer_ = 0;
        count_ = 0;
    }
    std::size_t position() const { return position_; }
    std::size_t remaining() const { return input_.size() - position_; }
    std::uint8_t byte_at(std::size_t offset) const { return input_[offset]; }
    void skip(std::size_t bytes) { position_ += bytes; }

private:
    std::span<const std::uint8_t> input_;
    std::size_t position_ = 0;
    std::uint32_t buffer_ = 0;
    std::uint32_t count_ = 0;
};

// A canonical Huffman decoding table.
struct Huffman {
    std::array<std::uint16_t, 16> count{};
    std::vector<std::uint16_t> symbol;
};

Huffman build_huffman(std::span<const std::uint8_t> lengths);
std::expected<std::uint16_t, std::string> decode_symbol(const Huffman& table, BitReader& reader);
// Inflates raw DEFLATE data, stopping once `limit` bytes came out (a stored block is copied whole).
std::expected<std::vector<std::uint8_t>, std::string> inflate(std::span<const std::uint8_t> data, std::uint64_t limit);
Pixel pixel_rgba(std::uint32_t channels, std::uint32_t bytes_per_sample, std::span<const std::uint8_t> bytes);

std::expected<PngImage, std::string> decode(std::span<const std::uint8_t> file);
// The pixel at (x, y) from the top-left; none when outside the image.
std::expected<std::optional<Pixel>, std::string> sample_pixel(const PngImage& image, std::uint64_t x, std::uint64_t y);

}  // namespace qel_script::png
