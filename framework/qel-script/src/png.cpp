#include "qel_script/png.hpp"

#include <algorithm>
#include <cstdlib>

namespace qel_script::png {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature{137, 80, 78, 71, 13, 10, 26, 10};
constexpr std::uint64_t kReserveCap = 64ull << 20;

constexpr std::array<std::uint16_t, 29> kLengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistanceBase{1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                                      33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                                      1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                      6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                        11, 4,  12, 3, 13, 2, 14, 1, 15};

const std::string kRanOut = "deflate data ran out";

std::uint32_t big_endian(std::span<const std::uint8_t> bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

std::expected<void, std::string> inflate_block(const Huffman& literals, const Huffman& distances, BitReader& reader,
                                               std::vector<std::uint8_t>& out, std::uint64_t limit) {
    while (out.size() < limit) {
        auto symbol = decode_symbol(literals, reader);
        if (!symbol) return std::unexpected(symbol.error());
        if (*symbol < 256) {
            out.push_back(static_cast<std::uint8_t>(*symbol));
            continue;
        }
        if (*symbol == 256) return {};
        std::size_t index = *symbol - 257u;
        if (index >= kLengthBase.size()) return std::unexpected("bad length code");
        auto extra = reader.bits(kLengthExtra[index]);
        if (!extra) return std::unexpected(kRanOut);
        std::size_t length = kLengthBase[index] + *extra;
        auto distance_symbol = decode_symbol(distances, reader);
        if (!distance_symbol) return std::unexpected(distance_symbol.error());
        if (*distance_symbol >= kDistanceBase.size()) return std::unexpected("bad distance code");
        auto distance_extra = reader.bits(kDistanceExtra[*distance_symbol]);
        if (!distance_extra) return std::unexpected(kRanOut);
        std::size_t distance = kDistanceBase[*distance_symbol] + *distance_extra;
        if (distance > out.size()) return std::unexpected("distance before the start");
        // Byte by byte: an overlapping copy repeats the pattern.
        for (std::size_t k = 0; k < length; ++k) out.push_back(out[out.size() - distance]);
    }
    return {};
}

std::expected<void, std::string> dynamic_tables(BitReader& reader, Huffman& literals, Huffman& distances) {
    auto hlit = reader.bits(5);
    auto hdist = reader.bits(5);
    auto hclen = reader.bits(4);
    if (!hlit || !hdist || !hclen) return std::unexpected(kRanOut);
    std::size_t literal_count = *hlit + 257;
    std::size_t distance_count = *hdist + 1;
    std::array<std::uint8_t, 19> code_lengths{};
    for (std::size_t i = 0; i < *hclen + 4; ++i) {
        auto length = reader.bits(3);
        if (!length) return std::unexpected(kRanOut);
        code_lengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(*length);
    }
    Huffman code_table = build_huffman(code_lengths);
    std::vector<std::uint8_t> lengths;
    std::size_t total = literal_count + distance_count;
    while (lengths.size() < total) {
        auto symbol = decode_symbol(code_table, reader);
        if (!symbol) return std::unexpected(symbol.error());
        if (*symbol < 16) {
            lengths.push_back(static_cast<std::uint8_t>(*symbol));
            continue;
        }
        std::uint8_t repeated = 0;
        std::optional<std::uint32_t> times;
        if (*symbol == 16) {
            if (lengths.empty()) return std::unexpected("repeat with no previous length");
            repeated = lengths.back();
            times = reader.bits(2);
            if (times) *times += 3;
        } else if (*symbol == 17) {
            times = reader.bits(3);
            if (times) *times += 3;
        } else {
            times = reader.bits(7);
            if (times) *times += 11;
        }
        if (!times) return std::unexpected(kRanOut);
        if (lengths.size() + *times > total) return std::unexpected("too many code lengths");
        lengths.insert(lengths.end(), *times, repeated);
    }
    literals = build_huffman(std::span(lengths).first(literal_count));
    distances = build_huffman(std::span(lengths).subspan(literal_count));
    return {};
}

}  // namespace

std::optional<std::uint32_t> BitReader::bits(std::uint32_t count) {
    while (count_ < count) {
        if (position_ >= input_.size()) return std::nullopt;
        buffer_ |= std::uint32_t{input_[position_++]} << count_;
        count_ += 8;
    }
    std::uint32_t value = count == 0 ? 0 : buffer_ & ((1u << count) - 1);
    buffer_ = count == 32 ? 0 : buffer_ >> count;
    count_ -= count;
    return value;
}

Huffman build_huffman(std::span<const std::uint8_t> lengths) {
    Huffman table;
    table.symbol.assign(lengths.size(), 0);
    for (std::uint8_t length : lengths) ++table.count[length & 15];
    table.count[0] = 0;
    std::array<std::uint16_t, 16> offsets{};
    for (std::size_t length = 1; length < 15; ++length) {
        offsets[length + 1] = static_cast<std::uint16_t>(offsets[length] + table.count[length]);
    }
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        std::uint8_t length = lengths[symbol] & 15;
        if (length != 0) table.symbol[offsets[length]++] = static_cast<std::uint16_t>(symbol);
    }
    return table;
}

std::expected<std::uint16_t, std::string> decode_symbol(const Huffman& table, BitReader& reader) {
    int code = 0;
    int first = 0;
    int index = 0;
    for (std::size_t length = 1; length <= 15; ++length) {
        auto bit = reader.bits(1);
        if (!bit) return std::unexpected(kRanOut);
        code |= static_cast<int>(*bit);
        int count = table.count[length];
        if (code - count < first) {
            std::size_t position = static_cast<std::size_t>(index + code - first);
            if (position >= table.symbol.size()) return std::unexpected("bad Huffman symbol");
            return table.symbol[position];
        }
        index += count;
        first = (first + count) * 2;
        code *= 2;
    }
    return std::unexpected("bad Huffman code");
}

std::expected<std::vector<std::uint8_t>, std::string> inflate(std::span<const std::uint8_t> data, std::uint64_t limit) {
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(std::min(limit, kReserveCap)));
    BitReader reader(data);
    while (true) {
        if (out.size() >= limit) return out;
        auto final_block = reader.bits(1);
        auto type = reader.bits(2);
        if (!final_block || !type) return std::unexpected(kRanOut);
        if (*type == 0) {
            reader.align();
            if (reader.remaining() < 4) return std::unexpected("short stored block");
            std::size_t at = reader.position();
            std::size_t length = reader.byte_at(at) | (std::size_t{reader.byte_at(at + 1)} << 8);
            reader.skip(4);
            if (reader.remaining() < length) return std::unexpected("short stored block");
            for (std::size_t k = 0; k < length; ++k) out.push_back(reader.byte_at(reader.position() + k));
            reader.skip(length);
        } else if (*type == 1) {
            std::array<std::uint8_t, 288> literal_lengths{};
            std::fill(literal_lengths.begin(), literal_lengths.begin() + 144, 8);
            std::fill(literal_lengths.begin() + 144, literal_lengths.begin() + 256, 9);
            std::fill(literal_lengths.begin() + 256, literal_lengths.begin() + 280, 7);
            std::fill(literal_lengths.begin() + 280, literal_lengths.end(), 8);
            std::array<std::uint8_t, 30> distance_lengths{};
            distance_lengths.fill(5);
            auto done =
                inflate_block(build_huffman(literal_lengths), build_huffman(distance_lengths), reader, out, limit);
            if (!done) return std::unexpected(done.error());
        } else if (*type == 2) {
            Huffman literals;
            Huffman distances;
            if (auto tables = dynamic_tables(reader, literals, distances); !tables)
                return std::unexpected(tables.error());
            auto done = inflate_block(literals, distances, reader, out, limit);
            if (!done) return std::unexpected(done.error());
        } else {
            return std::unexpected("bad deflate block type");
        }
        if (*final_block) return out;
    }
}

Pixel pixel_rgba(std::uint32_t channels, std::uint32_t bytes_per_sample, std::span<const std::uint8_t> bytes) {
    auto sample = [&](std::uint32_t k) { return bytes[k * bytes_per_sample]; };
    switch (channels) {
        case 1:
            return {sample(0), sample(0), sample(0), 255};
        case 2:
            return {sample(0), sample(0), sample(0), sample(1)};
        case 3:
            return {sample(0), sample(1), sample(2), 255};
        default:
            return {sample(0), sample(1), sample(2), sample(3)};
    }
}

std::expected<PngImage, std::string> decode(std::span<const std::uint8_t> file) {
    if (file.size() < 8 || !std::equal(kSignature.begin(), kSignature.end(), file.begin())) {
        return std::unexpected("not a PNG");
    }
    if (file.size() < 16) return std::unexpected("no IHDR");
    PngImage image;
    bool header = false;
    std::uint8_t bit_depth = 0;
    std::uint8_t color_type = 0;
    std::uint8_t interlace = 0;
    std::size_t at = 8;
    while (at + 8 <= file.size()) {
        std::uint64_t length = big_endian(file, at);
        std::string_view type(reinterpret_cast<const char*>(file.data() + at + 4), 4);
        if (at + 8 + length > file.size()) return std::unexpected("truncated PNG chunk");
        auto data = file.subspan(at + 8, static_cast<std::size_t>(length));
        if (type == "IDAT") {
            image.idat.insert(image.idat.end(), data.begin(), data.end());
        } else if (type == "IEND") {
            break;
        } else if (type == "IHDR") {
            if (length < 13) return std::unexpected("short IHDR");
            image.width = big_endian(data, 0);
            image.height = big_endian(data, 4);
            bit_depth = data[8];
            color_type = data[9];
            interlace = data[12];
            header = true;
        }
        at += static_cast<std::size_t>(length) + 12;
    }
    if (!header) return std::unexpected("no IHDR");
    if (interlace != 0) return std::unexpected("interlaced PNG");
    switch (color_type) {
        case 0:
            image.channels = 1;
            break;
        case 2:
            image.channels = 3;
            break;
        case 4:
            image.channels = 2;
            break;
        case 6:
            image.channels = 4;
            break;
        default:
            return std::unexpected("PNG color type " + std::to_string(color_type));
    }
    if (bit_depth != 8 && bit_depth != 16) return std::unexpected("PNG bit depth " + std::to_string(bit_depth));
    image.bytes_per_sample = bit_depth / 8u;
    return image;
}

std::expected<std::optional<Pixel>, std::string> sample_pixel(const PngImage& image, std::uint64_t x, std::uint64_t y) {
    if (x >= image.width || y >= image.height) return std::optional<Pixel>{};
    if (image.idat.size() < 2) return std::unexpected("empty IDAT");
    const std::uint64_t bpp = std::uint64_t{image.channels} * image.bytes_per_sample;
    // Widths near 2^32 with 8 bytes a pixel stay far below 2^64; the row count is what can overflow.
    const std::uint64_t stride = image.width * bpp;
    if (y + 1 > UINT64_MAX / (stride + 1)) return std::unexpected("PNG too large");
    const std::uint64_t limit = (y + 1) * (stride + 1);
    auto inflated = inflate(std::span(image.idat).subspan(2), limit);
    if (!inflated) return std::unexpected(inflated.error());
    if (inflated->size() < limit) return std::unexpected("short image data");
    std::vector<std::uint8_t> previous(static_cast<std::size_t>(stride), 0);
    std::vector<std::uint8_t> current(static_cast<std::size_t>(stride), 0);
    for (std::uint64_t row = 0; row <= y; ++row) {
        const std::uint8_t* line = inflated->data() + row * (stride + 1);
        std::uint8_t filter = line[0];
        if (filter > 4) return std::unexpected("PNG filter " + std::to_string(filter));
        for (std::size_t i = 0; i < stride; ++i) {
            int a = i >= bpp ? current[i - bpp] : 0;
            int b = previous[i];
            int c = i >= bpp ? previous[i - bpp] : 0;
            int predicted = 0;
            switch (filter) {
                case 1:
                    predicted = a;
                    break;
                case 2:
                    predicted = b;
                    break;
                case 3:
                    predicted = (a + b) / 2;
                    break;
                case 4: {
                    int p = a + b - c;
                    int pa = std::abs(p - a);
                    int pb = std::abs(p - b);
                    int pc = std::abs(p - c);
                    predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                    break;
                }
                default:
                    break;
            }
            current[i] = static_cast<std::uint8_t>(line[1 + i] + predicted);
        }
        if (row == y) {
            return std::optional<Pixel>(
                pixel_rgba(image.channels, image.bytes_per_sample, std::span(current).subspan(x * bpp, bpp)));
        }
        std::swap(previous, current);
    }
    return std::optional<Pixel>{};
}

}  // namespace qel_script::png
