// Reading a draw list: record words and the string syntaxes of outlines, stops and dashes.

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glib.h>

#include "qel/log.hpp"
#include "qel/saturating.hpp"
#include "qel_spec/text.hpp"
#include "drawing_context.hpp"
#include "qel_raster/replay.hpp"
#include "replay_internal.hpp"

namespace qel_raster {

namespace {

// Calls `f(token)` for each non-empty run between single spaces.
template <class F>
void for_each_space_token(std::string_view text, F&& f) {
    while (!text.empty()) {
        std::size_t end = text.find(' ');
        std::string_view token = text.substr(0, end);
        if (!token.empty()) f(token);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

// Path text splits at any Unicode white space; bytes that are not valid UTF-8 count as text.
std::vector<std::string_view> white_space_tokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    tokens.reserve(text.size() / 4);
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // Lowered outlines are ASCII throughout; their bytes are told apart without decoding.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte == ' ' || (byte >= 0x09 && byte <= 0x0D)) {
                if (i > start) tokens.push_back(text.substr(start, i - start));
                start = i + 1;
            }
            ++i;
            continue;
        }
        qel_spec::Scalar scalar = qel_spec::decode_scalar(text, i);
        if (qel_spec::is_unicode_space(scalar.value)) {
            if (i > start) tokens.push_back(text.substr(start, i - start));
            start = i + scalar.length;
        }
        i += scalar.length;
    }
    if (text.size() > start) tokens.push_back(text.substr(start));
    return tokens;
}

class BoxBuilder {
public:
    void add(double x, double y) {
        if (!any_) {
            min_x_ = max_x_ = x;
            min_y_ = max_y_ = y;
            any_ = true;
            return;
        }
        min_x_ = std::fmin(min_x_, x);
        max_x_ = std::fmax(max_x_, x);
        min_y_ = std::fmin(min_y_, y);
        max_y_ = std::fmax(max_y_, y);
    }
    bool any() const { return any_; }
    BoundingBox box() const {
        if (!any_) return {};
        return {min_x_, min_y_, max_x_ - min_x_, max_y_ - min_y_};
    }

private:
    bool any_ = false;
    double min_x_ = 0, min_y_ = 0, max_x_ = 0, max_y_ = 0;
};

std::size_t number_count(char command) {
    switch (command) {
        case 'M':
        case 'L':
            return 2;
        case 'Q':
            return 4;
        case 'C':
            return 6;
        default:
            return 0;
    }
}

// A plain decimal, from `p` up to the first byte that is no part of one: the plain decimals
// outlines are lowered to ("-12.345678"), read exactly without the general reader. With at most 15
// digits both the digits as an integer and the power of ten are exact doubles, so their one division
// rounds as correctly as any decimal reader. Null when what lies there does not read so (no digit,
// a point with no digit after it, more than 15 digits); the caller checks what the number ends at.
// With `whole_part`, the number's whole part goes there too (its sign kept).
template <bool kWholePart = false>
const char* read_plain_decimal(const char* p, const char* const end, double& value, double* whole_part = nullptr) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    std::uint64_t digits = 0;
    const char* const whole = p;
    for (; p != end && static_cast<unsigned char>(*p - '0') < 10; ++p) digits = digits * 10 + (*p - '0');
    if (p == whole) return nullptr;
    if constexpr (kWholePart) *whole_part = negative ? -static_cast<double>(digits) : static_cast<double>(digits);
    std::ptrdiff_t count = p - whole;
    std::ptrdiff_t fraction = 0;
    if (p != end && *p == '.') {
        const char* const first = ++p;
        for (; p != end && static_cast<unsigned char>(*p - '0') < 10; ++p) digits = digits * 10 + (*p - '0');
        fraction = p - first;
        if (fraction == 0) return nullptr;
        count += fraction;
    }
    if (count > 15) return nullptr;
    const double read = static_cast<double>(digits) / kPowersOfTen[fraction];
    value = negative ? -read : read;
    return p;
}

// `read_plain_decimal` of the whole of `text`; none where it does not read so, for the general
// reader (a sign other than a leading minus, an exponent, more digits, "inf").
std::optional<double> plain_decimal(std::string_view text) {
    double value = 0;
    const char* const end = text.data() + text.size();
    const char* const read = read_plain_decimal(text.data(), end, value);
    if (read == nullptr || read != end) return std::nullopt;
    return value;
}

}  // namespace

std::uint32_t decode_color(double word) { return qel::saturating_cast<std::uint32_t>(word); }

std::optional<double> parse_number(std::string_view text) {
    if (std::optional<double> plain = plain_decimal(text)) return plain;
    // from_chars takes no leading plus sign, which general floating-point text may carry.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size() || text.empty()) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Well-formed but beyond the double range: the infinity or zero it rounds to, as strtod
        // gives it (the ASCII form, independent of the process locale).
        return g_ascii_strtod(std::string(text).c_str(), nullptr);
    }
    if (error != std::errc()) return std::nullopt;
    return value;
}

std::vector<ColorStop> parse_stop_list(std::string_view text) {
    std::vector<ColorStop> stops;
    for_each_space_token(text, [&](std::string_view token) {
        std::size_t comma = token.find(',');
        if (comma == std::string_view::npos) return;
        std::optional<double> offset = parse_number(token.substr(0, comma));
        std::string_view hex = token.substr(comma + 1);
        // One leading plus sign is allowed, as hexadecimal readers commonly take it; no other sign.
        if (hex.size() > 1 && hex.front() == '+') hex.remove_prefix(1);
        std::uint32_t color = 0;
        auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), color, 16);
        if (!offset || hex.empty() || error != std::errc() || end != hex.data() + hex.size()) return;
        stops.push_back({*offset, color});
    });
    return stops;
}

PendingGradient detail::read_gradient(const DrawRecord& record, std::string_view text) {
    PendingGradient gradient;
    // A kind the list names but this replay does not know paints as linear.
    switch (qel::saturating_cast<std::uint8_t>(record.gradient_kind())) {
        case kind_code(GradientKind::Radial):
            gradient.kind = GradientKind::Radial;
            break;
        case kind_code(GradientKind::Conic):
            gradient.kind = GradientKind::Conic;
            break;
        default:
            gradient.kind = GradientKind::Linear;
            break;
    }
    gradient.stops = parse_stop_list(text);
    std::vector<ColorStop>& stops = gradient.stops;
    if (stops.size() > kMostStops) {
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true)) {
            QEL_LOG_WARN("qel_raster", "a gradient of {} stops paints nothing: at most {} are painted", stops.size(),
                         kMostStops);
        }
        stops.clear();
    }
    for (std::size_t i = 0; i < stops.size(); ++i) {
        double& offset = stops[i].offset;
        if (std::isnan(offset)) offset = i == 0 ? 0.0 : stops[i - 1].offset;
        offset = std::clamp(offset, 0.0, 1.0);
    }
    // Far enough that a shape within its box sees the same colours as it would of one farther off,
    // near enough that a box's corner plus the fraction of its size is a number to work with.
    constexpr double kFarthest = 0x1p32;
    auto position = [&](double value) {
        if (std::isnan(value)) {
            stops.clear();
            return 0.0;
        }
        return std::clamp(value, -kFarthest, kFarthest);
    };
    // The words each kind reads: linear all four, radial the centre and radius, conic the centre
    // and start angle. Those it does not read stay as given.
    gradient.g1 = position(record.a1);
    gradient.g2 = position(record.a2);
    if (gradient.kind == GradientKind::Conic) {
        if (!std::isfinite(record.a3)) stops.clear();
        // The same angle, nearer 0: a start of 1e20 degrees keeps no fraction of a degree.
        gradient.g3 = std::isfinite(record.a3) ? std::fmod(record.a3, 360.0) : 0.0;
    } else {
        gradient.g3 = position(record.a3);
    }
    gradient.g4 = gradient.kind == GradientKind::Linear ? position(record.a4) : record.a4;
    return gradient;
}

std::vector<double> parse_dash_list(std::string_view text) {
    std::vector<double> dashes;
    for_each_space_token(text, [&](std::string_view token) {
        if (std::optional<double> value = parse_number(token)) dashes.push_back(*value);
    });
    return dashes;
}

// Path text's commands as the thread's room of this file keeps them (see `ReadPointLists` below).
namespace replay_format_types {

// A command of path text with its numbers.
struct PathCommand {
    char command;
    std::array<double, 6> v;
};

// The commands of the path texts read lately, each found by its text: a pool table's cushions clip
// every frame by the same path, read for cairo's path and again for the edges the clip is charged
// by, its hundreds of numbers each time. A path's commands are a function of its text alone. Enough
// slots for the clips a frame sets (each of a table's sixteen balls clips its number to its spot,
// which eight slots put out again before the next frame met them), a new text putting out the one
// kept longest, within a budget of bytes that holds as much as eight of the longest did; a long
// text, or one past the budget, is read each time.
class KeptPaths {
public:
    static constexpr std::size_t kMostText = 16384;

    const std::vector<PathCommand>* find(std::string_view text) const {
        for (const Slot& slot : slots_) {
            if (slot.text.size() == text.size() && !slot.text.empty() &&
                std::memcmp(slot.text.data(), text.data(), text.size()) == 0) {
                return &slot.commands;
            }
        }
        return nullptr;
    }
    // Whether `keep` takes `text`.
    bool takes(std::string_view text) const {
        return !text.empty() && text.size() <= kMostText &&
               held_ - slots_[next_].text.size() + text.size() <= kMostBytes;
    }
    const std::vector<PathCommand>& keep(std::string_view text, std::vector<PathCommand>&& commands) {
        Slot& slot = slots_[next_];
        next_ = (next_ + 1) % kSlots;
        held_ = held_ - slot.text.size() + text.size();
        slot.text.assign(text);
        slot.commands = std::move(commands);
        return slot.commands;
    }
    void forget() {
        for (Slot& slot : slots_) slot.text.clear(), slot.commands.clear(), slot.commands.shrink_to_fit();
        held_ = 0;
    }

private:
    static constexpr std::size_t kSlots = 32, kMostBytes = 8 * kMostText;
    struct Slot {
        std::string text;  // empty: none
        std::vector<PathCommand> commands;
    };
    std::array<Slot, kSlots> slots_;
    std::size_t next_ = 0;
    std::size_t held_ = 0;  // the texts' bytes
};

}  // namespace replay_format_types

using replay_format_types::KeptPaths;
using replay_format_types::PathCommand;

namespace {

// The thread's paths read lately, and the commands of one read without being kept.
KeptPaths& kept_paths();
std::vector<PathCommand>& unkept_path();

// Whether `token` names a path command.
bool is_path_command(std::string_view token) {
    return token.size() == 1 && std::string_view("MLQCZ").find(token[0]) != std::string_view::npos;
}

// The commands of an ASCII path text (the lowering's) into `commands`, in one pass over its bytes,
// each token read as `read_any_path` reads it; false at the first byte past ASCII, whose text
// may split at Unicode's white space too. A list of every token, and the general reader called on
// each plain decimal, had cost a clip's path more than its numbers.
bool read_ascii_path(std::string_view text, std::vector<PathCommand>& commands) {
    const char* p = text.data();
    const char* const end = p + text.size();
    bool ascii = true;
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    // The next token; false past the last or at a byte past ASCII.
    auto next = [&](std::string_view& token) {
        while (p != end && space(*p)) ++p;
        const char* const from = p;
        for (; p != end && !space(*p); ++p) {
            if (static_cast<unsigned char>(*p) >= 0x80) {
                ascii = false;
                return false;
            }
        }
        token = std::string_view(from, static_cast<std::size_t>(p - from));
        return p != from;
    };
    std::string_view token;
    while (next(token)) {
        if (!is_path_command(token)) continue;
        const char command = token[0];
        std::array<double, 6> v{};
        const std::size_t wanted = number_count(command);
        std::size_t got = 0;
        while (got < wanted) {
            // A plain decimal is read as its bytes are met; any other token is told apart first.
            while (p != end && space(*p)) ++p;
            double number = 0;
            if (const char* after = read_plain_decimal(p, end, number);
                after != nullptr && (after == end || space(*after))) {
                p = after;
                v[got++] = number;
                continue;
            }
            if (!next(token)) break;
            const std::optional<double> value = parse_number(token);
            if (!value) break;
            v[got++] = *value;
        }
        if (got < wanted) continue;
        commands.push_back({command, v});
    }
    return ascii;
}

// The commands of path text that read, each with its numbers, as kept on this thread until the next
// call (see `KeptPaths`).
// The commands of any path text into `commands`: its tokens split at any Unicode white space, each
// command followed by its numbers.
void read_any_path(std::string_view text, std::vector<PathCommand>& commands) {
    std::vector<std::string_view> tokens = white_space_tokens(text);
    std::size_t i = 0;
    while (i < tokens.size()) {
        std::string_view token = tokens[i++];
        if (!is_path_command(token)) continue;
        const char command = token[0];
        // Reading stops at the first token that is not a number; that token is spent with the command.
        std::array<double, 6> v{};
        const std::size_t wanted = number_count(command);
        std::size_t got = 0;
        while (got < wanted && i < tokens.size()) {
            std::optional<double> value = parse_number(tokens[i++]);
            if (!value) break;
            v[got++] = *value;
        }
        if (got < wanted) continue;
        commands.push_back({command, v});
    }
}

// The commands of path text that read, each with its numbers, as kept on this thread until the next
// call (see `KeptPaths`).
const std::vector<PathCommand>& read_path_commands(std::string_view text) {
    KeptPaths& kept = kept_paths();
    if (!text.empty() && text.size() <= KeptPaths::kMostText) {
        if (const std::vector<PathCommand>* found = kept.find(text)) return *found;
    }
    std::vector<PathCommand> commands;
    if (!read_ascii_path(text, commands)) {
        commands.clear();
        read_any_path(text, commands);
    }
    if (kept.takes(text)) return kept.keep(text, std::move(commands));
    std::vector<PathCommand>& unkept = unkept_path();
    unkept = std::move(commands);
    return unkept;
}

// Whether every point `commands` name lies within cairo's reach under the context's matrix
// (`detail::within_reach`), asked once for all of them: asked command by command, the matrix and
// the target's scale were read anew for each, most of what checking a cushion's path cost.
bool commands_within_reach(cairo_t* cr, const std::vector<PathCommand>& commands) {
    thread_local std::vector<double> coordinates;
    coordinates.clear();
    for (const PathCommand& c : commands) {
        coordinates.insert(coordinates.end(), c.v.begin(),
                           c.v.begin() + static_cast<std::ptrdiff_t>(number_count(c.command)));
    }
    return detail::within_reach(cr, coordinates);
}

}  // namespace

BoundingBox add_path_text(cairo_t* cr, std::string_view text) {
    const std::vector<PathCommand>& commands = read_path_commands(text);
    // Every command but a close ends at a corner of the outline.
    const auto corners = static_cast<std::size_t>(
        std::count_if(commands.begin(), commands.end(), [](const PathCommand& c) { return c.command != 'Z'; }));
    if (detail::too_many_corners(corners)) return {};
    // Its curves bend within the points it names (a quadratic's control points lie between its
    // own and the current point): a path all of whose points lie within cairo's reach stays there.
    // One that reaches beyond cannot be cut as its curves are drawn, and adds nothing (its box is
    // still the box of its end points).
    BoxBuilder box;
    if (!commands_within_reach(cr, commands)) {
        for (const auto& [command, v] : commands) {
            if (const std::size_t wanted = number_count(command); wanted >= 2) box.add(v[wanted - 2], v[wanted - 1]);
        }
        return box.box();
    }
    double current_x = 0, current_y = 0;
    // Where the open sub-path began: a close returns the current point there, as cairo does.
    double start_x = 0, start_y = 0;
    bool drawn = false;
    for (const auto& [command, v] : commands) {
        if (command == 'Z') {
            cairo_close_path(cr);
            if (drawn) {
                current_x = start_x;
                current_y = start_y;
            }
            continue;
        }
        const std::size_t wanted = number_count(command);
        if (wanted < 2) continue;
        double end_x = v[wanted - 2], end_y = v[wanted - 1];
        // A first command other than a move starts its sub-path where cairo puts it: a line at its
        // end point, a curve at its first control point.
        double first_x = end_x, first_y = end_y;
        switch (command) {
            case 'M':
                cairo_move_to(cr, end_x, end_y);
                break;
            case 'L':
                cairo_line_to(cr, end_x, end_y);
                break;
            case 'Q': {
                // The quadratic as the cubic with the same curve.
                double qx = v[0], qy = v[1];
                first_x = current_x + 2.0 / 3.0 * (qx - current_x);
                first_y = current_y + 2.0 / 3.0 * (qy - current_y);
                cairo_curve_to(cr, first_x, first_y, end_x + 2.0 / 3.0 * (qx - end_x), end_y + 2.0 / 3.0 * (qy - end_y),
                               end_x, end_y);
                break;
            }
            default:
                first_x = v[0];
                first_y = v[1];
                cairo_curve_to(cr, v[0], v[1], v[2], v[3], end_x, end_y);
                break;
        }
        if (command == 'M' || !drawn) {
            start_x = first_x;
            start_y = first_y;
        }
        drawn = true;
        current_x = end_x;
        current_y = end_y;
        box.add(end_x, end_y);
    }
    return box.box();
}

bool detail::read_path_corners(cairo_t* cr, std::string_view text, std::vector<ListPoint>& points,
                               std::vector<std::size_t>& ends) {
    points.clear(), ends.clear();
    const std::vector<PathCommand>& commands = read_path_commands(text);
    const auto corners = static_cast<std::size_t>(
        std::count_if(commands.begin(), commands.end(), [](const PathCommand& c) { return c.command != 'Z'; }));
    if (corners > kMostCorners) return false;
    if (!commands_within_reach(cr, commands)) return false;
    auto end_outline = [&] {
        if (!points.empty() && (ends.empty() || ends.back() != points.size())) ends.push_back(points.size());
    };
    for (const auto& [command, v] : commands) {
        if (command == 'Z') {
            end_outline();
            continue;
        }
        if (command == 'M') end_outline();
        // A curve's control points as corners: the curve lies within them.
        for (std::size_t i = 0; i + 1 < number_count(command); i += 2) points.push_back({v[i], v[i + 1]});
    }
    end_outline();
    return true;
}

namespace {

// Calls `visit(x, y)` for each "x,y" pair of a point list in turn, skipping any pair that does not read.
// Pairs are runs between single spaces, split at their first comma, each side a number as
// `parse_number` reads it. The pairs the lowering writes (two plain decimals) are read in one pass
// over their bytes; any other run is split and read as a token of its own. With `kWholePart`, a
// pair of plain decimals goes to `visit_plain(x, y, whole_x, whole_y)` instead, with their whole parts.
template <bool kWholePart = false, typename Visit, typename VisitPlain = std::nullptr_t>
void for_each_point(std::string_view text, Visit&& visit, VisitPlain&& visit_plain = nullptr) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        double x = 0, y = 0, whole_x = 0, whole_y = 0;
        if (const char* comma = read_plain_decimal<kWholePart>(p, end, x, &whole_x);
            comma != nullptr && comma != end && *comma == ',') {
            if (const char* after = read_plain_decimal<kWholePart>(comma + 1, end, y, &whole_y);
                after != nullptr && (after == end || *after == ' ')) {
                if constexpr (kWholePart) {
                    visit_plain(x, y, whole_x, whole_y);
                } else {
                    visit(x, y);
                }
                p = after;
                continue;
            }
        }
        const char* space = static_cast<const char*>(std::memchr(p, ' ', static_cast<std::size_t>(end - p)));
        const char* const token_end = space != nullptr ? space : end;
        const std::string_view token(p, static_cast<std::size_t>(token_end - p));
        p = token_end;
        std::size_t split = token.find(',');
        if (split == std::string_view::npos) continue;
        std::optional<double> px = parse_number(token.substr(0, split));
        std::optional<double> py = parse_number(token.substr(split + 1));
        if (px && py) visit(*px, *py);
    }
}

}  // namespace

// The types the thread's room of this file holds: outside the anonymous namespace, as the room is
// declared in drawing_context.hpp, and private to this file all the same.
namespace replay_format_types {

// The points of long lists as they were last read, each found by its text: a board's pebbles of one
// colour are the same rim at every cell, filled, shaded and stroked, and reading its hundreds of
// numbers again each time was more than laying it. A list's points are a function of its text
// alone. One list a slot, a later one putting an earlier out, within a budget of bytes; short lists
// (a facet's three points) cost less to read than to look up.
class ReadPointLists {
public:
    static constexpr std::size_t kLeastText = 256;

    const std::vector<detail::ListPoint>* find(std::size_t hash, std::string_view text) const {
        if (slots_.empty()) return nullptr;
        const Slot& slot = slots_[hash % kSlots];
        if (slot.hash != hash || slot.text != text || slot.text.empty()) return nullptr;
        return &slot.points;
    }

    void keep(std::size_t hash, std::string_view text, const std::vector<detail::ListPoint>& points) {
        if (slots_.empty()) slots_.resize(kSlots);
        Slot& slot = slots_[hash % kSlots];
        const std::size_t before = slot.text.size() + slot.points.size() * sizeof(detail::ListPoint);
        const std::size_t after = text.size() + points.size() * sizeof(detail::ListPoint);
        if (held_ - before + after > kMostBytes) return;
        held_ = held_ - before + after;
        slot.hash = hash;
        slot.text.assign(text);
        slot.points = points;
    }

    void forget() {
        for (Slot& slot : slots_) slot.hash = 0, slot.text.clear(), slot.points.clear();
        held_ = 0;
    }

private:
    static constexpr std::size_t kSlots = 512;
    static constexpr std::size_t kMostBytes = std::size_t{2} << 20;
    struct Slot {
        std::size_t hash = 0;
        std::string text;  // empty: none, as a list this short is not kept
        std::vector<detail::ListPoint> points;
    };
    std::vector<Slot> slots_;
    std::size_t held_ = 0;
};

}  // namespace replay_format_types

using replay_format_types::ReadPointLists;

// What the reading of point lists keeps on a thread.
struct detail::PointListRoom {
    // The long lists read last, each with its points, for the next time one is laid.
    ReadPointLists read;
    // The points of a long list `add_point_list` adds to the path: their room stays allocated.
    std::vector<detail::ListPoint> added;
    // The list `point_list_reach` read last and its points, for the writer that lays it next.
    std::string reached_text;
    std::vector<detail::ListPoint> reached;
    // The paths read lately, and the last one read that was not kept.
    KeptPaths paths;
    std::vector<PathCommand> unkept_path;
};
void detail::RoomDeleter::operator()(PointListRoom* room) const { delete room; }

namespace {

KeptPaths& kept_paths() { return detail::room(detail::drawing_context().point_lists).paths; }
std::vector<PathCommand>& unkept_path() { return detail::room(detail::drawing_context().point_lists).unkept_path; }

ReadPointLists& read_point_lists() { return detail::room(detail::drawing_context().point_lists).read; }

}  // namespace

void detail::read_point_list(std::string_view text, std::vector<ListPoint>& points) {
    points.clear();
    PointListRoom& room = detail::room(drawing_context().point_lists);
    // A list is charged before it is laid: the points its charge read are these.
    auto read = [&] {
        if (std::string_view(room.reached_text) == text) {
            points.assign(room.reached.begin(), room.reached.end());
        } else {
            for_each_point(text, [&](double x, double y) { points.push_back({x, y}); });
        }
    };
    if (text.size() < ReadPointLists::kLeastText) {
        read();
        return;
    }
    ReadPointLists& lists = room.read;
    const std::size_t hash = detail::text_hash(text);
    if (const std::vector<ListPoint>* kept = lists.find(hash, text)) {
        points.assign(kept->begin(), kept->end());
        return;
    }
    read();
    if (too_many_corners(points.size())) points.clear();
    lists.keep(hash, text, points);
}

std::span<const detail::ListPoint> detail::reached_points(std::string_view text) {
    const PointListRoom& room = detail::room(drawing_context().point_lists);
    if (std::string_view(room.reached_text) != text) return {};
    return room.reached;
}

bool detail::too_many_points(std::string_view text) {
    // Each point takes three bytes and a space at least ("0,0 "): a shorter text holds too few.
    if (text.size() + 1 <= 4 * kMostCorners) return false;
    std::vector<ListPoint>& points = room(drawing_context().point_lists).added;
    read_point_list(text, points);
    return points.empty();
}

void detail::forget_read_point_lists() {
    read_point_lists().forget();
    kept_paths().forget();
}

namespace {

// `detail::point_list_reach` of a list with any pair but two plain decimals, into `points`.
std::optional<BoundingBox> any_point_list_reach(std::string_view text, std::vector<detail::ListPoint>& points) {
    points.clear();
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    auto add = [&](double x, double y) {
        x0 = x < x0 ? x : x0, x1 = x > x1 ? x : x1;
        y0 = y < y0 ? y : y0, y1 = y > y1 ? y : y1;
    };
    for_each_point<true>(
        text,
        [&](double x, double y) {
            points.push_back({x, y});
            // A number that is not one reaches anywhere.
            add(std::isnan(x) ? -HUGE_VAL : x, std::isnan(y) ? -HUGE_VAL : y);
            add(std::isnan(x) ? HUGE_VAL : x, std::isnan(y) ? HUGE_VAL : y);
        },
        [&](double x, double y, double whole_x, double whole_y) {
            points.push_back({x, y});
            add(whole_x - 1, whole_y - 1), add(whole_x + 1, whole_y + 1);
        });
    if (points.empty()) return std::nullopt;
    return detail::spanning_box(x0, y0, x1, y1);
}

}  // namespace

BoundingBox detail::spanning_box(double x0, double y0, double x1, double y1) {
    double width = x1 - x0, height = y1 - y0;
    while (x0 + width < x1) width = std::nextafter(width, HUGE_VAL);
    while (y0 + height < y1) height = std::nextafter(height, HUGE_VAL);
    return BoundingBox{x0, y0, width, height};
}

std::optional<BoundingBox> detail::point_list_reach(std::string_view text) {
    PointListRoom& room = detail::room(drawing_context().point_lists);
    room.reached_text.assign(text);
    std::vector<ListPoint>& points = room.reached;
    points.clear();
    // The lowering writes plain decimals alone: the box of their whole parts, a unit wider each
    // way, is the box of each one's unit either way, as the whole parts are integers far within a
    // double's exact range. Any other pair, and the list is read again as any list is.
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        double x = 0, y = 0, whole_x = 0, whole_y = 0;
        const char* comma = read_plain_decimal<true>(p, end, x, &whole_x);
        if (comma == nullptr || comma == end || *comma != ',') return any_point_list_reach(text, points);
        const char* after = read_plain_decimal<true>(comma + 1, end, y, &whole_y);
        if (after == nullptr || (after != end && *after != ' ')) return any_point_list_reach(text, points);
        points.push_back({x, y});
        x0 = whole_x < x0 ? whole_x : x0, x1 = whole_x > x1 ? whole_x : x1;
        y0 = whole_y < y0 ? whole_y : y0, y1 = whole_y > y1 ? whole_y : y1;
        p = after;
    }
    if (points.empty()) return std::nullopt;
    x0 -= 1, y0 -= 1, x1 += 1, y1 += 1;
    return BoundingBox{x0, y0, x1 - x0, y1 - y0};
}

detail::TouchedRows::TouchedRows(int left, int top, int right, int bottom)
    : left_(left),
      top_(top),
      right_(std::max(right, left)),
      bottom_(std::max(bottom, top)),
      rows_(static_cast<std::size_t>(bottom_ - top_), {right_, left_}) {}

void detail::TouchedRows::edge(const ListPoint& a, const ListPoint& b) {
    constexpr double kSoft = 2;
    const double y0 = std::fmin(a.y, b.y), y1 = std::fmax(a.y, b.y);
    if (std::isnan(a.x) || std::isnan(a.y) || std::isnan(b.x) || std::isnan(b.y)) {
        // What is not a number may reach any pixel.
        for (auto& row : rows_) row = {left_, right_};
        return;
    }
    const double first = std::fmax(std::floor(y0 - kSoft), top_), last = std::fmin(std::ceil(y1 + kSoft), bottom_);
    for (double y = first; y < last; ++y) {
        // The part of the edge within two pixels of the row, and where it lies across.
        const double from = std::fmax(y - kSoft, y0), to = std::fmin(y + 1 + kSoft, y1);
        double x0 = std::fmin(a.x, b.x), x1 = std::fmax(a.x, b.x);
        if (y1 > y0 && from <= to) {
            const double at_from = a.x + (from - a.y) / (b.y - a.y) * (b.x - a.x);
            const double at_to = a.x + (to - a.y) / (b.y - a.y) * (b.x - a.x);
            x0 = std::fmin(at_from, at_to), x1 = std::fmax(at_from, at_to);
        }
        // Compared: what is not a number reaches across the row.
        // Each end is held within the box before it is made a column: an edge far off one side
        // touches none of the row's pixels, and a column past the int range would be any at all.
        const double lo = x0 - kSoft > left_ ? std::fmin(std::floor(x0 - kSoft), right_) : left_;
        const double hi = x1 + kSoft < right_ ? std::fmax(std::ceil(x1 + kSoft), left_) : right_;
        auto& row = rows_[static_cast<std::size_t>(y - top_)];
        row.first = std::min(row.first, static_cast<int>(lo));
        row.second = std::max(row.second, static_cast<int>(hi));
    }
}

double detail::TouchedRows::rows_touched() const {
    double rows = 0;
    for (const auto& [first, last] : rows_) rows += last > first ? 1 : 0;
    return rows;
}

double detail::TouchedRows::pixels() const {
    double pixels = 0;
    for (const auto& [first, last] : rows_) pixels += last > first ? static_cast<double>(last) - first : 0;
    return pixels;
}

std::optional<BoundingBox> detail::point_list_box(std::string_view text) {
    BoxBuilder box;
    for_each_point(text, [&](double x, double y) { box.add(x, y); });
    if (!box.any()) return std::nullopt;
    return box.box();
}

std::optional<BoundingBox> add_point_list(cairo_t* cr, std::string_view text) {
    // A long list (a pebble's rim, shaded by cairo) is read once for all the times it is laid.
    std::vector<detail::ListPoint>& points = detail::room(detail::drawing_context().point_lists).added;
    detail::read_point_list(text, points);
    if (points.empty()) return std::nullopt;
    BoxBuilder box;
    for (const detail::ListPoint& point : points) box.add(point.x, point.y);
    detail::add_closed_outline(cr, points);
    return box.box();
}

}  // namespace qel_raster
