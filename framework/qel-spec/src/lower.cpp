#include <algorithm>
#include <atomic>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qel_spec/lower.hpp"
#include "qel_spec/text.hpp"

namespace qel_spec {

namespace {

namespace canvas = qel_draw::canvas;
using Words = std::array<double, 8>;

// The word a record carries for a kind it names (see `ClipKind`).
template <typename Kind>
constexpr double kind_word(Kind kind) {
    return static_cast<double>(kind);
}

constexpr double kOpaqueWhite = 4294967295.0;

// Writes into a list that may hold an earlier lowering: its records are cleared, keeping their room,
// and its strings are written over one by one, each keeping the room it has, so that a list lowered
// anew every frame into the last frame's list allocates only where a string outgrows its slot.
class Lowerer {
public:
    Lowerer(qel_spec::DrawList& list, std::size_t command_count) : list_(list) {
        list_.ops.clear();
        list_.ops.reserve(command_count * qel_spec::DrawList::kRecordWords);
        list_.layer_forms.clear();
    }

    void command(const canvas::DrawCommand& command);
    // Lets go of the strings of the earlier lowering left beyond this one's.
    void finish() { list_.strings.resize(strings_); }

    // Where the list stands, so that what follows can be taken out again.
    std::pair<std::size_t, std::size_t> mark() const { return {list_.ops.size(), strings_}; }
    const std::vector<double>& ops() const { return list_.ops; }
    std::span<const std::string> strings() const { return {list_.strings.data(), strings_}; }
    std::vector<std::uint64_t>& forms() { return list_.layer_forms; }
    // Records, strings held one after another in `text` by their lengths, and layer numbers.
    void append(const std::vector<double>& ops, const std::string& text, const std::vector<std::size_t>& lengths,
                const std::vector<std::uint64_t>& forms) {
        list_.ops.insert(list_.ops.end(), ops.begin(), ops.end());
        std::size_t at = 0;
        for (const std::size_t length : lengths) {
            push_string(std::string_view(text).substr(at, length));
            at += length;
        }
        list_.layer_forms.insert(list_.layer_forms.end(), forms.begin(), forms.end());
    }

private:
    const Theme& theme() {
        if (!theme_) theme_ = current_theme();
        return *theme_;
    }

    void push_string(std::string_view string) {
        if (strings_ < list_.strings.size()) {
            list_.strings[strings_].assign(string);
        } else {
            list_.strings.emplace_back(string);
        }
        ++strings_;
    }

    void record(DrawOp op, const Words& words) {
        list_.ops.push_back(static_cast<double>(op));
        list_.ops.insert(list_.ops.end(), words.begin(), words.end());
    }

    // The packed colour the next shape takes; a gradient writes its own record first.
    double paint(const canvas::Paint& paint);
    void stroke_style(const canvas::StrokeStyle& style);
    void shape(const canvas::Shape& shape, bool stroked, double stroke_width, double color);
    void text(const canvas::DrawText& text);
    void repeat(const canvas::Repeat& repeat);
    void clip(const canvas::Shape& shape);

    const std::string& points_text(const std::vector<canvas::Point>& points);
    const std::string& outline_points_text(double id, const std::vector<canvas::Point>& points);
    const std::string& path_text(const canvas::Path& path);

    qel_spec::DrawList& list_;
    // The strings this lowering has written; those of the list beyond are an earlier lowering's.
    std::size_t strings_ = 0;
    // Outlines are written here first and copied out at their length: the buffer grows to the
    // longest outline once, where each outline's own text would grow several times as it is written.
    std::string scratch_;
    std::optional<Theme> theme_;
};

double Lowerer::paint(const canvas::Paint& paint) {
    const std::vector<GradientStop>* stops = paint.stops();
    if (stops == nullptr) return std::get<Color>(paint.payload).resolve_in(theme()).to_argb32();

    Words words{};
    switch (paint.tag) {
        case canvas::Paint::Tag::Linear: {
            const auto& g = std::get<canvas::LinearGradient>(paint.payload);
            words = {g.start_x, g.start_y, g.end_x, g.end_y, 0, kind_word(GradientKind::Linear), 0, 0};
            break;
        }
        case canvas::Paint::Tag::Radial: {
            const auto& g = std::get<canvas::RadialGradient>(paint.payload);
            words = {g.center_x, g.center_y, g.radius, 0, 0, kind_word(GradientKind::Radial), 0, 0};
            break;
        }
        case canvas::Paint::Tag::Conic: {
            const auto& g = std::get<canvas::ConicGradient>(paint.payload);
            words = {g.center_x, g.center_y, g.angle, 0, 0, kind_word(GradientKind::Conic), 0, 0};
            break;
        }
        case canvas::Paint::Tag::Color:
            break;
    }
    words[4] = static_cast<double>(stops->size());
    record(DrawOp::Gradient, words);

    std::string& text = scratch_;
    text.clear();
    for (const GradientStop& stop : *stops) {
        if (!text.empty()) text.push_back(' ');
        // A gradient's ends, most of the stops a frame writes, as the shortest form writes them,
        // without a string made for each.
        if (stop.offset == 0 && !std::signbit(stop.offset)) {
            text.push_back('0');
        } else if (stop.offset == 1) {
            text.push_back('1');
        } else {
            text += shortest_decimal(stop.offset);
        }
        text.push_back(',');
        // Eight lower-case hexadecimal digits, as "%08x" writes them: a board's pieces are shaded with
        // thousands of stops a frame, and the formatted print was most of what lowering one cost.
        std::uint32_t color = stop.color.resolve_in(theme()).to_argb32();
        char hex[8];
        for (int i = 7; i >= 0; --i, color >>= 4) hex[i] = "0123456789abcdef"[color & 0xF];
        text.append(hex, sizeof hex);
    }
    push_string(text);
    return kOpaqueWhite;
}

void Lowerer::stroke_style(const canvas::StrokeStyle& style) {
    if (style.is_neutral()) return;
    record(DrawOp::StrokeStyle, {kind_word(style.cap), kind_word(style.join), style.miter_limit, style.dash_offset,
                                 static_cast<double>(style.dashes.size()), 0, 0, 0});
    std::string& text = scratch_;
    text.clear();
    for (double dash : style.dashes) {
        if (!text.empty()) text.push_back(' ');
        text += shortest_decimal(dash);
    }
    push_string(text);
}

const std::string& Lowerer::points_text(const std::vector<canvas::Point>& points) {
    scratch_.clear();
    for (const canvas::Point& point : points) {
        if (!scratch_.empty()) scratch_.push_back(' ');
        write_decimal(scratch_, point.x);
        scratch_.push_back(',');
        write_decimal(scratch_, point.y);
    }
    return scratch_;
}

// The texts of outlines as they were last written, each found by its outline's identity and taken
// where its points are the very same numbers: a board's pieces of one kind are the same outlines in
// each of their cells (a jewel's facets, drawn about the origin), each written anew but for this.
// The text is a function of the numbers alone, so an outline found here is written as it would be
// afresh. One outline a slot, a later one putting an earlier out; kept on each thread from list to
// list, as the kept layers are, and let go with them.
class WrittenOutlines {
public:
    static constexpr std::size_t kMostPoints = 512;

    // The text kept for `points`, of identity `id`, or null.
    const std::string* find(double id, const std::vector<canvas::Point>& points) const {
        if (slots_.empty()) return nullptr;
        const Slot& slot = slots_[slot_of(id)];
        if (slot.id != id || slot.points.size() != points.size() ||
            std::memcmp(slot.points.data(), points.data(), points.size() * sizeof(canvas::Point)) != 0) {
            return nullptr;
        }
        return &slot.text;
    }

    // Keeps `text` for `points` where the texts kept stay within their budget.
    void keep(double id, const std::vector<canvas::Point>& points, const std::string& text) {
        if (slots_.empty()) slots_.resize(kSlots);
        Slot& slot = slots_[slot_of(id)];
        const std::size_t before = bytes_of(slot.points.size(), slot.text.size());
        const std::size_t after = bytes_of(points.size(), text.size());
        if (held_ - before + after > kMostBytes) return;
        held_ = held_ - before + after;
        slot.id = id;
        slot.points.assign(points.begin(), points.end());
        slot.text = text;
    }

    void forget() {
        for (Slot& slot : slots_) slot.id = 0, slot.points.clear(), slot.text.clear();
        held_ = 0;
    }

private:
    static_assert(sizeof(canvas::Point) == 2 * sizeof(double), "a point's numbers are compared as they lie");
    static constexpr std::size_t kSlots = 1024;
    // A few boards of pebbles' rims, each a hundred and more points.
    static constexpr std::size_t kMostBytes = std::size_t{2} << 20;

    struct Slot {
        double id = 0;  // 0: none, as no outline's identity is 0
        std::vector<canvas::Point> points;
        std::string text;
    };
    static std::size_t slot_of(double id) { return static_cast<std::size_t>(id) % kSlots; }
    static std::size_t bytes_of(std::size_t points, std::size_t text) { return points * sizeof(canvas::Point) + text; }

    std::vector<Slot> slots_;
    std::size_t held_ = 0;
};

WrittenOutlines& written_outlines() {
    thread_local WrittenOutlines written;
    return written;
}

const std::string& Lowerer::outline_points_text(double id, const std::vector<canvas::Point>& points) {
    if (points.empty() || points.size() > WrittenOutlines::kMostPoints) return points_text(points);
    WrittenOutlines& written = written_outlines();
    if (const std::string* text = written.find(id, points)) return *text;
    const std::string& text = points_text(points);
    written.keep(id, points, text);
    return text;
}

const std::string& Lowerer::path_text(const canvas::Path& path) {
    static constexpr char kLetters[] = {'M', 'L', 'Q', 'C', 'Z'};
    scratch_.clear();
    for (const canvas::PathEl& el : path.elements) {
        if (!scratch_.empty()) scratch_.push_back(' ');
        scratch_.push_back(kLetters[static_cast<std::size_t>(el.kind) % 5]);
        for (std::size_t i = 0; i < el.value_count(); ++i) {
            scratch_.push_back(' ');
            write_decimal(scratch_, el.values[i]);
        }
    }
    return scratch_;
}

void Lowerer::shape(const canvas::Shape& shape, bool stroked, double width, double color) {
    using Kind = canvas::Shape::Kind;
    switch (shape.kind) {
        case Kind::Rect: {
            const auto& r = std::get<canvas::Rect>(shape.payload);
            record(stroked ? DrawOp::StrokeRect : DrawOp::FillRect, {r.x, r.y, r.width, r.height, 0, 0, width, color});
            break;
        }
        case Kind::RoundedRect: {
            const auto& rr = std::get<canvas::Shape::RoundedRect>(shape.payload);
            const auto& r = rr.rect;
            record(stroked ? DrawOp::StrokeRoundedRect : DrawOp::FillRoundedRect,
                   {r.x, r.y, r.width, r.height, rr.radius, 0, width, color});
            break;
        }
        case Kind::Ellipse: {
            const auto& r = std::get<canvas::Shape::Ellipse>(shape.payload).rect;
            record(stroked ? DrawOp::StrokeEllipse : DrawOp::FillEllipse,
                   {r.x, r.y, r.width, r.height, 0, 0, width, color});
            break;
        }
        case Kind::Arc: {
            const auto& arc = std::get<canvas::Shape::Arc>(shape.payload);
            const auto& r = arc.rect;
            record(DrawOp::Arc, {r.x, r.y, r.width, r.height, arc.start_angle, arc.sweep, width, color});
            break;
        }
        case Kind::Line: {
            const auto& l = std::get<canvas::Shape::Line>(shape.payload);
            record(DrawOp::Line, {l.x1, l.y1, l.x2, l.y2, 0, 0, width, color});
            break;
        }
        case Kind::Polygon: {
            const auto& points = std::get<canvas::Shape::Polygon>(shape.payload).points;
            const double id = polygon_geometry_id(points);
            record(stroked ? DrawOp::StrokePolygon : DrawOp::FillPolygon, {id, 0, 0, 0, 0, 0, width, color});
            push_string(outline_points_text(id, points));
            break;
        }
        case Kind::Path: {
            const auto& path = std::get<canvas::Path>(shape.payload);
            record(stroked ? DrawOp::StrokePath : DrawOp::FillPath,
                   {path_geometry_id(path), 0, 0, 0, 0, path.even_odd() ? 1.0 : 0.0, width, color});
            push_string(path_text(path));
            break;
        }
    }
}

void Lowerer::text(const canvas::DrawText& text) {
    bool weighted = text.weight != canvas::FontWeight::Unset;
    if (text.family || text.italic || weighted) {
        double css_weight = weighted ? 100.0 * (canvas::weight_index(text.weight) + 1) : 0.0;
        record(DrawOp::Font, {css_weight, text.italic ? 1.0 : 0.0, 0, 0, 0, 0, 0, 0});
        std::string family = text.family.value_or(std::string());
        // The replay's font description reserves these separators.
        std::replace(family.begin(), family.end(), '\x1e', ' ');
        std::replace(family.begin(), family.end(), '\x1f', ' ');
        push_string(family);
    }
    // Each alignment is kept to its own range before the two share one word, so a stray value of one
    // cannot read as the other: a horizontal alignment past end is placed as start, a vertical one
    // past bottom as bottom.
    using Horizontal = canvas::HorizontalTextAlignment;
    using Vertical = canvas::VerticalTextAlignment;
    const auto horizontal_code = static_cast<std::uint8_t>(text.horizontal_alignment);
    std::uint8_t horizontal = horizontal_code <= static_cast<std::uint8_t>(Horizontal::End)
                                  ? horizontal_code
                                  : static_cast<std::uint8_t>(Horizontal::Start);
    std::uint8_t vertical =
        std::min(static_cast<std::uint8_t>(text.vertical_alignment), static_cast<std::uint8_t>(Vertical::Bottom));
    double alignment = horizontal * 4.0 + vertical;
    record(DrawOp::Text, {text.x, text.y, 0, 0, text.size, alignment, 0, static_cast<double>(text.color.to_argb32())});
    push_string(text.text);
}

void Lowerer::repeat(const canvas::Repeat& repeat) {
    if (repeat.offsets.empty()) return;
    double color = paint(repeat.paint);
    record(DrawOp::Positions, {static_cast<double>(repeat.offsets.size()), 0, 0, 0, 0, 0, 0, 0});
    for (std::size_t i = 0; i < repeat.offsets.size(); i += 4) {
        Words words{};
        for (std::size_t k = 0; k < 4 && i + k < repeat.offsets.size(); ++k) {
            words[2 * k] = repeat.offsets[i + k].x;
            words[2 * k + 1] = repeat.offsets[i + k].y;
        }
        record(DrawOp::PositionBatch, words);
    }
    if (repeat.stroke) {
        stroke_style(*repeat.stroke);
        shape(repeat.shape, true, repeat.stroke->width, color);
    } else {
        shape(repeat.shape, false, 0, color);
    }
}

void Lowerer::clip(const canvas::Shape& shape) {
    using Kind = canvas::Shape::Kind;
    switch (shape.kind) {
        case Kind::Rect: {
            const auto& r = std::get<canvas::Rect>(shape.payload);
            record(DrawOp::Clip, {r.x, r.y, r.width, r.height, 0, kind_word(ClipKind::Box), 0, 0});
            break;
        }
        case Kind::RoundedRect: {
            const auto& rr = std::get<canvas::Shape::RoundedRect>(shape.payload);
            record(DrawOp::Clip, {rr.rect.x, rr.rect.y, rr.rect.width, rr.rect.height, rr.radius,
                                  kind_word(ClipKind::RoundedBox), 0, 0});
            break;
        }
        case Kind::Ellipse: {
            const auto& r = std::get<canvas::Shape::Ellipse>(shape.payload).rect;
            record(DrawOp::Clip, {r.x, r.y, r.width, r.height, 0, kind_word(ClipKind::Ellipse), 0, 0});
            break;
        }
        case Kind::Path: {
            const auto& path = std::get<canvas::Path>(shape.payload);
            record(DrawOp::Clip,
                   {path_geometry_id(path), 0, 0, 0, path.even_odd() ? 1.0 : 0.0, kind_word(ClipKind::Path), 0, 0});
            push_string(path_text(path));
            break;
        }
        case Kind::Polygon: {
            const auto& points = std::get<canvas::Shape::Polygon>(shape.payload).points;
            record(DrawOp::Clip, {polygon_geometry_id(points), 0, 0, 0, 0, kind_word(ClipKind::PointList), 0, 0});
            push_string(points_text(points));
            break;
        }
        case Kind::Arc: {
            const auto& r = std::get<canvas::Shape::Arc>(shape.payload).rect;
            record(DrawOp::Clip, {r.x, r.y, r.width, r.height, 0, kind_word(ClipKind::Box), 0, 0});
            break;
        }
        case Kind::Line: {
            // The box spanned by the end points; fmin/fmax prefer the other coordinate over NaN.
            const auto& l = std::get<canvas::Shape::Line>(shape.payload);
            double x = std::fmin(l.x1, l.x2);
            double y = std::fmin(l.y1, l.y2);
            record(DrawOp::Clip,
                   {x, y, std::fmax(l.x1, l.x2) - x, std::fmax(l.y1, l.y2) - y, 0, kind_word(ClipKind::Box), 0, 0});
            break;
        }
    }
}

void Lowerer::command(const canvas::DrawCommand& command) {
    using Tag = canvas::DrawCommand::Tag;
    switch (command.tag) {
        case Tag::Fill: {
            const auto& fill = std::get<canvas::Fill>(command.payload);
            double color = paint(fill.paint);
            shape(fill.shape, false, 0, color);
            break;
        }
        case Tag::Stroke: {
            const auto& stroke = std::get<canvas::Stroke>(command.payload);
            stroke_style(stroke.style);
            double color = paint(stroke.paint);
            shape(stroke.shape, true, stroke.style.width, color);
            break;
        }
        case Tag::DrawText:
            text(std::get<canvas::DrawText>(command.payload));
            break;
        case Tag::Repeat:
            repeat(*command.repeat());
            break;
        case Tag::DrawImage: {
            const auto& image = std::get<canvas::DrawImage>(command.payload);
            if (image.source) {
                const auto& s = *image.source;
                record(DrawOp::ImageSource, {s.x, s.y, s.width, s.height, 0, 0, 0, 0});
            }
            const auto& d = image.destination;
            record(DrawOp::Image,
                   {d.x, d.y, d.width, d.height, static_cast<double>(image.image_id), image.opacity, 0, 0});
            break;
        }
        case Tag::Clip:
            clip(std::get<canvas::Clip>(command.payload).shape);
            break;
        case Tag::Shadow: {
            const auto& shadow = std::get<canvas::Shadow>(command.payload);
            if (!shadow.color) {
                record(DrawOp::Shadow, {});
                break;
            }
            double blur = shadow.blur > 0 ? shadow.blur : 0;  // NaN gives 0
            double color = shadow.color->resolve_in(theme()).to_argb32();
            record(DrawOp::Shadow, {shadow.dx, shadow.dy, blur, 0, 0, 0, 0, color});
            break;
        }
        case Tag::Blend:
            record(DrawOp::Blend, {kind_word(std::get<canvas::Blend>(command.payload).mode), 0, 0, 0, 0, 0, 0, 0});
            break;
        case Tag::Save:
            record(DrawOp::Save, {});
            break;
        case Tag::Restore:
            record(DrawOp::Restore, {});
            break;
        case Tag::Transform: {
            const auto& t = std::get<canvas::Transform>(command.payload);
            record(DrawOp::Transform, {t.a, t.b, t.c, t.d, t.e, t.f, 0, 0});
            break;
        }
        case Tag::BeginLayer: {
            const auto& layer = std::get<canvas::BeginLayer>(command.payload);
            const canvas::Rect& b = layer.bounds;
            // The scale is written less one, so that a layer at rest has the record it always had.
            record(DrawOp::Layer, {b.x, b.y, b.width, b.height, layer.motion.scale - 1, layer.motion.dx,
                                   layer.motion.dy, layer.lasting ? 1.0 : 0.0});
            // Named by the layer's kept lowering, where it has one (see `lower_range`).
            list_.layer_forms.push_back(0);
            break;
        }
        case Tag::EndLayer:
            record(DrawOp::LayerEnd, {});
            break;
    }
}

// Whether two commands are equal as `==` has them. The commands a board is mostly made of (fills and
// strokes of rectangles, ellipses, lines and polygons in literal colours) are compared field by field
// in place: a frame compares thousands of commands with those of the layers it keeps, and the
// general comparison visits each variant within a command in turn. Any other command, shape or
// paint is left to `==`.
//
// A value a layer kept unchanged is the same to the bit, which one pass over its bytes tells; only
// one that differs is compared number by number, where a zero's sign or a NaN's bits may differ
// between equal values.
template <class T>
bool same_bits(const T& a, const T& b) {
    static_assert(sizeof(T) % sizeof(double) == 0 && std::is_trivially_copyable_v<T>, "numbers only, no padding");
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool same_shape(const canvas::Shape& a, const canvas::Shape& b) {
    using canvas::same_number;
    if (a.kind != b.kind || a.payload.index() != b.payload.index()) return false;
    auto same_rect = [](const canvas::Rect& p, const canvas::Rect& q) {
        return same_bits(p, q) || (same_number(p.x, q.x) && same_number(p.y, q.y) && same_number(p.width, q.width) &&
                                   same_number(p.height, q.height));
    };
    switch (a.payload.index()) {
        case 0:
            return same_rect(std::get<0>(a.payload), std::get<0>(b.payload));
        case 1: {
            const auto& p = std::get<1>(a.payload);
            const auto& q = std::get<1>(b.payload);
            return same_number(p.radius, q.radius) && same_rect(p.rect, q.rect);
        }
        case 2:
            return same_rect(std::get<2>(a.payload).rect, std::get<2>(b.payload).rect);
        case 4: {
            const auto& p = std::get<4>(a.payload);
            const auto& q = std::get<4>(b.payload);
            if (same_bits(p, q)) return true;
            return same_number(p.x1, q.x1) && same_number(p.y1, q.y1) && same_number(p.x2, q.x2) &&
                   same_number(p.y2, q.y2);
        }
        case 5: {
            const std::vector<canvas::Point>& p = std::get<5>(a.payload).points;
            const std::vector<canvas::Point>& q = std::get<5>(b.payload).points;
            if (p.size() != q.size()) return false;
            if (p.empty() || std::memcmp(p.data(), q.data(), p.size() * sizeof(canvas::Point)) == 0) return true;
            for (std::size_t i = 0; i < p.size(); ++i) {
                if (!same_number(p[i].x, q[i].x) || !same_number(p[i].y, q[i].y)) return false;
            }
            return true;
        }
        default:
            return a == b;
    }
}

inline bool same_color(const Color& p, const Color& q) {
    using canvas::same_number;
    if (p.tag != q.tag || p.payload.index() != q.payload.index()) return false;
    if (p.payload.index() != 0) return p == q;
    const Rgba& x = std::get<0>(p.payload);
    const Rgba& y = std::get<0>(q.payload);
    if (same_bits(x, y)) return true;
    return same_number(x.red, y.red) && same_number(x.green, y.green) && same_number(x.blue, y.blue) &&
           same_number(x.alpha, y.alpha);
}

bool same_stops(const std::vector<canvas::GradientStop>& p, const std::vector<canvas::GradientStop>& q) {
    if (p.size() != q.size()) return false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (!canvas::same_number(p[i].offset, q[i].offset) || !same_color(p[i].color, q[i].color)) return false;
    }
    return true;
}

// Gradients as well: a piece's shading is a few of them in each of its layers.
bool same_paint(const canvas::Paint& a, const canvas::Paint& b) {
    using canvas::same_number;
    if (a.tag != b.tag || a.payload.index() != b.payload.index()) return false;
    switch (a.payload.index()) {
        case 0:
            return same_color(std::get<0>(a.payload), std::get<0>(b.payload));
        case 1: {
            const auto& p = std::get<1>(a.payload);
            const auto& q = std::get<1>(b.payload);
            return same_number(p.start_x, q.start_x) && same_number(p.start_y, q.start_y) &&
                   same_number(p.end_x, q.end_x) && same_number(p.end_y, q.end_y) && same_stops(p.stops, q.stops);
        }
        case 2: {
            const auto& p = std::get<2>(a.payload);
            const auto& q = std::get<2>(b.payload);
            return same_number(p.center_x, q.center_x) && same_number(p.center_y, q.center_y) &&
                   same_number(p.radius, q.radius) && same_stops(p.stops, q.stops);
        }
        default:
            return a == b;
    }
}

bool same_style(const canvas::StrokeStyle& a, const canvas::StrokeStyle& b) {
    using canvas::same_number;
    if (a.cap != b.cap || a.join != b.join || !same_number(a.width, b.width) ||
        !same_number(a.miter_limit, b.miter_limit) || !same_number(a.dash_offset, b.dash_offset) ||
        a.dashes.size() != b.dashes.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.dashes.size(); ++i) {
        if (!same_number(a.dashes[i], b.dashes[i])) return false;
    }
    return true;
}

bool same_command(const canvas::DrawCommand& a, const canvas::DrawCommand& b) {
    using Tag = canvas::DrawCommand::Tag;
    if (a.tag != b.tag || a.payload.index() != b.payload.index()) return false;
    if (a.tag == Tag::Fill && a.payload.index() == 0) {
        const auto& p = std::get<canvas::Fill>(a.payload);
        const auto& q = std::get<canvas::Fill>(b.payload);
        return same_shape(p.shape, q.shape) && same_paint(p.paint, q.paint);
    }
    if (a.tag == Tag::Stroke && a.payload.index() == 1) {
        const auto& p = std::get<canvas::Stroke>(a.payload);
        const auto& q = std::get<canvas::Stroke>(b.payload);
        return same_shape(p.shape, q.shape) && same_style(p.style, q.style) && same_paint(p.paint, q.paint);
    }
    return a == b;
}

// What a command holds, itself and what it owns, as a kept copy of it holds it.
std::size_t shape_bytes(const canvas::Shape& shape) {
    if (const auto* polygon = std::get_if<canvas::Shape::Polygon>(&shape.payload)) {
        return polygon->points.size() * sizeof(canvas::Point);
    }
    if (const auto* path = std::get_if<canvas::Path>(&shape.payload)) {
        return path->elements.size() * sizeof(canvas::PathEl);
    }
    return 0;
}
std::size_t paint_bytes(const canvas::Paint& paint) {
    const std::vector<canvas::GradientStop>* stops = paint.stops();
    return stops != nullptr ? stops->size() * sizeof(canvas::GradientStop) : 0;
}
std::size_t command_bytes(const canvas::DrawCommand& command) {
    const std::size_t bytes = sizeof(canvas::DrawCommand);
    if (const auto* fill = command.get_if<canvas::Fill>()) {
        return bytes + shape_bytes(fill->shape) + paint_bytes(fill->paint);
    }
    if (const auto* stroke = command.get_if<canvas::Stroke>()) {
        return bytes + shape_bytes(stroke->shape) + stroke->style.dashes.size() * sizeof(double) +
               paint_bytes(stroke->paint);
    }
    if (const auto* text = command.get_if<canvas::DrawText>()) {
        return bytes + text->text.size() + (text->family ? text->family->size() : 0);
    }
    if (const canvas::Repeat* repeat = command.repeat()) {
        return bytes + sizeof(canvas::Repeat) + shape_bytes(repeat->shape) +
               repeat->offsets.size() * sizeof(canvas::Point) +
               (repeat->stroke ? repeat->stroke->dashes.size() * sizeof(double) : 0) + paint_bytes(repeat->paint);
    }
    return bytes;
}

// A canvas's layers mostly stay as they were from one frame to the next (a board's resting pieces),
// and writing their outlines out as text is most of what lowering a frame costs. What a layer's
// commands lowered to is kept, found by the layer's bounds and length and taken again when its
// commands are the same; the layer's own opening record (its motion) is written anew each time.
// Colours resolve against the theme, so a change of theme lets everything kept go. Commands compare
// as numbers do, so a layer that differs from a kept one only by the sign of a zero is given the
// kept records, which draw the same.
//
// What is kept is held to a budget of bytes on each thread (`kMostLoweredBytesKept`): a layer that
// does not fit once those no list brought in this lowering have made room is lowered as it always
// is and left unkept, numbered 0 (its records are what they would be, and the painter compares
// them for itself). The layers within it that were kept stand for their own commands in the one
// around it, as they would within it.
class KeptLayers {
    // Bounds compare by their bits, so that a layer of bounds not a number has a place as any other.
    struct Key {
        double x, y, width, height;
        std::size_t count;
        friend bool operator==(const Key& a, const Key& b) { return std::memcmp(&a, &b, sizeof(Key)) == 0; }
    };
    static_assert(sizeof(Key) == 4 * sizeof(double) + sizeof(std::size_t), "a key's bytes are its numbers");

public:
    struct Layer;
    // A layer kept within one being kept: where its commands lie among those of the one around it.
    struct Within {
        std::size_t at = 0, count = 0;
        std::shared_ptr<const Layer> layer;
    };
    struct Layer {
        // Between the layer's opening and its end, but for those of the layers kept within it (a
        // piece's parts), which stand for their own: a layer around others is not a second copy of
        // every command they hold.
        std::vector<canvas::DrawCommand> commands;
        std::vector<Within> within;
        std::vector<double> ops;
        // Its strings one after another, by their lengths: a layer holds dozens of outlines, and a
        // frame keeps a few dozen layers anew, each string of which would be an allocation of its own.
        std::string text;
        std::vector<std::size_t> lengths;
        // The number its opening record is given in every list it is lowered into, and those of the
        // layers its records open, in order.
        std::uint64_t form = 0;
        std::vector<std::uint64_t> forms;
        std::uint64_t used = 0;
        // Its place, and where it stands among the kept ones by when each was last taken: only
        // while it is one of them (a layer let go may live on within one that is).
        Key key{};
        std::list<Layer*>::iterator age;
        // The bytes it holds, counted in `held` while it lives, wherever it is held from.
        std::size_t bytes = 0;
        std::size_t* held = nullptr;

        Layer() = default;
        Layer(const Layer&) = delete;
        Layer& operator=(const Layer&) = delete;
        ~Layer() {
            if (held != nullptr) *held -= bytes;
        }

        // Whether `all`, the commands between a layer's opening and its end, are this layer's.
        bool holds(std::span<const canvas::DrawCommand> all) const {
            std::size_t own = 0, at = 0;
            auto same_run = [&](std::size_t to) {
                const std::size_t count = to - at;
                if (own + count > commands.size()) return false;
                const bool same = std::equal(all.begin() + static_cast<std::ptrdiff_t>(at),
                                             all.begin() + static_cast<std::ptrdiff_t>(to),
                                             commands.begin() + static_cast<std::ptrdiff_t>(own), same_command);
                own += count;
                return same;
            };
            for (const Within& part : within) {
                if (!same_run(part.at) || !part.layer->holds(all.subspan(part.at, part.count))) return false;
                at = part.at + part.count;
            }
            return same_run(all.size()) && own == commands.size();
        }
    };

    // The kept lowering of `commands` within a layer of `bounds`; null when none is kept. The forms
    // of a place are tried the one last taken or kept first: a layer is mostly what it was a frame
    // ago, and a form that does not hold the commands may be compared through much of them before
    // it differs (a jewel whose facets stepped shares its parts with its other forms). At most one
    // form holds any commands, since a form is kept only where none held them, so the order changes
    // what is compared, never what is found.
    std::shared_ptr<const Layer> find(const canvas::Rect& bounds, std::span<const canvas::DrawCommand> commands) {
        auto found = layers_.find(Key{bounds.x, bounds.y, bounds.width, bounds.height, commands.size()});
        if (found == layers_.end()) return nullptr;
        std::vector<std::shared_ptr<Layer>>& forms = found->second;
        for (auto at = forms.begin(); at != forms.end(); ++at) {
            if ((*at)->holds(commands)) {
                (*at)->used = lowering_;
                ages_.splice(ages_.begin(), ages_, (*at)->age);
                std::rotate(forms.begin(), at, std::next(at));
                return forms.front();
            }
        }
        return nullptr;
    }

    // Keeps the lowering of `commands`, the layers `within` them standing for their own commands,
    // and takes `within` for it; null, with `within` as it was, where it does not fit the budget.
    std::shared_ptr<const Layer> keep(const canvas::Rect& bounds, std::span<const canvas::DrawCommand> commands,
                                      std::vector<Within>& within, std::span<const double> ops,
                                      std::span<const std::string> strings, std::span<const std::uint64_t> forms) {
        // What it would hold, reckoned before anything is copied.
        std::size_t bytes = sizeof(Layer) + within.size() * sizeof(Within) + ops.size() * sizeof(double) +
                            strings.size() * sizeof(std::size_t) + forms.size() * sizeof(std::uint64_t);
        for (const std::string& string : strings) bytes += string.size();
        std::size_t at = 0;
        for (const Within& part : within) {
            for (std::size_t i = at; i < part.at; ++i) bytes += command_bytes(commands[i]);
            at = part.at + part.count;
        }
        for (std::size_t i = at; i < commands.size(); ++i) bytes += command_bytes(commands[i]);
        if (!make_room(bytes)) return nullptr;

        const Key key{bounds.x, bounds.y, bounds.width, bounds.height, commands.size()};
        std::vector<std::shared_ptr<Layer>>& kept = layers_[key];
        // A few forms per place (a piece and the piece selected); the one used longest ago makes room.
        if (kept.size() >= kFormsPerPlace) {
            let_go(**std::min_element(kept.begin(), kept.end(),
                                      [](const auto& a, const auto& b) { return a->used < b->used; }));
        }
        auto layer = std::make_shared<Layer>();
        at = 0;
        for (const Within& part : within) {
            layer->commands.insert(layer->commands.end(), commands.begin() + static_cast<std::ptrdiff_t>(at),
                                   commands.begin() + static_cast<std::ptrdiff_t>(part.at));
            at = part.at + part.count;
        }
        layer->commands.insert(layer->commands.end(), commands.begin() + static_cast<std::ptrdiff_t>(at),
                               commands.end());
        layer->within = std::move(within);
        within.clear();
        layer->ops.assign(ops.begin(), ops.end());
        std::size_t total = 0;
        for (const std::string& string : strings) total += string.size();
        layer->text.reserve(total);
        layer->lengths.reserve(strings.size());
        for (const std::string& string : strings) {
            layer->text += string;
            layer->lengths.push_back(string.size());
        }
        layer->forms.assign(forms.begin(), forms.end());
        // Numbered across threads: each thread keeps layers of its own, and a canvas's pictures
        // may be drawn from lists any of them lowered.
        static std::atomic<std::uint64_t> last_form{0};
        layer->form = last_form.fetch_add(1, std::memory_order_relaxed) + 1;
        layer->used = lowering_;
        layer->key = key;
        layer->bytes = bytes;
        layer->held = &held_;
        held_ += bytes;
        ages_.push_front(layer.get());
        layer->age = ages_.begin();
        // `layers_[key]` again: letting a form go above may have emptied the place and erased it.
        layers_[key].insert(layers_[key].begin(), layer);
        return layer;
    }

    // Called as each list's lowering begins: lets go of what the theme no longer gives, and now and
    // then of the layers no list brought for a while.
    void begin(const Theme& theme) {
        ++lowering_;
        if (!theme_ || !(*theme_ == theme)) {
            forget();
            theme_ = theme;
        }
        if (lowering_ % kSweepEvery != 0) return;
        while (!ages_.empty() && ages_.back()->used + kKeptLowerings < lowering_) let_go(*ages_.back());
    }

    // How many layers are kept, the bytes they hold, and letting them all go (the theme they
    // resolved against stays).
    std::size_t size() const { return ages_.size(); }
    std::size_t bytes() const { return held_; }
    void forget() {
        ages_.clear();
        layers_.clear();
    }

private:
    static constexpr std::size_t kFormsPerPlace = 3;
    static constexpr std::uint64_t kSweepEvery = 16;
    static constexpr std::uint64_t kKeptLowerings = 48;
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            std::size_t hash = key.count;
            for (const double number : {key.x, key.y, key.width, key.height}) {
                hash = (hash ^ std::hash<double>{}(number)) * 0x9E3779B97F4A7C15ull + (hash >> 29);
            }
            return hash;
        }
    };
    // Whether `bytes` more fit the budget once the layers no list brought in this lowering have
    // made room, those taken longest ago first. The layers this lowering took stay: a frame holding
    // more than the budget keeps the same ones from frame to frame rather than each in turn.
    bool make_room(std::size_t bytes) {
        if (bytes > kMostLoweredBytesKept) return false;
        while (held_ + bytes > kMostLoweredBytesKept && !ages_.empty() && ages_.back()->used != lowering_) {
            let_go(*ages_.back());
        }
        return held_ + bytes <= kMostLoweredBytesKept;
    }

    // Takes `layer` out of those kept; what it holds goes with it unless a kept layer holds it
    // within.
    void let_go(Layer& layer) {
        ages_.erase(layer.age);
        const auto place = layers_.find(layer.key);
        std::erase_if(place->second, [&](const auto& kept) { return kept.get() == &layer; });
        if (place->second.empty()) layers_.erase(place);
    }

    // Declared before the layers, which count themselves out of it as they go.
    std::size_t held_ = 0;
    std::unordered_map<Key, std::vector<std::shared_ptr<Layer>>, KeyHash> layers_;
    // The kept layers, the one taken last first.
    std::list<Layer*> ages_;
    std::optional<Theme> theme_;
    std::uint64_t lowering_ = 0;
};

// The index of the end of the layer opened at `begin`, or `end` when it is never closed.
std::size_t layer_end(const canvas::DrawCommands& commands, std::size_t begin, std::size_t end) {
    std::size_t depth = 0;
    for (std::size_t i = begin + 1; i < end; ++i) {
        if (commands[i].tag == canvas::DrawCommand::Tag::BeginLayer) {
            ++depth;
        } else if (commands[i].tag == canvas::DrawCommand::Tag::EndLayer) {
            if (depth == 0) return i;
            --depth;
        }
    }
    return end;
}

// Layers of fewer commands cost less to lower than to compare and keep.
constexpr std::size_t kLeastKeptCommands = 4;

// Layers are kept this deep within one another at most. The canvas draws a layer begun inside
// another as part of it, so deeper ones are lowered as the plain commands they hold: a list of
// thousands of layers each inside the last then costs one pass, not a call and a scan to its end for
// every level. No game nests more than three.
constexpr int kMostKeptDepth = 8;

// Lowers commands [begin, end), which lie `depth` layers deep; the layers kept among them (found or
// kept now) are noted in `within`, where a layer around them is being kept, by where they lie from
// `begin`.
void lower_range(Lowerer& lowerer, KeptLayers& kept, const canvas::DrawCommands& commands, std::size_t begin,
                 std::size_t end, std::vector<KeptLayers::Within>* within, int depth = 0) {
    for (std::size_t i = begin; i < end; ++i) {
        const canvas::DrawCommand& command = commands[i];
        lowerer.command(command);
        if (command.tag != canvas::DrawCommand::Tag::BeginLayer || depth >= kMostKeptDepth) continue;
        const std::size_t close = layer_end(commands, i, end);
        if (close == end) continue;
        const std::span<const canvas::DrawCommand> inside(commands.data() + i + 1, close - i - 1);
        const canvas::Rect& bounds = std::get<canvas::BeginLayer>(command.payload).bounds;
        if (inside.size() >= kLeastKeptCommands) {
            const std::size_t form_at = lowerer.forms().size() - 1;
            std::shared_ptr<const KeptLayers::Layer> layer = kept.find(bounds, inside);
            if (layer) {
                lowerer.append(layer->ops, layer->text, layer->lengths, layer->forms);
            } else {
                const auto [ops_from, strings_from] = lowerer.mark();
                // Layers within it are found among the kept ones in turn.
                std::vector<KeptLayers::Within> parts;
                lower_range(lowerer, kept, commands, i + 1, close, &parts, depth + 1);
                const std::span<const double> ops(lowerer.ops());
                const std::span<const std::uint64_t> forms(lowerer.forms());
                layer = kept.keep(bounds, inside, parts, ops.subspan(ops_from), lowerer.strings().subspan(strings_from),
                                  forms.subspan(form_at + 1));
                // Left unkept, it is numbered 0, and the layers kept within it are parts of the
                // one around it.
                if (!layer && within != nullptr) {
                    for (KeptLayers::Within& part : parts) {
                        within->push_back({i + 1 - begin + part.at, part.count, std::move(part.layer)});
                    }
                }
            }
            if (layer) {
                lowerer.forms()[form_at] = layer->form;
                if (within != nullptr) within->push_back({i + 1 - begin, inside.size(), std::move(layer)});
            }
        } else {
            lower_range(lowerer, kept, commands, i + 1, close, nullptr, depth + 1);
        }
        lowerer.command(commands[close]);
        i = close;
    }
}

KeptLayers& kept_layers() {
    thread_local KeptLayers kept;
    return kept;
}

}  // namespace

void forget_lowered_layers() {
    kept_layers().forget();
    written_outlines().forget();
}

std::size_t lowered_layers_kept() { return kept_layers().size(); }

std::size_t lowered_bytes_kept() { return kept_layers().bytes(); }

void lower_draw_commands(const qel_draw::canvas::DrawCommands& commands, qel_spec::DrawList& into) {
    KeptLayers& kept = kept_layers();
    kept.begin(current_theme());
    Lowerer lowerer(into, commands.size());
    lower_range(lowerer, kept, commands, 0, commands.size(), nullptr);
    lowerer.finish();
}

qel_spec::DrawList lower_draw_commands(const qel_draw::canvas::DrawCommands& commands) {
    qel_spec::DrawList list;
    lower_draw_commands(commands, list);
    return list;
}

qel_spec::DrawList lower_canvas(const qel_draw::canvas::DrawCommands& commands) {
    return lower_draw_commands(commands);
}

void lower_canvas(const qel_draw::canvas::DrawCommands& commands, qel_spec::DrawList& into) {
    lower_draw_commands(commands, into);
}

}  // namespace qel_spec
