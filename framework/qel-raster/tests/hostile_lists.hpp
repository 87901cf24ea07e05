#pragma once
// Lists no lowering writes but a replay must take all the same: every record kind with numbers
// anywhere in a double's range (huge, not a number, infinite, denormal, on and past the bounds the
// replay keeps), outlines of about as many corners as it draws and more, layers within layers by
// the thousand, gradients, texts and images of any numbers, strings missing, extra or garbled, and
// saves, restores and layer ends that do not pair. Seeded, so that a list that fails is made again
// from its seed and kind.

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>

#include "canvas_fixture.hpp"

namespace qel_raster::testing {

enum class HostileKind {
    kShapes,      // boxes, rounded boxes, ellipses, arcs and lines, filled and stroked, odd stroke styles
    kPoints,      // point lists filled, stroked and clipped to, about 2,048 corners and past
    kPaths,       // paths of lines and curves about 2,048 corners and past
    kNests,       // layers within layers up to thousands deep, their ends missing or extra
    kConic,       // conic gradients of any centre, angle and stops, over any outline
    kRamps,       // linear and radial gradients of any geometry and stops
    kTexts,       // texts of any size, turn, alignment, font and string
    kImages,      // images missing from the table or not, any part of them, any opacity
    kClips,       // every clip kind with any numbers, nested and restored out of turn
    kShadows,     // shadows of any offset, blur and colour under shapes and texts
    kBlends,      // blend modes known and not, groups left open
    kState,       // saves, restores, transformations singular and huge, offsets of any count
    kStrings,     // string records with their strings missing, extra or not what they say
    kEverything,  // all of the above in one list
    // Saves nested up to 10,000 deep, a small turned clip at a third of them and a turn at one in
    // seven, a shape drawn under them now and then: one run a list.
    kDeepClips,
};
struct HostileKindName {
    HostileKind kind;
    const char* name;
};
inline constexpr HostileKindName kHostileKinds[] = {
    {HostileKind::kShapes, "shapes"},       {HostileKind::kPoints, "points"},
    {HostileKind::kPaths, "paths"},         {HostileKind::kNests, "nests"},
    {HostileKind::kConic, "conic"},         {HostileKind::kRamps, "ramps"},
    {HostileKind::kTexts, "texts"},         {HostileKind::kImages, "images"},
    {HostileKind::kClips, "clips"},         {HostileKind::kShadows, "shadows"},
    {HostileKind::kBlends, "blends"},       {HostileKind::kState, "state"},
    {HostileKind::kStrings, "strings"},     {HostileKind::kEverything, "everything"},
    {HostileKind::kDeepClips, "deepclips"},
};

// A kind as a test's name shows it.
inline void PrintTo(const HostileKindName& kind, std::ostream* out) { *out << kind.name; }

// The images a hostile list may find in the table; every other id is missing.
inline constexpr std::uint64_t kHostileImages = 3;

class HostileLists {
public:
    HostileLists(std::uint64_t seed, double width, double height) : dice_(seed), width_(width), height_(height) {}

    DrawList make(HostileKind kind) {
        list_ = ListBuilder();
        const int records =
            kind == HostileKind::kDeepClips ? 1 : 1 + dice_.below(kind == HostileKind::kEverything ? 60 : 24);
        for (int i = 0; i < records; ++i) one(kind == HostileKind::kEverything ? any_kind() : kind);
        // Strings left over after the last record, now and then.
        if (dice_.chance(0.1)) list_.text(garbage());
        // A record cut short at the list's end.
        DrawList list = list_.build();
        if (dice_.chance(0.05)) list.ops.resize(list.ops.size() - 1 - static_cast<std::size_t>(dice_.below(8)));
        return list;
    }

private:
    HostileKind any_kind() { return static_cast<HostileKind>(dice_.below(static_cast<int>(HostileKind::kEverything))); }

    // A number from anywhere: mostly on the canvas, else one of the numbers a replay must keep from
    // cairo or bound, with either sign.
    double wild() {
        static constexpr double kOdd[] = {
            0.0,
            -0.0,
            5e-324,
            1e-310,
            DBL_MIN,
            1e-300,
            1e-30,
            1e-9,
            0.5,
            1,
            2,
            255.5,
            2048,
            2049,
            32767,
            32768,
            65536,
            8388607.5,
            8388608,
            16777216,
            2147483647,
            2147483648.0,
            4294967295.0,
            4294967296.0,
            1e9,
            1e10,
            1e15,
            9e15,
            1e16,
            1e30,
            1e100,
            1e155,
            2e155,
            1e200,
            1e300,
            DBL_MAX,
            std::numeric_limits<double>::infinity(),
            std::numeric_limits<double>::quiet_NaN(),
        };
        const int pick = dice_.below(10);
        if (pick < 4) return dice_.real(-0.2 * span(), 1.2 * span());
        const double odd = kOdd[dice_.below(static_cast<int>(std::size(kOdd)))];
        return dice_.chance(0.3) ? -odd : odd;
    }
    // A number on the canvas, or now and then a wild one.
    double mostly(double low, double high, double wildness = 0.15) {
        return dice_.chance(wildness) ? wild() : dice_.real(low, high);
    }
    double span() const { return std::fmax(width_, height_); }
    double x() { return mostly(-0.2 * width_, 1.2 * width_); }
    double y() { return mostly(-0.2 * height_, 1.2 * height_); }
    double size() { return mostly(0, dice_.chance(0.2) ? span() : span() / 4); }
    double colour() {
        if (dice_.chance(0.05)) return wild();
        const std::uint32_t alpha = dice_.chance(0.5) ? 255u : static_cast<std::uint32_t>(dice_.below(256));
        return static_cast<double>(alpha << 24 | (static_cast<std::uint32_t>(dice_.next()) & 0xFFFFFFu));
    }
    double count(int near) {
        if (dice_.chance(0.1)) return wild();
        return static_cast<double>(near + dice_.below(9) - 4);
    }

    static std::string text_of(double value) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", value);
        return text;
    }
    // A coordinate as a point list or path writes it: as the lowering does, or any number at all.
    std::string coordinate(double near, double reach) {
        if (dice_.chance(0.04)) return text_of(wild());
        char text[40];
        std::snprintf(text, sizeof text, "%.3f", near + dice_.real(-reach, reach));
        return text;
    }
    // Text a string record may hold that no lowering writes.
    std::string garbage() {
        switch (dice_.below(8)) {
            case 0:
                return "";
            case 1:
                return "M";
            case 2:
                return "1,2,3 ,, 4,5 nan,inf -inf,1e400 0x10,0x20";
            case 3:
                return "\xff\xfe\xc3\x28\xe2\x82 Z L 1e308 1e308 C";
            case 4:
                return std::string(1 + static_cast<std::size_t>(dice_.below(4000)), ' ');
            case 5: {
                std::string bytes;
                const int n = dice_.below(200);
                for (int i = 0; i < n; ++i) bytes.push_back(static_cast<char>(dice_.below(256)));
                return bytes;
            }
            case 6:
                return "0,ffffffff 1,zz 0.5, ,ff0000ff nan,ff00ff00 inf,ff000000 -1e300,80808080";
            default:
                return std::string(static_cast<std::size_t>(dice_.below(50)), 'Z');
        }
    }

    // A point list of about `corners` corners round the canvas's middle, or anywhere, or nearly
    // all at one place.
    std::string points(int corners) {
        std::string text;
        const double cx = x(), cy = y();
        const double reach = dice_.chance(0.2) ? 1e-3 : std::fabs(size()) + 1;
        const bool bounded = std::isfinite(reach) && reach < 1e12;
        for (int i = 0; i < corners; ++i) {
            if (!text.empty()) text += ' ';
            if (bounded) {
                text += coordinate(cx, reach) + "," + coordinate(cy, reach);
            } else {
                text += text_of(wild()) + "," + text_of(wild());
            }
        }
        return text;
    }
    // A path of about `corners` corners: lines, quadratic and cubic curves (a curve's control
    // points are corners too), moves and closes.
    std::string path(int corners) {
        const double cx = x(), cy = y();
        const double reach = std::fabs(size()) + 1;
        const bool bounded = std::isfinite(reach) && reach < 1e12;
        auto at = [&] {
            return bounded ? coordinate(cx, reach) + " " + coordinate(cy, reach)
                           : text_of(wild()) + " " + text_of(wild());
        };
        const int curves = dice_.below(4);  // 0 lines, 1 quadratics, 2 cubics, 3 a mix
        std::string text = "M " + at();
        int made = 1;
        while (made < corners) {
            const int form = curves == 3 ? dice_.below(5) : curves;
            if (form == 0 || form == 3) {
                text += " L " + at();
                made += 1;
            } else if (form == 1) {
                text += " Q " + at() + " " + at();
                made += 2;
            } else if (form == 2) {
                text += " C " + at() + " " + at() + " " + at();
                made += 3;
            } else {
                text += dice_.chance(0.5) ? " Z M " + at() : " Z";
                made += 1;
            }
        }
        return text;
    }
    // A corner count near the 2,048 the replay draws, a few, or many more.
    int corners() {
        switch (dice_.below(6)) {
            case 0:
                return 3 + dice_.below(20);
            case 1:
                return 2030 + dice_.below(40);
            case 2:
                return 680 + dice_.below(40);  // a path of that many cubics has 2,048 corners
            case 3:
                return 1015 + dice_.below(40);  // of that many quadratics
            case 4:
                return 2049 + dice_.below(3000);
            default:
                return dice_.chance(0.05) ? 30000 : 50 + dice_.below(400);
        }
    }

    std::string stops() {
        if (dice_.chance(0.1)) return garbage();
        std::string text;
        const int n = dice_.chance(0.1) ? dice_.below(3000) : dice_.below(8);
        for (int i = 0; i < n; ++i) {
            char stop[64];
            const double offset = dice_.chance(0.15) ? wild() : dice_.real(-0.2, 1.2);
            std::snprintf(stop, sizeof stop, "%s%.17g,%08x", text.empty() ? "" : " ", offset,
                          static_cast<std::uint32_t>(dice_.next()));
            text += stop;
        }
        return text;
    }
    void gradient(int kind) {
        list_
            .op(14, {mostly(-0.5, 1.5), mostly(-0.5, 1.5), mostly(-0.5, 1.5), mostly(-0.5, 1.5), count(dice_.below(8)),
                     static_cast<double>(kind)})
            .text(stops());
    }
    void stroke_style() {
        std::string dashes;
        const int n = dice_.chance(0.1) ? dice_.below(5000) : dice_.below(6);
        for (int i = 0; i < n; ++i) dashes += (i ? " " : "") + text_of(dice_.chance(0.2) ? wild() : dice_.real(0, 8));
        list_.op(18, {mostly(0, 3, 0.3), mostly(0, 3, 0.3), mostly(0, 20), mostly(0, 10), count(n)}).text(dashes);
    }
    double line_width() { return dice_.chance(0.3) ? 0 : mostly(0, 12, 0.25); }

    // One drawing record of any shape, through a gradient now and then.
    void shape() {
        const int form = dice_.below(13);
        if (dice_.chance(0.15)) gradient(dice_.below(4));
        if (dice_.chance(0.15)) stroke_style();
        static constexpr double kCodes[] = {0, 1, 2, 13, 3, 4, 5, 6};
        if (form < 8) {
            list_.op(kCodes[form], {x(), y(), size(), size(), mostly(-720, 720, 0.3), mostly(-720, 720, 0.3),
                                    form % 2 == 1 || form >= 6 ? line_width() : 0, colour()});
        } else if (form < 10) {
            list_.op(form == 8 ? 11 : 12, {mostly(1, 1e15), 0, 0, 0, 0, 0, line_width(), colour()})
                .text(points(dice_.chance(0.2) ? corners() : 3 + dice_.below(12)));
        } else {
            list_.op(form == 10 ? 15 : 16, {mostly(1, 1e15), 0, 0, 0, 0, mostly(0, 1, 0.2), line_width(), colour()})
                .text(path(dice_.chance(0.2) ? corners() : 2 + dice_.below(12)));
        }
    }
    void clip() {
        const double kind = dice_.chance(0.1) ? wild() : static_cast<double>(dice_.below(5));
        list_.op(17, {x(), y(), size(), size(), mostly(0, 40), kind});
        if (kind == 3) list_.text(path(dice_.chance(0.2) ? corners() : 2 + dice_.below(10)));
        if (kind == 4) list_.text(points(dice_.chance(0.2) ? corners() : 3 + dice_.below(10)));
    }
    void transform() {
        const int form = dice_.below(4);
        if (form == 0) {
            list_.op(10, {wild(), wild(), wild(), wild(), wild(), wild()});
        } else if (form == 1) {
            const double angle = mostly(-7, 7, 0.2), scale = mostly(0.01, 4, 0.3);
            list_.op(10, {scale * std::cos(angle), scale * std::sin(angle), -scale * std::sin(angle),
                          scale * std::cos(angle), x(), y()});
        } else if (form == 2) {
            list_.op(10, {1, 0, 0, 1, mostly(-50, 50, 0.3), mostly(-50, 50, 0.3)});
        } else {
            list_.op(10, {mostly(0, 2), 0, 0, mostly(0, 2), 0, 0});
        }
    }
    void text() {
        if (dice_.chance(0.3)) {
            static const char* const kFamilies[] = {
                "", "Sans", "Serif", "Monospace", "No Such Family 123", "Sans Bold Italic 99999"};
            list_.op(19, {mostly(100, 900, 0.3), mostly(0, 1, 0.2)})
                .text(dice_.chance(0.1) ? garbage() : kFamilies[dice_.below(6)]);
        }
        static const char* const kTexts[] = {
            "W",
            "12",
            "Score: 1,024",
            "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7",
            "e\xcc\x81\xcc\x81\xcc\x81",
            "\xf0\x9f\x98\x80\xf0\x9f\x8e\xb2",
            "\xe2\x80\x8f\xe2\x80\xaeLTR?",
            "a\tb\nc\rd",
            "",
            "\xe6\x97\xa5\xe6\x9c\xac",
        };
        std::string string = dice_.chance(0.15) ? garbage() : kTexts[dice_.below(10)];
        if (dice_.chance(0.05)) {
            std::string longer;
            for (int i = 0; i < 200; ++i) longer += string + " ";
            string = longer;
        }
        static constexpr double kSizes[] = {0, 5e-324, 0.01, 1, 12, 100, 131072, 1e6, 1e30, 1e300};
        const double size = dice_.chance(0.5)   ? dice_.real(1, 200)
                            : dice_.chance(0.8) ? kSizes[dice_.below(10)]
                                                : wild();
        list_.op(7, {x(), y(), 0, 0, size, mostly(0, 11, 0.2), 0, colour()}).text(string);
    }
    void image() {
        if (dice_.chance(0.3)) list_.op(23, {mostly(-4, 30), mostly(-4, 30), mostly(0, 40), mostly(0, 40)});
        static constexpr double kIds[] = {0, 1, 2, 3, 4, 99, 1e15, 1.8446744073709552e19, -1, 1.5};
        const double id = dice_.chance(0.1) ? wild() : kIds[dice_.below(10)];
        list_.op(22, {x(), y(), size(), size(), id, mostly(0, 1, 0.3)});
    }
    void shadow() {
        list_.op(24,
                 {mostly(-20, 20), mostly(-20, 20), mostly(0, 30, 0.3), 0, 0, 0, 0, dice_.chance(0.1) ? 0 : colour()});
    }
    void offsets() {
        const int n = dice_.chance(0.1) ? dice_.below(3000) : dice_.below(9);
        list_.op(20, {dice_.chance(0.2) ? wild() : static_cast<double>(n + dice_.below(3) - 1)});
        for (int i = 0; i < n; i += 4) {
            list_.op(21, {mostly(-40, 40), mostly(-40, 40), mostly(-40, 40), mostly(-40, 40), mostly(-40, 40),
                          mostly(-40, 40), mostly(-40, 40), mostly(-40, 40)});
        }
        shape();
    }
    void layer_begin() {
        const bool moving = dice_.chance(0.3);
        list_.op(26, {x(), y(), size(), size(), moving ? mostly(-0.5, 1) : 0, moving ? mostly(-20, 20) : 0,
                      moving ? mostly(-20, 20) : 0, dice_.chance(0.3) ? 1.0 : 0.0});
    }
    // Layers within layers, `depth` deep, each with a record or two, their ends now and then left
    // out or doubled.
    void nest() {
        const int depth = dice_.chance(0.2) ? 1000 + dice_.below(4000) : 1 + dice_.below(60);
        const bool sparse = depth > 200;
        for (int i = 0; i < depth; ++i) {
            layer_begin();
            if (!sparse || dice_.chance(0.01)) shape();
        }
        if (dice_.chance(0.5)) shape();
        const int ends = dice_.chance(0.2) ? dice_.below(depth + 3) : depth;
        for (int i = 0; i < ends; ++i) {
            list_.op(27);
            if (!sparse && dice_.chance(0.2)) shape();
        }
    }

    void one(HostileKind kind) {
        switch (kind) {
            case HostileKind::kShapes:
                if (dice_.chance(0.2)) transform();
                shape();
                break;
            case HostileKind::kPoints: {
                const int form = dice_.below(3);
                const int n = corners();
                if (form == 2) {
                    list_.op(17, {0, 0, 0, 0, 0, 4}).text(points(n));
                    list_.op(0, {x(), y(), size(), size(), 0, 0, 0, colour()});
                } else {
                    if (dice_.chance(0.3)) transform();
                    list_.op(form == 0 ? 11 : 12, {mostly(1, 1e15), 0, 0, 0, 0, 0, line_width(), colour()})
                        .text(points(n));
                }
                break;
            }
            case HostileKind::kPaths: {
                const int form = dice_.below(3);
                const int n = corners();
                if (form == 2) {
                    list_.op(17, {0, 0, 0, 0, mostly(0, 1), 3}).text(path(n));
                    list_.op(0, {x(), y(), size(), size(), 0, 0, 0, colour()});
                } else {
                    if (dice_.chance(0.2)) stroke_style();
                    list_.op(form == 0 ? 15 : 16, {mostly(1, 1e15), 0, 0, 0, 0, mostly(0, 1), line_width(), colour()})
                        .text(path(n));
                }
                break;
            }
            case HostileKind::kNests:
                nest();
                break;
            case HostileKind::kConic: {
                if (dice_.chance(0.3)) transform();
                list_.op(14, {wild_or(0.5), wild_or(0.5), mostly(-720, 720, 0.3), 0, count(4), 2}).text(stops());
                const int form = dice_.below(4);
                if (form == 0) {
                    list_.op(11, {1, 0, 0, 0, 0, 0, 0, colour()}).text(points(3 + dice_.below(8)));
                } else if (form == 1) {
                    list_.op(dice_.chance(0.5) ? 0 : 3, {x(), y(), size(), size(), 0, 0, 0, colour()});
                } else {
                    shape();
                }
                break;
            }
            case HostileKind::kRamps:
                if (dice_.chance(0.3)) transform();
                list_
                    .op(14, {wild_or(0.2), wild_or(0.3), wild_or(0.8), wild_or(0.9), count(4),
                             static_cast<double>(dice_.below(2))})
                    .text(stops());
                shape();
                break;
            case HostileKind::kTexts:
                if (dice_.chance(0.3)) transform();
                text();
                break;
            case HostileKind::kImages:
                if (dice_.chance(0.3)) transform();
                if (dice_.chance(0.2)) clip();
                image();
                break;
            case HostileKind::kClips:
                if (dice_.chance(0.3)) list_.op(8);
                if (dice_.chance(0.2)) transform();
                clip();
                if (dice_.chance(0.5)) shape();
                if (dice_.chance(0.2)) image();
                if (dice_.chance(0.3)) list_.op(9);
                break;
            case HostileKind::kShadows:
                shadow();
                if (dice_.chance(0.2)) transform();
                dice_.chance(0.3) ? text() : dice_.chance(0.2) ? image() : shape();
                break;
            case HostileKind::kBlends:
                if (dice_.chance(0.3)) list_.op(8);
                list_.op(25, {dice_.chance(0.2) ? wild() : static_cast<double>(dice_.below(10))});
                shape();
                if (dice_.chance(0.3)) list_.op(9);
                break;
            case HostileKind::kState: {
                const int form = dice_.below(5);
                if (form == 0) list_.op(8);
                if (form == 1) list_.op(9);
                if (form == 2) transform();
                if (form == 3) offsets();
                if (form == 4) {
                    const int saves = dice_.below(3000);
                    for (int i = 0; i < saves; ++i) list_.op(8);
                    shape();
                }
                if (dice_.chance(0.5)) shape();
                break;
            }
            case HostileKind::kStrings: {
                // A string record without its string, or one given another record's.
                static constexpr double kTakers[] = {7, 11, 12, 14, 15, 16, 18, 19};
                const double code = kTakers[dice_.below(8)];
                list_.op(code, {x(), y(), size(), size(), mostly(0, 30), dice_.chance(0.5) ? 2.0 : 0.0, line_width(),
                                colour()});
                const int form = dice_.below(3);
                if (form == 0) list_.text(garbage());
                if (form == 1) list_.text(garbage()).text(garbage());
                if (dice_.chance(0.3)) shape();
                if (dice_.chance(0.2)) text();
                break;
            }
            case HostileKind::kEverything:
                break;
            case HostileKind::kDeepClips: {
                const int saves = dice_.below(10001);
                for (int i = 0; i < saves; ++i) {
                    list_.op(8);
                    // A turn about a point of the canvas, as a board's tilted piece is drawn, and a
                    // small ellipse or rounded box anywhere on it: each cut by cairo as a polygon of
                    // its own, few of their edges sharing a row. (Wild numbers would collapse the
                    // run at once; the other kinds bring those.)
                    if (dice_.chance(1.0 / 7)) {
                        const double angle = dice_.real(-0.5, 0.5), cx = dice_.real(0, width_),
                                     cy = dice_.real(0, height_);
                        const double c = std::cos(angle), s = std::sin(angle);
                        list_.op(10, {c, s, -s, c, cx - c * cx + s * cy, cy - s * cx - c * cy});
                    }
                    if (dice_.chance(1.0 / 3)) {
                        list_.op(17, {dice_.real(0, width_), dice_.real(0, height_), dice_.real(1, 12),
                                      dice_.real(1, 12), dice_.real(0, 6), static_cast<double>(1 + dice_.below(2))});
                    }
                    if (dice_.chance(0.01)) shape();
                }
                break;
            }
        }
        // Now and then a record of any code and any words.
        if (dice_.chance(0.03)) {
            list_.op(dice_.chance(0.5) ? wild() : static_cast<double>(dice_.below(40)),
                     {wild(), wild(), wild(), wild(), wild(), wild(), wild(), wild()});
        }
    }
    double wild_or(double usual) { return dice_.chance(0.4) ? wild() : usual + dice_.real(-0.5, 0.5); }

    Dice dice_;
    double width_, height_;
    ListBuilder list_;
};

}  // namespace qel_raster::testing
