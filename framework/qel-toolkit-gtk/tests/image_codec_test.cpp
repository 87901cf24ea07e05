// Decoding into and encoding out of the image table, and the premultiplied tint.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/image_codec.hpp"
#include "qel_toolkit_gtk/state.hpp"

namespace qel_toolkit_gtk {
namespace {

using qel_core::EventKind;
using qel_core::NativeEvent;
using qel_core::image::BytesAnswer;
using qel_core::image::DecodeAnswer;
using qel_core::image::ImageError;
using qel_spec::ImageFormat;

std::vector<std::uint8_t> encoded_pixbuf(int width, int height, bool alpha, const char* type) {
    ObjectRef pixbuf = ObjectRef::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha ? TRUE : FALSE, 8, width, height));
    gdk_pixbuf_fill(pixbuf.as<GdkPixbuf>(), 0x3366cc80);
    gchar* buffer = nullptr;
    gsize size = 0;
    EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf.as<GdkPixbuf>(), &buffer, &size, type, nullptr, nullptr));
    qel::GMemory<gchar> owned(buffer);
    return std::vector<std::uint8_t>(reinterpret_cast<std::uint8_t*>(buffer),
                                     reinterpret_cast<std::uint8_t*>(buffer) + size);
}

// The width and height of encoded image bytes, and the format gdk-pixbuf reads them as.
struct Decoded {
    int width = 0;
    int height = 0;
    std::string format;
};
Decoded read_back(const std::vector<std::uint8_t>& bytes) {
    ObjectRef loader = ObjectRef::adopt(gdk_pixbuf_loader_new());
    auto* pixbuf_loader = loader.as<GdkPixbufLoader>();
    EXPECT_TRUE(gdk_pixbuf_loader_write(pixbuf_loader, bytes.data(), bytes.size(), nullptr));
    EXPECT_TRUE(gdk_pixbuf_loader_close(pixbuf_loader, nullptr));
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(pixbuf_loader);
    GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(pixbuf_loader);
    if (pixbuf == nullptr || format == nullptr) return {};
    qel::GMemory<char> name(gdk_pixbuf_format_get_name(format));
    return Decoded{gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf), name.get()};
}

class ImageCodec : public ::testing::Test {
protected:
    void SetUp() override {
        set_event_sink([this](std::uint64_t target, NativeEvent e) { events_.emplace_back(target, std::move(e)); });
    }
    void TearDown() override {
        replace_event_sink(nullptr);
        for (std::uint64_t id : {1, 2, 3, 4}) cancel_pending_load(id);
    }

    // The answer of the last event, which must be of `kind` for `key` at app level.
    template <class Answer>
    Answer last_answer(EventKind kind, std::uint64_t key) {
        EXPECT_FALSE(events_.empty());
        if (events_.empty()) return Answer(std::unexpected(static_cast<ImageError>(255)));
        const auto& [target, event] = events_.back();
        EXPECT_EQ(target, qel_core::kAppTarget);
        EXPECT_EQ(event.kind, kind);
        const auto* keyed = event.as<qel_core::event::Keyed>();
        EXPECT_NE(keyed, nullptr);
        if (keyed == nullptr) return Answer(std::unexpected(static_cast<ImageError>(255)));
        EXPECT_EQ(keyed->key, key);
        const auto* answer = keyed->result.get_if<Answer>();
        EXPECT_NE(answer, nullptr);
        return answer != nullptr ? *answer : Answer(std::unexpected(static_cast<ImageError>(255)));
    }

    std::vector<std::pair<std::uint64_t, NativeEvent>> events_;
};

TEST_F(ImageCodec, DecodeKeepsTheImageAndReportsItsInfo) {
    decode_image(1, encoded_pixbuf(640, 480, true, "png"));
    DecodeAnswer answer = last_answer<DecodeAnswer>(EventKind::ImageDecoded, 1);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, (qel_core::image::ImageInfo{640, 480, 1, ImageFormat::Png, true}));
    EXPECT_EQ(pending_load_state(1), (PendingLoadState{640, 480, 1, qel_spec::ImageFormat::Png, true}));

    // A JPEG under the same id replaces the PNG.
    decode_image(1, encoded_pixbuf(20, 10, false, "jpeg"));
    answer = last_answer<DecodeAnswer>(EventKind::ImageDecoded, 1);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->format, ImageFormat::Jpeg);
    EXPECT_FALSE(answer->has_alpha);
    EXPECT_EQ(pending_load_state(1)->width, 20);
}

TEST_F(ImageCodec, BytesThatAreNoImageKeepNothingAndKeepTheEarlierImage) {
    decode_image(2, encoded_pixbuf(4, 4, true, "png"));
    for (const std::vector<std::uint8_t>& bytes :
         {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{'n', 'o', 'p', 'e'}}) {
        decode_image(3, bytes);
        EXPECT_EQ(last_answer<DecodeAnswer>(EventKind::ImageDecoded, 3),
                  DecodeAnswer(std::unexpected(ImageError::Failed)));
        EXPECT_FALSE(pending_load_state(3).has_value());
    }
    EXPECT_TRUE(pending_load_state(2).has_value());
}

TEST_F(ImageCodec, EncodeFormatsSizesAndFailures) {
    decode_image(1, encoded_pixbuf(1000, 500, true, "png"));
    struct Case {
        const char* what;
        EncodeOptions options;
        std::uint64_t image;
        std::variant<ImageError, Decoded> expected;
    };
    const Case cases[] = {
        {"png straight from the texture", {std::nullopt, std::nullopt, ImageFormat::Png}, 1, Decoded{1000, 500, "png"}},
        {"tiff straight from the texture",
         {std::nullopt, std::nullopt, ImageFormat::Tiff},
         1,
         Decoded{1000, 500, "tiff"}},
        {"jpeg scaled into the box", {0.85, std::pair{100.0, 100.0}, ImageFormat::Jpeg}, 1, Decoded{100, 50, "jpeg"}},
        {"a larger box does not scale up",
         {std::nullopt, std::pair{4000.0, 4000.0}, ImageFormat::Bmp},
         1,
         Decoded{1000, 500, "bmp"}},
        {"png scaled by height", {std::nullopt, std::pair{2000.0, 50.0}, ImageFormat::Png}, 1, Decoded{100, 50, "png"}},
        {"gif is not written", {std::nullopt, std::nullopt, ImageFormat::Gif}, 1, ImageError::WriteFailed},
        {"webp is not written", {std::nullopt, std::pair{10.0, 10.0}, ImageFormat::WebP}, 1, ImageError::WriteFailed},
        {"unknown image", {std::nullopt, std::nullopt, ImageFormat::Png}, 4, ImageError::UnknownImage},
    };
    std::uint64_t request = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        encode_image(++request, c.image, c.options);
        BytesAnswer answer = last_answer<BytesAnswer>(EventKind::ImageEncoded, request);
        if (const auto* code = std::get_if<ImageError>(&c.expected)) {
            EXPECT_EQ(answer, BytesAnswer(std::unexpected(*code)));
            continue;
        }
        ASSERT_TRUE(answer.has_value());
        Decoded got = read_back(*answer);
        const auto& want = std::get<Decoded>(c.expected);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
        EXPECT_EQ(got.format, want.format);
    }
}

TEST(ImageCodecArithmetic, EncodeSizeScalesDownOnlyAndKeepsOnePixel) {
    EXPECT_EQ(encode_size(1000, 500, std::pair{100.0, 100.0}), (std::pair{100, 50}));
    EXPECT_EQ(encode_size(1000, 1, std::pair{100.0, 100.0}), (std::pair{100, 1}));
    EXPECT_EQ(encode_size(30, 20, std::pair{300.0, 200.0}), (std::pair{30, 20}));
    EXPECT_EQ(encode_size(30, 20, std::nullopt), (std::pair{30, 20}));
    // A NaN limit is ignored; the other one still applies.
    EXPECT_EQ(encode_size(30, 20, std::pair{std::nan(""), 10.0}), (std::pair{15, 10}));
    EXPECT_EQ(encode_size(3, 3, std::pair{0.5, 0.5}), (std::pair{1, 1}));
}

TEST(ImageCodecTint, EveryPixelTakesTheTintKeepingItsAlpha) {
    // Two pixels, premultiplied ARGB: half-transparent grey and fully transparent.
    const std::uint32_t pixels[2] = {0x80404040U, 0x00000000U};
    qel::GBytesHandle bytes(g_bytes_new(pixels, sizeof pixels));
    ObjectRef texture = ObjectRef::adopt(gdk_memory_texture_new(2, 1, GDK_MEMORY_DEFAULT, bytes.get(), 8));
    std::optional<ObjectRef> tinted = tint_texture(texture.as<GdkTexture>(), qel_spec::Rgba{1, 0, 0, 1});
    ASSERT_TRUE(tinted.has_value());
    std::uint32_t out[2] = {1, 1};
    gdk_texture_download(tinted->as<GdkTexture>(), reinterpret_cast<guchar*>(out), 8);
    EXPECT_EQ(out[0], 0x80800000U);
    EXPECT_EQ(out[1], 0x00000000U);
}

}  // namespace
}  // namespace qel_toolkit_gtk
