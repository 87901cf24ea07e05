// The reply record, base64 and the PNG reader: known vectors and damaged input.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "png_fixtures.hpp"
#include "qel_script/base64.hpp"
#include "qel_script/png.hpp"
#include "qel_script/response.hpp"

namespace {

using namespace qel_script;

std::string written(const Response& reply) {
    std::string out;
    reply.write_json(out);
    return out;
}

TEST(ResponseRecord, WritesItsMembersInOrderAndOnlyWhenSet) {
    EXPECT_EQ(written(Response{}), R"({"ok":false,"retryable":false,"screenshot_unsupported":false})");
    EXPECT_EQ(written(Response::success()), R"({"ok":true,"retryable":false,"screenshot_unsupported":false})");
    EXPECT_EQ(written(Response::failure("bad token", false)),
              R"({"ok":false,"error":"bad token","retryable":false,"screenshot_unsupported":false})");

    Response tap = Response::success();
    tap.id_evidence = {{"home_settings", EvidenceClass::Interaction}};
    tap.fast_animations = false;
    tap.retry_fast = true;
    EXPECT_EQ(written(tap), R"({"id_evidence":[{"family":"home_settings","class":"interaction"}],"ok":true,)"
                            R"("retryable":false,"screenshot_unsupported":false,"fast_animations":false})");

    Response sample = Response::success();
    sample.memory_sample = MemorySample{};
    EXPECT_EQ(written(sample), R"({"ok":true,"retryable":false,"screenshot_unsupported":false,)"
                               R"("memory_sample":{"bytes":null,"metric":"resident_set"}})");

    Response full = Response::failure("line\nand \"quote\"", true);
    full.png_base64 = "AA==";
    full.capture_revision = 7;
    full.data = Json::object({{"b", 1}, {"a", Json::array()}});
    full.main_thread_stalled = true;
    std::string text = written(full);
    EXPECT_EQ(text, R"({"ok":false,"error":"line\nand \"quote\"","retryable":true,"png_base64":"AA==",)"
                    R"("screenshot_unsupported":false,"capture_revision":7,"data":{"a":[],"b":1},)"
                    R"("main_thread_stalled":true})");
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

TEST(Base64, EncodesAndDecodesLeniently) {
    auto bytes = [](std::string_view text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    EXPECT_EQ(base64_encode(bytes("abc")), "YWJj");
    EXPECT_EQ(base64_encode(bytes("")), "");
    EXPECT_EQ(base64_encode(std::vector<std::uint8_t>{0}), "AA==");
    EXPECT_EQ(base64_encode(bytes("ab")), "YWI=");
    struct Case {
        const char* text;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"YWJj", bytes("abc")}, {"Y\nW\r\nJ\nj\n", bytes("abc")}, {"YWJ", {}}, {"YW==", bytes("a")},
        {"Y===", {0x60}},       {"Y-Jj", {0x60, 0x02, 0x63}},
    };
    for (const Case& c : cases) EXPECT_EQ(base64_decode(c.text), c.bytes) << c.text;
    std::vector<std::uint8_t> all(256);
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(base64_decode(base64_encode(all)), all);
}

// A PNG with stored (uncompressed) deflate blocks, so tests can shape every byte.
std::vector<std::uint8_t> stored_png(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t type,
                                     const std::vector<std::uint8_t>& raw, std::uint8_t interlace = 0) {
    auto be32 = [](std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    auto chunk = [&](std::vector<std::uint8_t>& out, std::string_view name, const std::vector<std::uint8_t>& data) {
        be32(out, static_cast<std::uint32_t>(data.size()));
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), data.begin(), data.end());
        be32(out, 0);  // checksums are not read
    };
    std::vector<std::uint8_t> out{137, 80, 78, 71, 13, 10, 26, 10};
    std::vector<std::uint8_t> header;
    be32(header, width);
    be32(header, height);
    header.insert(header.end(), {depth, type, 0, 0, interlace});
    chunk(out, "IHDR", header);
    std::vector<std::uint8_t> zlib{0x78, 0x01, 0x01};
    auto length = static_cast<std::uint16_t>(raw.size());
    zlib.insert(zlib.end(), {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                             static_cast<std::uint8_t>(~length), static_cast<std::uint8_t>(~length >> 8)});
    zlib.insert(zlib.end(), raw.begin(), raw.end());
    chunk(out, "IDAT", zlib);
    chunk(out, "IEND", {});
    return out;
}

std::expected<std::optional<png::Pixel>, std::string> sample(const std::vector<std::uint8_t>& file, std::uint64_t x,
                                                             std::uint64_t y) {
    auto image = png::decode(file);
    if (!image) return std::unexpected(image.error());
    return png::sample_pixel(*image, x, y);
}

TEST(PngReader, SamplesPixelsOfEveryLayoutAndFilter) {
    using qel_script_png_fixtures::kGreyAlpha;
    using qel_script_png_fixtures::kGreyGradient;
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {5, 7}, {63, 63}, {31, 40}}) {
        auto grey = static_cast<std::uint8_t>((x * 3 + y * 5) % 256);
        EXPECT_EQ(sample(kGreyGradient, x, y).value(), (png::Pixel{grey, grey, grey, 255})) << x << "," << y;
    }
    EXPECT_EQ(sample(kGreyAlpha, 0, 0).value(), (png::Pixel{200, 200, 200, 50}));
    EXPECT_EQ(sample(kGreyAlpha, 1, 0).value(), (png::Pixel{10, 10, 10, 20}));
    EXPECT_EQ(sample(kGreyAlpha, 2, 0).value(), std::nullopt);
    EXPECT_EQ(sample(kGreyAlpha, 0, 1).value(), std::nullopt);

    // 16-bit truecolour: the high byte of each sample.
    EXPECT_EQ(sample(stored_png(1, 1, 16, 2, {0, 0x12, 0xAB, 0x34, 0xCD, 0x56, 0xEF}), 0, 0).value(),
              (png::Pixel{0x12, 0x34, 0x56, 255}));

    // Two RGBA rows of two pixels: row 0 with Paeth and row 1 with Average; the row above the
    // first counts as zeros.
    std::vector<std::uint8_t> raw{4, 10, 20, 30, 40, 5, 5, 5, 5,   // Paeth: predicts a, then a
                                  3, 1,  1,  1,  1,  2, 2, 2, 2};  // Average of left and above
    auto file = stored_png(2, 2, 8, 6, raw);
    EXPECT_EQ(sample(file, 1, 0).value(), (png::Pixel{15, 25, 35, 45}));
    EXPECT_EQ(sample(file, 0, 1).value(), (png::Pixel{6, 11, 16, 21}));
    EXPECT_EQ(sample(file, 1, 1).value(), (png::Pixel{12, 20, 27, 35}));
}

TEST(PngReader, DamagedFilesGiveTexts) {
    using qel_script_png_fixtures::kGreyGradient;
    std::vector<std::uint8_t> one_row{0, 1, 2, 3};
    auto with = [&](std::size_t at, std::uint8_t value) {
        auto copy = kGreyGradient;
        copy[at] = value;
        return copy;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        const char* error;
    };
    const Case cases[] = {
        {"no signature", {1, 2, 3}, "not a PNG"},
        {"signature only", {137, 80, 78, 71, 13, 10, 26, 10}, "no IHDR"},
        {"palette", stored_png(1, 1, 8, 3, {0, 0}), "PNG color type 3"},
        {"one bit", stored_png(1, 1, 1, 0, {0, 0}), "PNG bit depth 1"},
        {"interlaced", stored_png(1, 1, 8, 0, {0, 0}, 1), "interlaced PNG"},
        {"cut chunk", std::vector<std::uint8_t>(kGreyGradient.begin(), kGreyGradient.begin() + 100),
         "truncated PNG chunk"},
        {"filter 7", stored_png(1, 2, 8, 0, {7, 0, 0, 0}), "PNG filter 7"},
        {"rows missing", stored_png(3, 2, 8, 0, one_row), "short image data"},
        {"block type 3", with(43, 0xFF), "bad deflate block type"},
    };
    for (const Case& c : cases) {
        auto result = sample(c.file, 0, 1);
        ASSERT_FALSE(result.has_value()) << c.name;
        EXPECT_EQ(result.error(), c.error) << c.name;
    }
    // A wrong checksum is not read; a missing IEND is no loss.
    auto crc = with(29, 0);
    EXPECT_TRUE(sample(crc, 3, 3).has_value());
    auto without_end = std::vector<std::uint8_t>(kGreyGradient.begin(), kGreyGradient.end() - 12);
    EXPECT_TRUE(sample(without_end, 3, 3).has_value());
    // Only the rows up to the sampled one are inflated: damage near the end spares row 0.
    auto late_damage = kGreyGradient;
    for (std::size_t i = late_damage.size() - 40; i < late_damage.size() - 20; ++i) late_damage[i] ^= 0x5A;
    EXPECT_EQ(sample(late_damage, 10, 0).value(), (png::Pixel{30, 30, 30, 255}));
}

TEST(PngReader, InflateStopsAtItsLimitAndRefusesBadStreams) {
    // A stored block is copied whole even past the limit; a wrong NLEN is not checked.
    std::vector<std::uint8_t> stored{0x01, 3, 0, 0, 0, 'a', 'b', 'c'};
    EXPECT_EQ(png::inflate(stored, 1).value(), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(png::inflate(std::vector<std::uint8_t>{0x01, 9, 0}, 10).error(), "short stored block");
    EXPECT_EQ(png::inflate(std::vector<std::uint8_t>{}, 10).error(), "deflate data ran out");
    // Bits come least significant first.
    const std::vector<std::uint8_t> byte{0b10110101};
    png::BitReader reader(byte);
    EXPECT_EQ(reader.bits(3).value(), 0b101u);
    EXPECT_EQ(reader.bits(5).value(), 0b10110u);
    EXPECT_FALSE(reader.bits(1).has_value());
}

}  // namespace
