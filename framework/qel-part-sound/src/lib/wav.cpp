#include "qel_part_sound/wav.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "qel/saturating.hpp"

namespace qel_part_sound {
namespace {

constexpr std::uint16_t format_pcm = 1;
constexpr std::uint16_t format_float = 3;
constexpr std::uint16_t format_extensible = 0xFFFE;

std::uint16_t read_u16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }

std::uint32_t read_u32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

bool has_id(std::span<const std::uint8_t> bytes, std::size_t at, const char (&id)[5]) {
    return std::memcmp(bytes.data() + at, id, 4) == 0;
}

struct Format {
    std::uint16_t encoding = 0;
    std::uint16_t channels = 0;
    std::uint32_t sample_rate = 0;
    std::uint16_t bits = 0;
};

enum class Encoding { Unsigned8, Signed16, Signed24, Signed32, Float32 };

std::optional<Encoding> encoding_of(const Format& format) {
    if (format.encoding == format_pcm) {
        switch (format.bits) {
            case 8:
                return Encoding::Unsigned8;
            case 16:
                return Encoding::Signed16;
            case 24:
                return Encoding::Signed24;
            case 32:
                return Encoding::Signed32;
            default:
                return std::nullopt;
        }
    }
    if (format.encoding == format_float && format.bits == 32) return Encoding::Float32;
    return std::nullopt;
}

float sample_at(const std::uint8_t* at, Encoding encoding) {
    switch (encoding) {
        case Encoding::Unsigned8:
            return (static_cast<float>(at[0]) - 128.0f) * (1.0f / 128.0f);
        case Encoding::Signed16:
            return static_cast<float>(static_cast<std::int16_t>(read_u16(at))) * 0x1p-15f;
        case Encoding::Signed24: {
            // Shifted into the top of a 32-bit word and back down, so the sign bit extends.
            const auto word = static_cast<std::int32_t>(static_cast<std::uint32_t>(at[0]) << 8 |
                                                        static_cast<std::uint32_t>(at[1]) << 16 |
                                                        static_cast<std::uint32_t>(at[2]) << 24);
            return static_cast<float>(word >> 8) * 0x1p-23f;
        }
        case Encoding::Signed32:
            return static_cast<float>(static_cast<std::int32_t>(read_u32(at))) * 0x1p-31f;
        case Encoding::Float32: {
            const std::uint32_t bits = read_u32(at);
            float value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
    }
    return 0.0f;
}

std::size_t bytes_per_sample(Encoding encoding) {
    switch (encoding) {
        case Encoding::Unsigned8:
            return 1;
        case Encoding::Signed16:
            return 2;
        case Encoding::Signed24:
            return 3;
        case Encoding::Signed32:
        case Encoding::Float32:
            return 4;
    }
    return 4;
}

}  // namespace

std::expected<DecodedSound, std::string_view> decode_wav(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12 || !has_id(bytes, 0, "RIFF") || !has_id(bytes, 8, "WAVE")) {
        return std::unexpected("not a WAV file");
    }
    if (bytes.size() < 20) return std::unexpected("no fmt chunk");

    std::optional<Format> format;
    std::optional<std::span<const std::uint8_t>> data;
    const std::uint64_t length = bytes.size();
    std::uint64_t position = 12;
    while (length - position >= 8) {
        const std::uint32_t size = read_u32(bytes.data() + position + 4);
        const std::uint64_t body_start = position + 8;
        const std::uint64_t body_end = std::min<std::uint64_t>(body_start + size, length);
        const auto body = bytes.subspan(body_start, body_end - body_start);
        if (has_id(bytes, position, "data")) {
            data = body;
        } else if (has_id(bytes, position, "fmt ")) {
            if (body.size() < 16) return std::unexpected("fmt chunk too short");
            const std::uint16_t tag = read_u16(body.data());
            if (tag == format_extensible && body.size() < 26) return std::unexpected("fmt chunk too short");
            format = Format{tag == format_extensible ? read_u16(body.data() + 24) : tag, read_u16(body.data() + 2),
                            read_u32(body.data() + 4), read_u16(body.data() + 14)};
        }
        // Chunk sizes are 32-bit, so the next position cannot wrap a 64-bit counter.
        position = body_start + size + (size & 1u);
        if (position > length) break;
    }

    if (!format) return std::unexpected("no fmt chunk");
    if (!data) return std::unexpected("no data chunk");
    if (format->channels == 0 || format->sample_rate == 0) {
        return std::unexpected("no channels or no sample rate");
    }
    const std::optional<Encoding> encoding = encoding_of(*format);
    if (!encoding) return std::unexpected("not 8-, 16-, 24- or 32-bit PCM or 32-bit float");

    const std::size_t sample_size = bytes_per_sample(*encoding);
    const std::size_t frame_size = format->channels * sample_size;
    const std::size_t frames = data->size() / frame_size;
    DecodedSound sound;
    sound.sample_rate = format->sample_rate;
    sound.samples.reserve(frames);
    const float channel_count = static_cast<float>(format->channels);
    const std::uint8_t* frame = data->data();
    for (std::size_t f = 0; f < frames; ++f, frame += frame_size) {
        float sum = 0.0f;
        for (std::size_t c = 0; c < format->channels; ++c) sum += sample_at(frame + c * sample_size, *encoding);
        const float mean = sum / channel_count;
        sound.samples.push_back(std::isfinite(mean) ? std::clamp(mean, -1.0f, 1.0f) : 0.0f);
    }
    return sound;
}

std::vector<float> resample(DecodedSound sound, std::uint32_t target_rate) {
    std::vector<float>& source = sound.samples;
    const std::uint32_t source_rate = sound.sample_rate;
    // A rate of 0 never comes out of the decoder; it is passed through rather than divided by.
    if (source.empty() || source_rate == target_rate || source_rate == 0 || target_rate == 0) {
        return std::move(source);
    }
    const std::uint64_t n = source.size();
    const double step = static_cast<double>(source_rate) / static_cast<double>(target_rate);
    const auto wide_length = static_cast<unsigned __int128>(target_rate) * n / source_rate;
    const std::uint64_t m = std::max<std::uint64_t>(static_cast<std::uint64_t>(wide_length), 1);
    const std::uint64_t last = n - 1;
    std::vector<float> output;
    output.reserve(m);
    for (std::uint64_t i = 0; i < m; ++i) {
        const double pos = static_cast<double>(i) * step;
        std::uint64_t k = qel::saturating_cast<std::uint64_t>(pos);
        std::uint64_t k2;
        if (k < last) {
            k2 = k + 1;
        } else {
            k = last;
            k2 = last;
        }
        const auto frac = static_cast<float>(pos - static_cast<double>(k));
        output.push_back(source[k] + (source[k2] - source[k]) * frac);
    }
    return output;
}

std::vector<std::uint8_t> encode_mono16_wav(std::span<const std::int16_t> samples, std::uint32_t sample_rate) {
    std::vector<std::uint8_t> out;
    out.reserve(44 + 2 * samples.size());
    auto put = [&out](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    // One byte at a time: g++ 12 misreads a four-byte range insert as an overflow.
    auto tag = [&out](const char* four) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(four[i]));
    };
    const auto data_bytes = static_cast<std::uint32_t>(2 * samples.size());
    tag("RIFF");
    put(36 + data_bytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);  // integer PCM
    put(1, 2);  // mono
    put(sample_rate, 4);
    put(2 * sample_rate, 4);  // bytes per second
    put(2, 2);                // bytes per frame
    put(16, 2);
    tag("data");
    put(data_bytes, 4);
    for (std::int16_t sample : samples) put(static_cast<std::uint16_t>(sample), 2);
    return out;
}

}  // namespace qel_part_sound
