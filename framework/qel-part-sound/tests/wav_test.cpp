#include "qel_part_sound/wav.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "wav_builder.hpp"

namespace {

using namespace sound_test;
using qel_part_sound::decode_wav;
using qel_part_sound::DecodedSound;
using qel_part_sound::resample;

struct Samples {
    std::uint32_t rate;
    std::vector<float> values;
};

struct Case {
    std::string name;
    Bytes file;
    std::variant<std::string, Samples> expected;
};

Bytes header_only(std::size_t length) {
    Bytes out{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    out.resize(length, 0);
    return out;
}

Bytes pcm16(std::initializer_list<std::int16_t> values) {
    Bytes out;
    for (std::int16_t v : values) put16(out, static_cast<std::uint16_t>(v));
    return out;
}

Bytes floats(std::initializer_list<float> values) {
    Bytes out;
    for (float v : values) put_float(out, v);
    return out;
}

Bytes truncated(Bytes file, std::size_t drop) {
    file.resize(file.size() - drop);
    return file;
}

std::vector<Case> error_cases() {
    const std::string not_wav = "not a WAV file", no_fmt = "no fmt chunk", short_fmt = "fmt chunk too short",
                      no_data = "no data chunk", no_channels = "no channels or no sample rate",
                      unsupported = "not 8-, 16-, 24- or 32-bit PCM or 32-bit float";
    Bytes rifx = mono16(8000, {1});
    rifx[3] = 'X';
    Bytes avi = mono16(8000, {1});
    avi[8] = 'A';
    Bytes fmt14 = fmt_body(1, 1, 8000, 16);
    fmt14.resize(14);
    Bytes extensible18 = fmt_body(0xFFFE, 1, 8000, 16, 1);
    extensible18.resize(18);
    return {
        {"empty", {}, not_wav},
        {"eleven bytes", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'}, not_wav},
        {"RIFX", rifx, not_wav},
        {"not WAVE", avi, not_wav},
        {"nineteen bytes", header_only(19), no_fmt},
        {"only data", riff({data(pcm16({1, 2}))}), no_fmt},
        {"fmt body of 14 bytes", riff({Chunk{"fmt ", fmt14}, data(pcm16({1}))}), short_fmt},
        {"extensible fmt of 18 bytes", riff({Chunk{"fmt ", extensible18}, data(pcm16({1}))}), short_fmt},
        {"file cut inside fmt", truncated(riff({fmt_chunk(1, 1, 8000, 16)}), 8), short_fmt},
        {"only fmt", riff({fmt_chunk(1, 1, 8000, 16)}), no_data},
        {"data size lying past the end",
         riff({fmt_chunk(1, 1, 8000, 16), Chunk{"LIST", {1, 2}, 0xFFFFFFF0u}, data(pcm16({1}))}), no_data},
        {"zero channels", riff({fmt_chunk(1, 0, 8000, 16), data(pcm16({1}))}), no_channels},
        {"zero rate", riff({fmt_chunk(1, 1, 0, 16), data(pcm16({1}))}), no_channels},
        {"12-bit PCM", riff({fmt_chunk(1, 1, 8000, 12), data(pcm16({1}))}), unsupported},
        {"64-bit float", riff({fmt_chunk(3, 1, 8000, 64), data(pcm16({1, 2, 3, 4}))}), unsupported},
        {"16-bit float", riff({fmt_chunk(3, 1, 8000, 16), data(pcm16({1}))}), unsupported},
        {"ADPCM", riff({fmt_chunk(2, 1, 8000, 4), data(pcm16({1}))}), unsupported},
        {"extensible 64-bit float", riff({Chunk{"fmt ", fmt_body(0xFFFE, 1, 8000, 64, 3)}, data(pcm16({1}))}),
         unsupported},
    };
}

std::vector<Case> decoded_cases() {
    Bytes int24;
    for (std::int32_t v : {0x7FFFFF, -0x800000, 1, -1}) put24(int24, v);
    Bytes int32;
    for (std::uint32_t v : {0x80000000u, 0x40000000u, 0u}) put32(int32, v);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    Bytes float_as_int;
    put_float(float_as_int, 1.0f);  // 0x3F800000 read as an integer
    Bytes odd_chunk{9, 9, 9, 9, 9};
    return {
        {"8-bit", riff({fmt_chunk(1, 1, 8000, 8), data({128, 0, 255})}), Samples{8000, {0.0f, -1.0f, 127.0f / 128.0f}}},
        {"16-bit", mono16(22050, {0, 16384, -32768}), Samples{22050, {0.0f, 0.5f, -1.0f}}},
        {"16-bit stereo averages", riff({fmt_chunk(1, 2, 44100, 16), data(pcm16({32767, -32768, 16384, 0}))}),
         Samples{44100, {-1.0f / 65536.0f, 0.25f}}},
        {"24-bit", riff({fmt_chunk(1, 1, 48000, 24), data(int24)}),
         Samples{48000, {8388607.0f / 8388608.0f, -1.0f, 0x1p-23f, -0x1p-23f}}},
        {"32-bit", riff({fmt_chunk(1, 1, 48000, 32), data(int32)}), Samples{48000, {-1.0f, 0.5f, 0.0f}}},
        {"float clamps and zeroes non-finite",
         riff({fmt_chunk(3, 1, 8000, 32), data(floats({0.25f, 2.0f, -3.0f, nan, inf}))}),
         Samples{8000, {0.25f, 1.0f, -1.0f, 0.0f, 0.0f}}},
        {"float stereo with an infinite channel", riff({fmt_chunk(3, 2, 8000, 32), data(floats({inf, 0.5f}))}),
         Samples{8000, {0.0f}}},
        {"float bits declared as integer PCM", riff({fmt_chunk(1, 1, 8000, 32), data(float_as_int)}),
         Samples{8000, {static_cast<float>(0x3F800000) * 0x1p-31f}}},
        {"extensible 24-bit PCM", riff({Chunk{"fmt ", fmt_body(0xFFFE, 1, 8000, 24, 1)}, data(int24)}),
         Samples{8000, {8388607.0f / 8388608.0f, -1.0f, 0x1p-23f, -0x1p-23f}}},
        {"fmt after data", riff({data(pcm16({16384})), fmt_chunk(1, 1, 8000, 16)}), Samples{8000, {0.5f}}},
        {"odd chunk skipped with its pad byte",
         riff({fmt_chunk(1, 1, 8000, 16), Chunk{"junk", odd_chunk}, data(pcm16({16384}))}), Samples{8000, {0.5f}}},
        {"later data replaces earlier", riff({fmt_chunk(1, 1, 8000, 16), data(pcm16({1})), data(pcm16({16384}))}),
         Samples{8000, {0.5f}}},
        {"later fmt replaces earlier",
         riff({fmt_chunk(1, 1, 8000, 8), fmt_chunk(1, 1, 11025, 16), data(pcm16({16384}))}), Samples{11025, {0.5f}}},
        {"data shorter than a frame", riff({fmt_chunk(1, 2, 8000, 16), data({1, 2, 3})}), Samples{8000, {}}},
        {"empty data", riff({fmt_chunk(1, 1, 8000, 16), data({})}), Samples{8000, {}}},
        {"trailing partial frame ignored", riff({fmt_chunk(1, 1, 8000, 16), data({0, 0x40, 7})}),
         Samples{8000, {0.5f}}},
        {"truncated data gives what is there",
         truncated(riff({fmt_chunk(1, 1, 8000, 16), data(pcm16({16384, 16384, 16384}))}), 1),
         Samples{8000, {0.5f, 0.5f}}},
        {"data size declared short", riff({fmt_chunk(1, 1, 8000, 16), Chunk{"data", pcm16({16384, 16384}), 2}}),
         Samples{8000, {0.5f}}},
    };
}

TEST(DecodeWav, MalformedAndUnsupportedFilesGiveTheirMessage) {
    for (const Case& c : error_cases()) {
        const auto result = decode_wav(c.file);
        ASSERT_FALSE(result.has_value()) << c.name;
        EXPECT_EQ(result.error(), std::get<std::string>(c.expected)) << c.name;
    }
}

TEST(DecodeWav, EachEncodingDecodesToMonoFloats) {
    for (const Case& c : decoded_cases()) {
        const auto result = decode_wav(c.file);
        ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error();
        const Samples& expected = std::get<Samples>(c.expected);
        EXPECT_EQ(result->sample_rate, expected.rate) << c.name;
        EXPECT_EQ(result->samples, expected.values) << c.name;
    }
}

TEST(EncodeWav, WritesTheCanonicalMono16FileThatDecodesBack) {
    const std::vector<std::int16_t> samples{0, 16384, -32768, 32767};
    EXPECT_EQ(qel_part_sound::encode_mono16_wav(samples, 22050), mono16(22050, samples));
    auto decoded = decode_wav(qel_part_sound::encode_mono16_wav(samples, 44100));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->sample_rate, 44100u);
    EXPECT_EQ(decoded->samples, (std::vector<float>{0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f}));
    EXPECT_EQ(qel_part_sound::encode_mono16_wav({}, 8000).size(), 44u);
}

TEST(Resample, DoublingTheRateInterpolatesAndHoldsTheLastSample) {
    DecodedSound sound{{}, 22050};
    for (int j = 0; j < 100; ++j) sound.samples.push_back(static_cast<float>(j * j) / 10000.0f);
    const std::vector<float> input = sound.samples;
    const std::vector<float> output = resample(std::move(sound), 44100);
    ASSERT_EQ(output.size(), 200u);
    for (int j = 0; j < 99; ++j) {
        EXPECT_FLOAT_EQ(output[2 * j], input[j]) << j;
        EXPECT_FLOAT_EQ(output[2 * j + 1], (input[j] + input[j + 1]) / 2) << j;
    }
    EXPECT_EQ(output[198], input[99]);
    EXPECT_EQ(output[199], input[99]);
}

TEST(Resample, LengthsAndPassThrough) {
    struct LengthCase {
        std::string name;
        std::uint32_t rate;
        std::size_t frames;
        std::size_t expected;
    } cases[] = {
        {"same rate", 44100, 7, 7}, {"one frame at 8000", 8000, 1, 5}, {"48000 down", 48000, 480, 441},
        {"no samples", 8000, 0, 0}, {"rounds down", 48000, 100, 91},   {"never below one", 96000, 1, 1},
    };
    for (const LengthCase& c : cases) {
        DecodedSound sound{std::vector<float>(c.frames, 0.25f), c.rate};
        const std::vector<float> output = resample(std::move(sound), 44100);
        EXPECT_EQ(output.size(), c.expected) << c.name;
        for (float value : output) EXPECT_EQ(value, 0.25f) << c.name;
    }
    DecodedSound same{{0.1f, -0.7f, 0.3f}, 44100};
    EXPECT_EQ(resample(std::move(same), 44100), (std::vector<float>{0.1f, -0.7f, 0.3f}));
}

}  // namespace
