#pragma once
// A transparent ARGB32 image to replay draw lists onto, with pixel reads, and a small builder for
// hand-made lists.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <limits>
#include <string>
#include <vector>

#include "qel/cairo_handles.hpp"
#include "qel_raster/draw_list.hpp"
#include "qel_raster/replay.hpp"
#include "qel_spec/lower.hpp"

namespace qel_raster {

// Not-a-number in the replay tests' records.
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace qel_raster

namespace qel_raster::testing {

inline constexpr double kRed = 0xFFFF0000u;
inline constexpr double kGreen = 0xFF00FF00u;
inline constexpr double kBlue = 0xFF0000FFu;
inline constexpr double kBlack = 0xFF000000u;
inline constexpr double kWhite = 0xFFFFFFFFu;

// One pixel as cairo stores it: premultiplied, so an opaque pixel reads as its colour.
struct Pixel {
    int a = 0, r = 0, g = 0, b = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Pixel& p) {
        return out << "argb(" << p.a << ", " << p.r << ", " << p.g << ", " << p.b << ")";
    }
};
inline constexpr Pixel kClear{0, 0, 0, 0};
inline constexpr Pixel kOpaqueRed{255, 255, 0, 0};
inline constexpr Pixel kOpaqueGreen{255, 0, 255, 0};
inline constexpr Pixel kOpaqueBlue{255, 0, 0, 255};
inline constexpr Pixel kOpaqueBlack{255, 0, 0, 0};
inline constexpr Pixel kOpaqueWhite{255, 255, 255, 255};

class Canvas {
public:
    explicit Canvas(int width = 100, int height = 100) : Canvas(width, height, 1) {}
    // A canvas of `width` × `height` units on a surface with `device_scale` pixels to a unit, as a
    // window on a high-density screen is; `at` reads the surface's own pixels.
    Canvas(int width, int height, int device_scale)
        : surface_owner_(make_surface(width, height, device_scale)),
          cr_owner_(cairo_create(surface_owner_.get())),
          surface_(surface_owner_.get()),
          cr_(cr_owner_.get()) {}
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    static cairo_surface_t* make_surface(int width, int height, int device_scale) {
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * device_scale, height * device_scale);
        cairo_surface_set_device_scale(surface, device_scale, device_scale);
        return surface;
    }

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return cairo_image_surface_get_width(surface_); }
    int height() const { return cairo_image_surface_get_height(surface_); }

    void replay(const DrawList& list, double scale = 1) {
        replay_draw_list(cr_, list.ops, list.strings, scale);
        cairo_surface_flush(surface_);
    }

    Pixel at(int x, int y) const {
        cairo_surface_flush(surface_);
        const unsigned char* row =
            cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        std::uint32_t word;
        std::memcpy(&word, row + x * 4, sizeof word);
        return {static_cast<int>(word >> 24), static_cast<int>((word >> 16) & 0xFF),
                static_cast<int>((word >> 8) & 0xFF), static_cast<int>(word & 0xFF)};
    }
    int alpha(int x, int y) const { return at(x, y).a; }

    // Pixels with any ink in the rectangle [x0, x1) × [y0, y1).
    int inked(int x0, int y0, int x1, int y1) const {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) count += alpha(x, y) > 0 ? 1 : 0;
        }
        return count;
    }
    int inked() const { return inked(0, 0, width(), height()); }

    // The smallest box [x0, x1) × [y0, y1) holding every pixel with alpha above `threshold`;
    // x1 == 0 when there is none.
    struct Extent {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    Extent ink_extent(int threshold = 0) const {
        Extent e{width(), height(), 0, 0};
        for (int y = 0; y < height(); ++y) {
            for (int x = 0; x < width(); ++x) {
                if (alpha(x, y) <= threshold) continue;
                e.x0 = std::min(e.x0, x);
                e.y0 = std::min(e.y0, y);
                e.x1 = std::max(e.x1, x + 1);
                e.y1 = std::max(e.y1, y + 1);
            }
        }
        return e;
    }

private:
    qel::CairoSurface surface_owner_;
    qel::CairoContext cr_owner_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// Numbers that are the same from every standard library (its distributions are not): splitmix64.
class Dice {
public:
    explicit Dice(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [low, high).
    double real(double low, double high) { return low + (high - low) * static_cast<double>(next() >> 11) * 0x1p-53; }
    // In [0, count).
    int below(int count) { return static_cast<int>(next() % static_cast<std::uint64_t>(count)); }
    bool chance(double p) { return real(0, 1) < p; }
    // Now and then a value on a whole or half unit, where the writers meet pixel edges exactly.
    double place(double low, double high) {
        const double value = real(low, high);
        const int snap = below(5);
        if (snap == 0) return std::round(value);
        if (snap == 1) return std::round(value * 2) / 2;
        return value;
    }

private:
    std::uint64_t state_;
};

// Appends records (op code then up to eight arguments, missing ones 0) and strings.
class ListBuilder {
public:
    ListBuilder& op(double code, std::initializer_list<double> args = {}) {
        list_.ops.push_back(code);
        std::size_t written = 0;
        for (double a : args) {
            if (written++ < 8) list_.ops.push_back(a);
        }
        for (; written < 8; ++written) list_.ops.push_back(0);
        return *this;
    }
    ListBuilder& op(qel_spec::DrawOp code, std::initializer_list<double> args = {}) {
        return op(static_cast<double>(code), args);
    }
    ListBuilder& text(std::string s) {
        list_.strings.push_back(std::move(s));
        return *this;
    }
    DrawList build() const { return list_; }
    operator DrawList() const { return list_; }  // NOLINT: a builder stands for its list

private:
    DrawList list_;
};

}  // namespace qel_raster::testing
