// The replay loop: pending modifiers, offsets, the save stack with its shadow states, clips,
// transforms and blend operators.

#include <cmath>
#include <utility>
#include <vector>

#include "cairo_safe.hpp"
#include "qel/saturating.hpp"
#include "qel_toolkit_gtk/replay.hpp"
#include "replay_internal.hpp"

namespace qel_toolkit_gtk {

namespace {

// The gradient kind a display-list record names; a number it does not know paints as linear.
GradientKind gradient_kind_of(double number) {
    switch (qel::saturating_cast<std::uint8_t>(number)) {
        case 1:
            return GradientKind::Radial;
        case 2:
            return GradientKind::Conic;
        default:
            return GradientKind::Linear;
    }
}

enum Code : std::int32_t {
    kFillRect = 0,
    kStrokeRect = 1,
    kFillRoundedRect = 2,
    kFillEllipse = 3,
    kStrokeEllipse = 4,
    kStrokeArc = 5,
    kStrokeLine = 6,
    kDrawText = 7,
    kSave = 8,
    kRestore = 9,
    kTransform = 10,
    kFillPolygon = 11,
    kStrokePolygon = 12,
    kStrokeRoundedRect = 13,
    kSetGradient = 14,
    kFillPath = 15,
    kStrokePath = 16,
    kClip = 17,
    kSetStrokeStyle = 18,
    kSetTextStyle = 19,
    kBeginOffsets = 20,
    kAddOffsets = 21,
    kDrawImage = 22,
    kSetImageSource = 23,
    kSetShadow = 24,
    kSetBlend = 25,
};

bool is_drawing_record(std::int32_t code) {
    return (code >= kFillRect && code <= kDrawText) || code == kFillPolygon || code == kStrokePolygon ||
           code == kStrokeRoundedRect || code == kFillPath || code == kStrokePath || code == kDrawImage;
}

bool is_stroke_record(std::int32_t code) {
    return code == kStrokeRect || code == kStrokeEllipse || code == kStrokeArc || code == kStrokeLine ||
           code == kStrokePolygon || code == kStrokeRoundedRect || code == kStrokePath;
}

bool takes_string(const DrawRecord& record) {
    switch (record.code) {
        case kDrawText:
        case kFillPolygon:
        case kStrokePolygon:
        case kSetGradient:
        case kFillPath:
        case kStrokePath:
        case kSetStrokeStyle:
        case kSetTextStyle:
            return true;
        case kClip: {
            std::int32_t kind = decode_code(record.a6);
            return kind == 3 || kind == 4;
        }
        default:
            return false;
    }
}

cairo_operator_t blend_operator(std::int32_t mode) {
    switch (mode) {
        case 1:
            return CAIRO_OPERATOR_MULTIPLY;
        case 2:
            return CAIRO_OPERATOR_SCREEN;
        case 3:
            return CAIRO_OPERATOR_OVERLAY;
        case 4:
            return CAIRO_OPERATOR_DARKEN;
        case 5:
            return CAIRO_OPERATOR_LIGHTEN;
        case 6:
            return CAIRO_OPERATOR_ADD;
        case 7:
            return CAIRO_OPERATOR_DEST_OUT;
        default:
            return CAIRO_OPERATOR_OVER;
    }
}

void add_clip_outline(cairo_t* cr, const DrawRecord& record, std::string_view string) {
    double x = record.a1, y = record.a2, w = record.a3, h = record.a4;
    switch (decode_code(record.a6)) {
        case 1:
            detail::add_rounded_rect(cr, x, y, w, h, record.a5);
            break;
        case 2:
            detail::add_ellipse(cr, x, y, w, h);
            break;
        case 3:
            add_path_text(cr, string);
            if (decode_flag(record.a5)) cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            break;
        case 4:
            // Without a valid pair there is no outline and the clip removes everything.
            add_point_list(cr, string);
            break;
        default:
            cairo_rectangle(cr, x, y, w, h);
            break;
    }
}

// What a Save keeps besides cairo's own state.
struct SavedState {
    ShadowState shadow;
    bool collapsed = false;
};

class Replay {
public:
    Replay(cairo_t* cr, std::span<const std::string> strings, double scale)
        : cr_(cr), strings_(strings), scale_(scale) {
        cairo_get_matrix(cr, &base_);
    }

    void record(const DrawRecord& record);
    // Restores what is still saved; used before popping the blend group, which needs the state it
    // was pushed in.
    void unwind() {
        for (std::size_t i = 0; i < saves_.size(); ++i) cairo_restore(cr_);
        saves_.clear();
    }

private:
    std::string_view take_string() {
        std::size_t index = next_string_++;
        return index < strings_.size() ? std::string_view(strings_[index]) : std::string_view();
    }
    void transform(const DrawRecord& record);
    void clip(const DrawRecord& record, std::string_view string);
    void draw(const DrawRecord& record, std::string_view string);

    cairo_t* cr_;
    std::span<const std::string> strings_;
    std::size_t next_string_ = 0;
    double scale_;
    cairo_matrix_t base_;

    std::vector<SavedState> saves_;
    ShadowState shadow_;
    // A transform cairo could not invert maps everything to nothing: until the Restore that undoes
    // it, nothing drawn can show, so nothing is drawn (and cairo never sees the matrix).
    bool collapsed_ = false;
    PendingModifiers pending_;
    std::vector<std::pair<double, double>> offsets_;
    std::uint64_t expected_offsets_ = 0;
};

void Replay::transform(const DrawRecord& record) {
    if (collapsed_) return;
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, record.a1, record.a2, record.a3, record.a4, record.a5, record.a6);
    if (!detail::try_transform(cr_, matrix)) collapsed_ = true;
}

void Replay::clip(const DrawRecord& record, std::string_view string) {
    if (collapsed_) return;
    add_clip_outline(cr_, record, string);
    cairo_clip(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

void Replay::draw(const DrawRecord& record, std::string_view string) {
    if (!collapsed_) {
        if (offsets_.empty()) {
            draw_record(cr_, record, string, pending_, shadow_, base_, scale_);
        } else {
            for (auto [dx, dy] : offsets_) {
                cairo_save(cr_);
                if (detail::try_translate(cr_, dx, dy)) {
                    draw_record(cr_, record, string, pending_, shadow_, base_, scale_);
                }
                cairo_restore(cr_);
            }
        }
    }
    pending_.gradient.reset();
    if (is_stroke_record(record.code)) pending_.stroke_style.reset();
    if (record.code == kDrawImage) pending_.image_source.reset();
    // A text without a style record of its own is in the default font, not in the last one set.
    if (record.code == kDrawText) pending_.text_style.reset();
}

void Replay::record(const DrawRecord& record) {
    std::int32_t code = record.code;
    if (code != kDrawText && code != kSetTextStyle) pending_.text_style.reset();
    if (code != kDrawImage && code != kSetImageSource) pending_.image_source.reset();
    std::string_view string = takes_string(record) ? take_string() : std::string_view();

    switch (code) {
        case kSave:
            cairo_save(cr_);
            saves_.push_back({shadow_, collapsed_});
            break;
        case kRestore:
            if (!saves_.empty()) {
                shadow_ = saves_.back().shadow;
                collapsed_ = saves_.back().collapsed;
                saves_.pop_back();
                cairo_restore(cr_);
            }
            break;
        case kTransform:
            transform(record);
            break;
        case kSetGradient:
            pending_.gradient = PendingGradient{gradient_kind_of(record.a6), record.a1, record.a2, record.a3, record.a4,
                                                parse_stop_list(string)};
            break;
        case kClip:
            clip(record, string);
            break;
        case kSetStrokeStyle:
            pending_.stroke_style = PendingStrokeStyle{decode_code(record.a1), decode_code(record.a2), record.a3,
                                                       record.a4, parse_dash_list(string)};
            break;
        case kSetTextStyle:
            pending_.text_style = CanvasTextStyle{std::string(string), record.a1, decode_flag(record.a2)};
            break;
        case kBeginOffsets:
            offsets_.clear();
            expected_offsets_ = qel::saturating_cast<std::uint64_t>(record.a1);
            break;
        case kAddOffsets:
            for (auto [x, y] : {std::pair{record.a1, record.a2}, std::pair{record.a3, record.a4},
                                std::pair{record.a5, record.a6}, std::pair{record.a7, record.a8}}) {
                if (offsets_.size() < expected_offsets_) offsets_.emplace_back(x, y);
            }
            break;
        case kSetImageSource:
            pending_.image_source = ImageSourceRect{record.a1, record.a2, record.a3, record.a4};
            break;
        case kSetShadow: {
            std::uint32_t color = decode_color(record.a8);
            if (color < 0x01000000u) {
                shadow_.on = false;
            } else {
                shadow_ = ShadowState{true, record.a1, record.a2, std::fmax(record.a3, 0.0), color};
            }
            break;
        }
        case kSetBlend:
            cairo_set_operator(cr_, blend_operator(decode_code(record.a1)));
            break;
        default:
            if (is_drawing_record(code)) draw(record, string);
            break;
    }

    if (code != kSetStrokeStyle && code != kBeginOffsets && code != kAddOffsets) offsets_.clear();
}

bool needs_group(std::span<const double> ops, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        DrawRecord record = read_record(ops, i);
        if (record.code == kSetBlend && decode_code(record.a1) != 0) return true;
    }
    return false;
}

}  // namespace

void replay_draw_list(cairo_t* cr, std::span<const double> ops, std::span<const std::string> strings, double scale) {
    std::size_t count = ops.size() / DrawList::kRecordWords;
    detail::ReplayImages images;
    Replay replay(cr, strings, scale);
    // Blend operators combine with what the list itself drew, not with the widget behind it.
    bool grouped = needs_group(ops, count);
    if (grouped) cairo_push_group(cr);

    for (std::size_t i = 0; i < count; ++i) replay.record(read_record(ops, i));

    if (grouped) {
        replay.unwind();
        cairo_pop_group_to_source(cr);
        if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) cairo_paint(cr);
    }
}

}  // namespace qel_toolkit_gtk
