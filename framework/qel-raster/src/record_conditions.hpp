#pragma once
// What decides which writer lays a record's pixels, read once for the record and handed to every
// writer that may take it: the transformation, what the record is drawn in, the target's pixels
// and whether the clip cuts any of them. A writer that read them again for itself would pay for
// cairo's calls once for each writer tried, and each would be free to read them differently; the
// rows that pick a writer (replay_shapes.cpp) name the conditions they need of these.

#include "image_sampling.hpp"

#include <cairo.h>

#include <cstdint>

namespace qel_raster::detail {

class RecordConditions {
public:
    // A record drawn in the colour `argb` (packed, not premultiplied), or where `plain` is false in
    // its gradient, on the context as it is now. The context's matrix, target and clip must not
    // change while the writers are handed these.
    RecordConditions(cairo_t* cr, std::uint32_t argb, bool plain) : cr_(cr), argb_(argb), plain_(plain) {
        cairo_get_matrix(cr, &ctm_);
    }
    // The context as it is now, for a writer handed no record (a glow's raster laid as it is made):
    // its source is whatever the context holds.
    explicit RecordConditions(cairo_t* cr) : RecordConditions(cr, 0, false) {}
    RecordConditions(const RecordConditions&) = delete;
    RecordConditions& operator=(const RecordConditions&) = delete;

    cairo_t* cr() const { return cr_; }
    // The user-to-device transformation.
    const cairo_matrix_t& ctm() const { return ctm_; }
    // Whether the transformation turns or skews.
    bool turned() const { return ctm_.xy != 0 || ctm_.yx != 0; }
    // Whether it neither turns, skews nor mirrors.
    bool upright() const { return !turned() && ctm_.xx > 0 && ctm_.yy > 0; }

    // Whether the record is drawn in a plain colour, and that colour (packed) and its alpha.
    bool plain() const { return plain_; }
    std::uint32_t argb() const { return argb_; }
    std::uint32_t alpha() const { return argb_ >> 24; }
    // A plain colour that is not clear, and one that lets through some of what lies under it.
    bool inked() const { return plain_ && alpha() > 0; }
    bool translucent() const { return plain_ && alpha() > 0 && alpha() < 255; }

    // The target's pixels as `plain_pixel_target` reads them, at the first writer's asking; null
    // where no writer is to write them (another surface, format, operator or antialiasing).
    const PixelTarget* target() const {
        if (target_state_ == Known::kNotAsked) {
            target_state_ = plain_pixel_target(cr_, target_) ? Known::kYes : Known::kNo;
        }
        return target_state_ == Known::kYes ? &target_ : nullptr;
    }
    // Whether the clip cuts no pixel, as `clip_on_whole_pixels` tells it, at the first asking.
    bool clip_on_whole_pixels() const {
        if (clip_state_ == Known::kNotAsked) {
            clip_state_ = detail::clip_on_whole_pixels(cr_) ? Known::kYes : Known::kNo;
        }
        return clip_state_ == Known::kYes;
    }

private:
    enum class Known : std::uint8_t { kNotAsked, kYes, kNo };

    cairo_t* cr_;
    cairo_matrix_t ctm_;
    std::uint32_t argb_;
    bool plain_;
    mutable Known target_state_ = Known::kNotAsked;
    mutable Known clip_state_ = Known::kNotAsked;
    mutable PixelTarget target_{};
};

}  // namespace qel_raster::detail
