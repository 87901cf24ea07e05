// Hostile lists of every kind (hostile_lists.hpp) replayed onto a full-HD frame as the canvas
// replays them, through a cache of layers: none may crash or trip the sanitizers, each leaves the
// caller's context usable, and each list replayed a second time lays the very bytes of its first
// (what the replay keeps between frames, layers and texts, cannot be spoiled by one list). What a
// list may cost is held by the replay's meter of its work, not by a clock: each is charged within
// the bound (or drawn no further once past it), and its second replay is charged as its first.
//
// A fixed set of seeds runs here, ten lists of each kind (some 25 s in the sanitizer build, most
// of it the long outlines' and the deep layers').
// A larger run sets QEL_HOSTILE_LISTS to the lists drawn in all (and QEL_HOSTILE_SEED to the first
// seed), for instance the 3,000 a change to the replay's bounds is held to:
//     QEL_HOSTILE_LISTS=3000 qel-raster_tests --gtest_filter='*HostileRun*'
// QEL_HOSTILE_SCREEN=3840x2160@2 replays them onto a target of that many device pixels at that
// device scale, the lists made for its size in units, as the canvas replays onto a large screen.
// It prints a line for each kind: its lists, those that failed, those that spent the bound, and
// its slowest replay in milliseconds with that list's seed, which should stay under a second on a
// full-HD frame in the sanitizers' build as in the optimised one; and a line for each replay that
// took longer.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "canvas_fixture.hpp"
#include "hostile_lists.hpp"
#include "image_sampling.hpp"
#include "qel/cairo_handles.hpp"
#include "qel_raster/image_lookup.hpp"

namespace qel_raster {
namespace hostile_lists {
namespace {

using testing::HostileKind;
using testing::HostileKindName;
using testing::HostileLists;
using testing::kHostileKinds;

constexpr int kWidth = 1920, kHeight = 1080;

// The target a larger run replays onto: its device pixels and its device scale.
struct Screen {
    int width = kWidth, height = kHeight, scale = 1;
};
Screen screen_from_environment() {
    Screen screen;
    const char* text = std::getenv("QEL_HOSTILE_SCREEN");
    if (text == nullptr || std::sscanf(text, "%dx%d@%d", &screen.width, &screen.height, &screen.scale) != 3 ||
        screen.width <= 0 || screen.height <= 0 || screen.scale <= 0 || screen.width > 16384 || screen.height > 16384 ||
        screen.scale > 4) {
        return Screen{};
    }
    return screen;
}
// The lists drawn in all where the environment asks for none.
constexpr std::uint64_t kListsInCI = 140;

std::uint64_t from_environment(const char* name, std::uint64_t otherwise) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return otherwise;
    return std::strtoull(text, nullptr, 10);
}

PixbufRef make_image(int width, int height, std::uint8_t alpha) {
    PixbufRef image = qel::ObjectRef::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height));
    guchar* pixels = gdk_pixbuf_get_pixels(image.as<GdkPixbuf>());
    const int stride = gdk_pixbuf_get_rowstride(image.as<GdkPixbuf>());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            guchar* p = pixels + y * stride + x * 4;
            p[0] = static_cast<guchar>(x * 7), p[1] = static_cast<guchar>(y * 11), p[2] = 90, p[3] = alpha;
        }
    }
    return image;
}

// A short account of a list: its records' codes, the strings it holds, and its first records.
std::string describe(const DrawList& list) {
    std::ostringstream out;
    const std::size_t records = list.ops.size() / DrawList::kRecordWords;
    out << records << " records, " << list.strings.size() << " strings:";
    for (std::size_t i = 0; i < records && i < 40; ++i) {
        const DrawRecord r = read_record(list.ops, i);
        out << "\n  op " << r.code << " {" << r.a1 << ", " << r.a2 << ", " << r.a3 << ", " << r.a4 << ", " << r.a5
            << ", " << r.a6 << ", " << r.a7 << ", " << r.a8 << "}";
    }
    if (records > 40) out << "\n  ...";
    return out.str();
}

// The lists' images: three of their ids draw one each.
class HostileFound : public ::testing::Test {
protected:
    void SetUp() override {
        images_ = {make_image(16, 16, 255), make_image(40, 24, 128), make_image(1, 1, 255)};
        previous_ = set_image_pixbuf_lookup([this](std::uint64_t id) -> PixbufRef {
            if (id < 1 || id > images_.size()) return PixbufRef();
            return images_[id - 1];
        });
    }
    void TearDown() override {
        set_image_pixbuf_lookup(std::move(previous_));
        detail::use_pixel_writers(true);
    }

    std::vector<PixbufRef> images_;
    ImagePixbufLookup previous_;
};

class HostileRun : public HostileFound, public ::testing::WithParamInterface<HostileKindName> {};

TEST_P(HostileRun, DrawWithoutFaultLeaveTheContextUsableAndDrawAgainAsAtFirst) {
    const HostileKindName kind = GetParam();
    const std::uint64_t in_all = from_environment("QEL_HOSTILE_LISTS", kListsInCI);
    const std::uint64_t first_seed = from_environment("QEL_HOSTILE_SEED", 1);
    const std::uint64_t kinds = std::size(kHostileKinds);
    const std::uint64_t lists = (in_all + kinds - 1) / kinds;
    const Screen screen = screen_from_environment();
    const std::size_t bytes =
        static_cast<std::size_t>(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, screen.width)) * screen.height;
    std::vector<unsigned char> first(bytes);
    int failed = 0, spent = 0;
    // The slowest replay and its list's seed, reported (never checked: the meter bounds the work,
    // and how long that takes depends on the machine) for a larger run to show what a list costs.
    double slowest_ms = 0;
    std::uint64_t slowest_seed = 0;
    // Each replay over a second is named too.
    const bool report = std::getenv("QEL_HOSTILE_LISTS") != nullptr;
    for (std::uint64_t n = 0; n < lists; ++n) {
        const std::uint64_t seed = first_seed + n;
        HostileLists maker(seed * 1031 + static_cast<std::uint64_t>(kind.kind), screen.width / screen.scale,
                           screen.height / screen.scale);
        const DrawList list = maker.make(kind.kind);
        // A target of its own: cairo may mark a surface failed with the context that failed on it,
        // and every list after would then fail on it too.
        qel::CairoSurface target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, screen.width, screen.height));
        cairo_surface_set_device_scale(target.get(), screen.scale, screen.scale);
        // One list in four with every pixel writer declined, all drawn by cairo.
        detail::use_pixel_writers(seed % 4 != 0);
        LayerCache layers;
        bool usable = true;
        ListWork work[2];
        int time = 0;
        auto replay = [&] {
            cairo_surface_flush(target.get());
            std::memset(cairo_image_surface_get_data(target.get()), 0, bytes);
            cairo_surface_mark_dirty(target.get());
            qel::CairoContext cr(cairo_create(target.get()));
            const auto start = std::chrono::steady_clock::now();
            replay_draw_list(cr.get(), list.ops, list.strings, screen.scale, &layers);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (ms > slowest_ms) slowest_ms = ms, slowest_seed = seed;
            if (ms > 1000 && report)
                std::printf("%s, seed %llu: %.0f ms\n", kind.name, static_cast<unsigned long long>(seed), ms);
            work[time++] = last_list_work();
            usable = usable && cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS;
            cairo_surface_flush(target.get());
        };
        replay();
        std::memcpy(first.data(), cairo_image_surface_get_data(target.get()), bytes);
        replay();
        const unsigned char* second = cairo_image_surface_get_data(target.get());
        const bool same = std::memcmp(first.data(), second, bytes) == 0;
        const bool bounded = work[0].charged <= work[0].bound || work[0].spent;
        const bool charged_alike = work[0].charged == work[1].charged && work[0].spent == work[1].spent;
        spent += work[0].spent ? 1 : 0;
        if (same && usable && bounded && charged_alike) continue;
        if (++failed > 3) continue;
        std::size_t differing = 0, at = bytes;
        for (std::size_t i = 0; i < bytes; i += 4) {
            if (std::memcmp(first.data() + i, second + i, 4) == 0) continue;
            ++differing;
            if (at == bytes) at = i;
        }
        const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(target.get()));
        ADD_FAILURE() << kind.name << ", seed " << seed << (seed % 4 != 0 ? ", writers on" : ", writers declined")
                      << ": " << (usable ? "" : "the context failed; ")
                      << (bounded ? "" : "charged past the bound without stopping; ")
                      << (charged_alike ? ""
                                        : "charged otherwise the second time (" + std::to_string(work[1].charged) +
                                              " units, the first " + std::to_string(work[0].charged) + "); ")
                      << differing << " pixels differ at the second replay"
                      << (differing
                              ? " from (" + std::to_string(at % stride / 4) + ", " + std::to_string(at / stride) + ")"
                              : std::string())
                      << "\n"
                      << describe(list);
    }
    EXPECT_EQ(failed, 0) << kind.name << ": of " << lists << " lists";
    if (report) {
        std::printf("%-10s %llu lists, %d failed, %d past the work bound, slowest replay %.0f ms (seed %llu)\n",
                    kind.name, static_cast<unsigned long long>(lists), failed, spent, slowest_ms,
                    static_cast<unsigned long long>(slowest_seed));
    }
}

// Lists a larger run found failing, each replayed twice on a target of its own through one cache of
// layers: its context is left usable, and its second replay lays the same pixels and is charged the
// same work as its first. Ramps on which cairo failed the context ("out of memory") and with it
// every record after: a linear gradient under a transformation that makes a pixel span 2e155 of the
// list's units (253); a rounded box stroked in dashes under one that scales an axis by 1e-300, which
// took cairo 4 s as well (323); gradients, linear and radial, whose numbers or whose place on the
// device lie past the reach of pixman's fixed point, where cairo failed as it moved or scaled them
// to fit (342, 690, 749). Everything: a shadow under a sheared matrix, its mask sized by the clip's
// box in user units carried back to the device, twenty times the frame's pixels, blurred in 10 s
// (1824); a layer holding one far off the frame, in a blend's group, shown the second time from its
// kept picture, which had no ink and laid nothing: cairo, holding the group still clear, laid the
// stroke after it as a copy, its edge pixels a level apart from the first replay's (1523); a conic
// gradient under a matrix whose inverse overflows a double, on which cairo asserted, ending the
// program (5362); two empty layers, one within the other, before a translucent ellipse in a blend's
// group: drawn in place from a picture cairo held clear, the first replay left the group clear, and
// the ellipse was laid on it as a copy, two edge pixels a level apart from the second replay's
// (4292); a layer's blend group under a scale of 1e-310, which cairo takes though its inverse
// overflows: laid under it, the group was carried through that inverse, and cairo asserted as it
// bounded the group's pattern, ending the program (1968). Shadows: a sprite 16 pixels tall drawn
// 10^30 units tall, with every writer declined, which cairo failed the context on (4388).
TEST_F(HostileFound, ListsThatFailedLeaveTheContextUsableAndDrawAgainAsAtFirst) {
    const struct {
        HostileKind kind;
        std::uint64_t seed;
    } found[] = {{HostileKind::kShadows, 4388},    {HostileKind::kRamps, 253},       {HostileKind::kRamps, 323},
                 {HostileKind::kRamps, 342},       {HostileKind::kRamps, 690},       {HostileKind::kRamps, 749},
                 {HostileKind::kEverything, 1824}, {HostileKind::kEverything, 1523}, {HostileKind::kEverything, 5362},
                 {HostileKind::kEverything, 4292}, {HostileKind::kEverything, 1968}};
    qel::CairoSurface target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight));
    const std::size_t bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(target.get())) * kHeight;
    std::vector<unsigned char> first(bytes);
    for (const auto& [kind, seed] : found) {
        SCOPED_TRACE(seed);
        HostileLists maker(seed * 1031 + static_cast<std::uint64_t>(kind), kWidth, kHeight);
        const DrawList list = maker.make(kind);
        detail::use_pixel_writers(seed % 4 != 0);
        LayerCache layers;
        ListWork work[2];
        for (int time = 0; time < 2; ++time) {
            cairo_surface_flush(target.get());
            std::memset(cairo_image_surface_get_data(target.get()), 0, bytes);
            cairo_surface_mark_dirty(target.get());
            qel::CairoContext cr(cairo_create(target.get()));
            replay_draw_list(cr.get(), list.ops, list.strings, 1, &layers);
            work[time] = last_list_work();
            EXPECT_EQ(cairo_status(cr.get()), CAIRO_STATUS_SUCCESS) << describe(list);
            cairo_surface_flush(target.get());
            if (time == 0) std::memcpy(first.data(), cairo_image_surface_get_data(target.get()), bytes);
        }
        EXPECT_EQ(std::memcmp(first.data(), cairo_image_surface_get_data(target.get()), bytes), 0) << describe(list);
        EXPECT_EQ(work[1].charged, work[0].charged);
        EXPECT_EQ(work[1].spent, work[0].spent);
    }
    detail::use_pixel_writers(true);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, HostileRun, ::testing::ValuesIn(kHostileKinds),
                         [](const ::testing::TestParamInfo<HostileKindName>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace hostile_lists
}  // namespace qel_raster
