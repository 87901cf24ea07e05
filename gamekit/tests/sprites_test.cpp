#include "gamekit/sprites.hpp"

#include <cairo/cairo.h>

#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "qel/cairo_handles.hpp"
#include "qel/testing/scoped_env.hpp"
#include "qel/testing/temp_dir.hpp"
#include "qel_async/blocking.hpp"
#include "qel_core/environment/image.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_reactive/poster.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "ui_loop.hpp"

namespace gamekit::sprites {
namespace {

using qel_core::image::DecodeAnswer;
using qel_core::image::ImageInfo;

// --- SVG fixtures ---------------------------------------------------------------------------------

// Left half painted in the current colour, then a red band, then a half-transparent blue square
// over a transparent corner: at 64 pixels wide the parts are x 0-31, 32-47 and 48-63.
constexpr std::string_view kParts = R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32">)"
                                    R"(<rect x="0" y="0" width="16" height="32" fill="currentColor"/>)"
                                    R"(<rect x="16" y="0" width="8" height="32" fill="#ff0000"/>)"
                                    R"(<rect x="24" y="0" width="8" height="16" fill="#0000ff" fill-opacity="0.5"/>)"
                                    R"(</svg>)";

std::string filled(std::string_view size_attributes) {
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" )") + std::string(size_attributes) +
           R"(><rect width="100%" height="100%" fill="#808080"/></svg>)";
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// --- decoding PNG for pixel checks ----------------------------------------------------------------

struct Rgba8 {
    int r, g, b, a;
    friend bool operator==(const Rgba8&, const Rgba8&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Rgba8& p) {
        return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
    }
};

// A PNG as cairo reads it back: premultiplied colour, as it would be drawn.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;

    Rgba8 at(int x, int y) const {
        std::uint32_t p = argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x];
        return {static_cast<int>(p >> 16 & 0xff), static_cast<int>(p >> 8 & 0xff), static_cast<int>(p & 0xff),
                static_cast<int>(p >> 24)};
    }
};

std::optional<Pixels> decode_png(std::span<const std::uint8_t> png) {
    struct Cursor {
        std::span<const std::uint8_t> rest;
    } cursor{png};
    auto read = [](void* closure, unsigned char* out, unsigned int length) {
        auto& at = static_cast<Cursor*>(closure)->rest;
        if (length > at.size()) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(out, at.data(), length);
        at = at.subspan(length);
        return CAIRO_STATUS_SUCCESS;
    };
    qel::CairoSurface surface(cairo_image_surface_create_from_png_stream(read, &cursor));
    std::optional<Pixels> pixels;
    cairo_format_t format = cairo_image_surface_get_format(surface.get());
    // An image without any transparency is written without an alpha channel.
    if (cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS &&
        (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24)) {
        std::uint32_t opaque = format == CAIRO_FORMAT_RGB24 ? 0xff000000u : 0u;
        pixels.emplace();
        pixels->width = cairo_image_surface_get_width(surface.get());
        pixels->height = cairo_image_surface_get_height(surface.get());
        int stride = cairo_image_surface_get_stride(surface.get());
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        for (int y = 0; y < pixels->height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            for (int x = 0; x < pixels->width; ++x) pixels->argb.push_back(row[x] | opaque);
        }
    }
    return pixels;
}

Pixels rendered(std::string_view svg, SpriteStyle style, std::uint32_t tint, std::uint32_t width) {
    std::optional<std::vector<std::uint8_t>> png = render_svg(bytes_of(svg), style, tint, width);
    if (!png) throw std::runtime_error("render_svg gave nothing");
    std::optional<Pixels> pixels = decode_png(*png);
    if (!pixels) throw std::runtime_error("render_svg gave bytes that are not a PNG");
    return *pixels;
}

// --- render_svg -----------------------------------------------------------------------------------

TEST(RenderSvg, TheImageIsAsWideAsAskedAndKeepsTheDocumentsAspect) {
    struct Case {
        const char* name;
        std::string svg;
        std::uint32_t width;
        int expected_width;
        int expected_height;
    };
    const Case cases[] = {
        {"square", filled(R"(width="32" height="32")"), 64, 64, 64},
        {"tall", filled(R"(width="32" height="64")"), 64, 64, 128},
        {"viewBox only", filled(R"(viewBox="0 0 10 5")"), 64, 64, 32},
        {"fractional height rounds up", filled(R"(width="30" height="10")"), 64, 64, 22},
        {"physical units", filled(R"(width="1in" height="2in")"), 128, 128, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pixels pixels = rendered(c.svg, SpriteStyle::Plain, 0, c.width);
        EXPECT_EQ(pixels.width, c.expected_width);
        EXPECT_EQ(pixels.height, c.expected_height);
        // The artwork reaches the far edge: scaled, not drawn at its own size.
        EXPECT_EQ(pixels.at(pixels.width - 1, 0), (Rgba8{128, 128, 128, 255}));
    }
}

TEST(RenderSvg, StylesRecolourTheArtwork) {
    constexpr Rgba8 kClear{0, 0, 0, 0};
    constexpr Rgba8 kRed{255, 0, 0, 255};
    constexpr Rgba8 kShadow{5, 8, 12, 56};
    struct Case {
        const char* name;
        SpriteStyle style;
        std::uint32_t tint;
        Rgba8 current_colour;
        Rgba8 red_band;
        Rgba8 half_alpha;  // alpha checked only: colour rounding of a half-covered pixel is cairo's
        Rgba8 corner;
    };
    const Case cases[] = {
        {"plain ignores the tint", SpriteStyle::Plain, 0x00ff00, {0, 0, 0, 255}, kRed, {0, 0, 0, 128}, kClear},
        {"tinted paints only currentColor",
         SpriteStyle::Tinted,
         0x00ff00,
         {0, 255, 0, 255},
         kRed,
         {0, 0, 0, 128},
         kClear},
        {"tint keeps its leading zeros", SpriteStyle::Tinted, 0x000080, {0, 0, 128, 255}, kRed, {0, 0, 0, 128}, kClear},
        {"shadow of opaque parts", SpriteStyle::Shadow, 0x00ff00, kShadow, kShadow, {0, 0, 0, 28}, kClear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pixels pixels = rendered(kParts, c.style, c.tint, 64);
        ASSERT_EQ(pixels.width, 64);
        EXPECT_EQ(pixels.at(8, 40), c.current_colour);
        EXPECT_EQ(pixels.at(40, 40), c.red_band);
        // fill-opacity 0.5 gives alpha 127 or 128 depending on rounding; both fade to 28.
        EXPECT_NEAR(pixels.at(56, 8).a, c.half_alpha.a, c.style == SpriteStyle::Shadow ? 0 : 1);
        EXPECT_EQ(pixels.at(56, 56), c.corner);
    }
}

TEST(RenderSvg, InputThatGivesNoPixmapGivesNothing) {
    struct Case {
        const char* name;
        std::string svg;
        std::uint32_t width;
    };
    const Case cases[] = {
        {"empty bytes", "", 64},
        {"not SVG", "\x89PNG\r\n\x1a\n not an svg at all", 64},
        {"truncated", R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" hei)", 64},
        {"no size at all", filled(R"(width="100%" height="100%")"), 64},
        {"zero-wide document", filled(R"(width="0" height="32")"), 64},
        {"zero-high document", filled(R"(width="32" height="0")"), 64},
        {"zero width asked", filled(R"(width="32" height="32")"), 0},
        {"too tall for a pixmap", filled(R"(width="1" height="100000")"), 64},
        {"too wide for a pixmap", filled(R"(width="32" height="32")"), std::numeric_limits<std::uint32_t>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (SpriteStyle style : {SpriteStyle::Plain, SpriteStyle::Tinted, SpriteStyle::Shadow}) {
            EXPECT_FALSE(render_svg(bytes_of(c.svg), style, 0xff0000, c.width));
        }
    }
}

// --- the UI thread ------------------------------------------------------------------------------

using UiLoop = gamekit::test::UiLoop;

// Keeps every worker of the blocking pool busy until opened, so that a job queued meanwhile is
// certain not to have started (the pool never runs more than 32 workers).
class PoolGate {
public:
    PoolGate() {
        for (int i = 0; i < 32; ++i) {
            qel_async::spawn_blocking([state = state_] {
                std::unique_lock lock(state->mutex);
                state->changed.wait(lock, [&] { return state->open; });
            });
        }
    }
    PoolGate(const PoolGate&) = delete;
    PoolGate& operator=(const PoolGate&) = delete;
    ~PoolGate() { open(); }

    void open() {
        {
            std::lock_guard lock(state_->mutex);
            state_->open = true;
        }
        state_->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Decodes PNG with cairo, answering during the call as a synchronous backend would.
struct DecodingTree : qel_test::RecordingTree {
    DecodingTree() { support_table[65] = qel_core::tree::Support::Native; }

    std::size_t decode_requests = 0;
    std::vector<Pixels> decoded;

    void decode_image(std::vector<std::uint8_t> bytes, std::uint64_t key) override {
        ++decode_requests;
        std::optional<Pixels> pixels = decode_png(bytes);
        DecodeAnswer answer = std::unexpected(qel_core::image::ImageError::Failed);
        if (pixels) {
            answer = ImageInfo{static_cast<double>(pixels->width), static_cast<double>(pixels->height), 1.0,
                               qel_spec::ImageFormat::Png, true};
            decoded.push_back(std::move(*pixels));
        }
        dispatch_to_app({qel_core::EventKind::ImageDecoded, qel_core::event::Keyed{key, std::move(answer)}});
    }
};

std::optional<double> width_of(const std::optional<qel_core::image::Image>& image) {
    if (!image) return std::nullopt;
    return image->info().width;
}

// Assets come from a scratch directory; each test body runs on a UI thread of its own with a
// decoding tree and an owner scope.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        env_.set("QEL_ASSET_ROOT", assets_.path().string());
        env_.unset("QEL_PIECE_ASSET_ROOT");
        assets_.write("art/square.svg", filled(R"(width="32" height="32")"));
    }

    template <class Body>
    void on_ui_thread(Body body) {
        qel_test::on_fresh_thread([&] {
            UiLoop& loop = UiLoop::fresh();
            ASSERT_TRUE(loop.owns_poster()) << "another test installed the main poster first";
            auto& tree = qel_test::RecordingTree::install_as<DecodingTree>();
            qel_reactive::OwnerKey owner = qel_reactive::create_root_owner();
            qel_reactive::with_owner(owner, [&] { body(loop, tree); });
            // Images are released while their tree is still there.
            qel_reactive::dispose_owner(owner);
        });
    }

    qel::testing::ScopedEnv env_;
    qel::testing::TempDir assets_;
};

// --- Sprite ---------------------------------------------------------------------------------------

TEST_F(SpriteTest, TheRasterIsThreeTimesTheDisplayWidthInStepsOf64UpTo1024) {
    struct Case {
        double display_width;
        double raster_width;
    };
    const Case cases[] = {{10, 64}, {21.4, 128}, {100, 320}, {500, 1024}};
    on_ui_thread([&](UiLoop& loop, DecodingTree&) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.display_width);
            Sprite sprite("art/square.svg", SpriteStyle::Plain, 0);
            sprite.image(c.display_width);
            ASSERT_TRUE(loop.run_until([&] { return sprite.image(0).has_value(); }));
            qel_core::image::ImageInfo info = sprite.image(0)->info();
            EXPECT_EQ(info.width, c.raster_width);
            EXPECT_EQ(info.height, c.raster_width);
        }
    });
}

TEST_F(SpriteTest, WidthsThatNeedNoPixelsStartNothing) {
    on_ui_thread([&](UiLoop& loop, DecodingTree& tree) {
        Sprite sprite("art/square.svg", SpriteStyle::Plain, 0);
        // Had any of these asked for a raster (NaN saturating to the largest, say), the 64-pixel
        // request below would count as already covered.
        for (double width : {0.0, -5.0, -std::numeric_limits<double>::infinity(), std::nan("")}) {
            EXPECT_FALSE(sprite.image(width));
        }
        sprite.image(10);
        ASSERT_TRUE(loop.run_until([&] { return sprite.image(0).has_value(); }));
        EXPECT_EQ(width_of(sprite.image(0)), 64);
        EXPECT_EQ(tree.decode_requests, 1u);
    });
}

TEST_F(SpriteTest, ADrawEffectRunsAgainWhenTheImageArrives) {
    on_ui_thread([&](UiLoop& loop, DecodingTree&) {
        Sprite sprite("art/square.svg", SpriteStyle::Tinted, 0x3366cc);
        std::vector<std::optional<double>> drawn;
        qel_reactive::OwnerKey scope = qel_reactive::create_child_owner();
        {
            // Held until the effect has drawn once, so the render cannot finish before that.
            PoolGate gate;
            qel_reactive::with_owner(
                scope, [&] { qel_reactive::Effect draw([&] { drawn.push_back(width_of(sprite.image(10))); }); });
        }
        EXPECT_TRUE(loop.run_until([&] { return drawn.size() == 2; }));
        EXPECT_EQ(drawn, (std::vector<std::optional<double>>{std::nullopt, 64}));
        qel_reactive::dispose_owner(scope);
    });
}

TEST_F(SpriteTest, ASmallerWidthReusesTheLargerImage) {
    on_ui_thread([&](UiLoop& loop, DecodingTree& tree) {
        Sprite sprite("art/square.svg", SpriteStyle::Plain, 0);
        sprite.image(100);
        ASSERT_TRUE(loop.run_until([&] { return sprite.image(0).has_value(); }));
        std::optional<qel_core::image::Image> large = sprite.image(0);
        EXPECT_EQ(width_of(large), 320);
        EXPECT_EQ(sprite.image(50), large);
        EXPECT_EQ(sprite.image(100), large);
        loop.run_posted();
        EXPECT_EQ(tree.decode_requests, 1u);
    });
}

TEST_F(SpriteTest, ALargerWidthReplacesARenderNotYetDelivered) {
    on_ui_thread([&](UiLoop& loop, DecodingTree& tree) {
        Sprite sprite("art/square.svg", SpriteStyle::Plain, 0);
        PoolGate gate;
        sprite.image(100);
        sprite.image(200);
        gate.open();
        ASSERT_TRUE(loop.run_until([&] { return sprite.image(0).has_value() && loop.posts() >= 2; }));
        EXPECT_EQ(width_of(sprite.image(0)), 640);
        ASSERT_EQ(tree.decoded.size(), 1u);
        EXPECT_EQ(tree.decoded[0].width, 640);
    });
}

TEST_F(SpriteTest, ALargerWidthAfterTheFirstArrivedKeepsItUntilTheNextOne) {
    on_ui_thread([&](UiLoop& loop, DecodingTree& tree) {
        Sprite sprite("art/square.svg", SpriteStyle::Plain, 0);
        sprite.image(100);
        ASSERT_TRUE(loop.run_until([&] { return sprite.image(0).has_value(); }));
        {
            PoolGate gate;
            EXPECT_EQ(width_of(sprite.image(200)), 320);
        }
        ASSERT_TRUE(loop.run_until([&] { return width_of(sprite.image(0)) == 640; }));
        EXPECT_EQ(tree.decode_requests, 2u);
    });
}

TEST_F(SpriteTest, AMissingAssetStaysEmptyUntilALargerSizeIsAskedFor) {
    on_ui_thread([&](UiLoop& loop, DecodingTree& tree) {
        Sprite sprite("art/later.svg", SpriteStyle::Plain, 0);
        EXPECT_FALSE(sprite.image(10));

        assets_.write("art/later.svg", filled(R"(width="32" height="32")"));
        EXPECT_FALSE(sprite.image(10));
        loop.run_posted();
        EXPECT_FALSE(sprite.image(0));
        EXPECT_EQ(tree.decode_requests, 0u);

        sprite.image(30);
        ASSERT_TRUE(loop.run_until([&] { return sprite.image(0).has_value(); }));
        EXPECT_EQ(width_of(sprite.image(0)), 128);
    });
}

TEST_F(SpriteTest, ACorruptSvgLeavesTheImageAsItWas) {
    assets_.write("art/broken.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height=)");
    on_ui_thread([&](UiLoop& loop, DecodingTree& tree) {
        Sprite sprite("art/broken.svg", SpriteStyle::Shadow, 0);
        PoolGate gate;
        EXPECT_FALSE(sprite.image(10));
        gate.open();
        // The worker's failed render wakes the task once, which then ends.
        ASSERT_TRUE(loop.run_until([&] { return loop.posts() >= 1; }));
        EXPECT_FALSE(sprite.image(0));
        EXPECT_EQ(tree.decode_requests, 0u);
    });
}

TEST_F(SpriteTest, ACancelledOrDroppedSpriteDeliversNothing) {
    on_ui_thread([&](UiLoop& loop, DecodingTree& tree) {
        std::optional<Sprite> dropped(std::in_place, "art/square.svg", SpriteStyle::Plain, 0u);
        Sprite cancelled("art/square.svg", SpriteStyle::Plain, 0);
        PoolGate gate;
        dropped->image(10);
        cancelled.image(10);
        dropped.reset();
        cancelled.cancel_render();
        gate.open();
        // Each job, discarded unrun, still wakes its task (gone by now) once.
        ASSERT_TRUE(loop.run_until([&] { return loop.posts() >= 2; }));
        EXPECT_FALSE(cancelled.image(0));
        EXPECT_EQ(tree.decode_requests, 0u);
    });
}

// --- load_image -----------------------------------------------------------------------------------

TEST_F(SpriteTest, LoadImageFillsTheSignalWithTheDecodedAsset) {
    std::optional<std::vector<std::uint8_t>> png =
        render_svg(bytes_of(filled(R"(width="30" height="10")")), SpriteStyle::Plain, 0, 60);
    ASSERT_TRUE(png);
    assets_.write("art/banner.png", std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
    assets_.write("art/broken.png", "\x89PNG\r\n\x1a\n and then nothing a decoder could use");
    on_ui_thread([&](UiLoop& loop, DecodingTree& tree) {
        ImageSignal banner = load_image("art/banner.png");
        ImageSignal missing = load_image("art/none.png");
        ImageSignal broken = load_image("art/broken.png");
        ASSERT_TRUE(loop.run_until([&] { return banner.get_untracked().has_value(); }));
        EXPECT_EQ(banner.get_untracked()->info().width, 60);
        EXPECT_EQ(banner.get_untracked()->info().height, 20);
        EXPECT_FALSE(missing.get_untracked());
        EXPECT_FALSE(broken.get_untracked());
        EXPECT_EQ(tree.decode_requests, 2u);
    });
}

}  // namespace
}  // namespace gamekit::sprites
