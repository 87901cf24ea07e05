#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gamekit_testing/layered_frames.hpp"
#include "matchthree/shipped_assets.hpp"
#include "matchthree/theme/jewels.hpp"
#include "matchthree/theme/stones.hpp"
#include "qel_part_sound/wav.hpp"

namespace matchthree::theme {
namespace {

using qel_pieces::canvas::DrawCommand;
using qel_pieces::canvas::Paint;

std::vector<DrawCommand> drawn(const BoardTheme& theme, std::uint8_t special, std::uint8_t color, CandyLook look,
                               double r = 20) {
    Painter list;
    theme.draw_candy(list, special, color, look, 100, 100, r);
    return list.commands;
}

// The fill at `index` among the fills of a candy's commands, whatever marks its layers add between them.
const qel_pieces::canvas::Fill* fill_at(const std::vector<DrawCommand>& commands, std::size_t index) {
    for (const DrawCommand& command : commands) {
        const auto* fill = command.get_if<qel_pieces::canvas::Fill>();
        if (fill && index-- == 0) return fill;
    }
    return nullptr;
}

std::vector<std::pair<std::uint32_t, std::uint8_t>> pulses(const gamekit::SoundEffect& effect) {
    std::vector<std::pair<std::uint32_t, std::uint8_t>> found;
    for (const gamekit::HapticPulse& pulse : effect.haptic_pattern.pulses())
        found.emplace_back(pulse.offset_ms, pulse.kind);
    return found;
}

TEST(MatchThreeThemes, RecordsSoundsAndColours) {
    using Pulses = std::vector<std::pair<std::uint32_t, std::uint8_t>>;
    const BoardTheme& j = jewels::THEME;
    EXPECT_EQ(j.swap_sound.path.view(), "sounds/matchthree/swap.wav");
    EXPECT_EQ(pulses(j.cascade_sound), (Pulses{{0, 3}, {120, 0}, {240, 1}}));
    EXPECT_EQ(pulses(j.victory_sound), (Pulses{{0, 3}, {100, 0}, {200, 1}, {300, 2}, {460, 3}}));
    EXPECT_EQ(j.big_cascade_sound.path.view(), j.cascade_sound.path.view());
    EXPECT_EQ(j.tile_even, hex(0x28223e));
    EXPECT_EQ(j.combo_colors[1], (Rgba{1.0, 0.84, 0.25, 1.0}));
    EXPECT_EQ(j.frame_colors[5], 0x9d929eu);
    EXPECT_TRUE(j.shine_enabled);
    EXPECT_EQ(j.candy_color(7), hex(0x1463e0)) << "colour 7 is row 1";

    const BoardTheme& s = stones::THEME;
    EXPECT_EQ(s.special_sound.path.view(), "sounds/matchthree/stones/magic.wav");
    EXPECT_EQ(pulses(s.swap_sound), (Pulses{{0, 6}}));
    EXPECT_EQ(pulses(s.big_cascade_sound), (Pulses{{0, 0}, {110, 0}, {220, 1}}));
    EXPECT_EQ(s.board_back, hex(0x26323a));
    EXPECT_FALSE(s.shine_enabled);
    EXPECT_DOUBLE_EQ(s.pulse_rate, 1.6);
    EXPECT_EQ(s.candy_color(5), hex(0xcfc6b8));

    for (const BoardTheme* theme : {&j, &s}) {
        for (const gamekit::SoundEffect* effect :
             {&theme->swap_sound, &theme->match_sound, &theme->cascade_sound, &theme->big_cascade_sound,
              &theme->special_sound, &theme->victory_sound}) {
            EXPECT_NE(std::find(kRecipeSounds.begin(), kRecipeSounds.end(), effect->path.view()), kRecipeSounds.end())
                << effect->path.view();
            EXPECT_EQ(effect->delay_ms, 0u);
            EXPECT_EQ(effect->volume, 1.0f);
        }
    }
}

TEST(MatchThreeThemes, EveryShippedSoundDecodes) {
    EXPECT_EQ(kRecipeSounds.size(), 10u);
    for (std::string_view name : kRecipeSounds) {
        std::ifstream file(std::string(QUINDLE_SHIPPED_ASSETS) + "/" + std::string(name), std::ios::binary);
        ASSERT_TRUE(file) << name;
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        auto sound = qel_part_sound::decode_wav(bytes);
        ASSERT_TRUE(sound.has_value()) << name;
        EXPECT_FALSE(sound->samples.empty()) << name;
    }
}

TEST(MatchThreeThemes, OutlinesByColour) {
    struct Case {
        std::uint8_t color;
        std::size_t points;
    };
    for (const Case& c : {Case{0, 16}, Case{1, 8}, Case{2, 10}, Case{3, 8}, Case{4, 16}, Case{5, 6}, Case{11, 6}}) {
        EXPECT_EQ(candy_outline(c.color, 0, 0, 10).size(), c.points) << int(c.color);
        EXPECT_EQ(stones::pebble_outline(c.color, 0, 0, 10).size(), 8 * c.points) << int(c.color);
    }
    Points star = candy_outline(2, 0, 0, 10);
    EXPECT_NEAR(std::hypot(star[0].x, star[0].y), 10.8, 1e-9) << "the star reaches past the nominal radius";
    Points oval = candy_outline(4, 0, 0, 10);
    EXPECT_NEAR(oval[0].y, -7.2, 1e-9);
    EXPECT_NEAR(oval[4].x, 10, 1e-9) << "wider than tall";
}

TEST(MatchThreeThemes, CandyDrawing) {
    for (const BoardTheme* theme : {&jewels::THEME, &stones::THEME}) {
        for (std::uint8_t special = 0; special <= 4; ++special) {
            for (std::uint8_t color = 0; color < 6; ++color) {
                CandyLook look{0.5, 0.3, 0.4, 2.5, 17, {}};
                auto first = drawn(*theme, special, color, look);
                EXPECT_FALSE(first.empty());
                EXPECT_EQ(first, drawn(*theme, special, color, look)) << "equal inputs, equal lists";
            }
        }
        const auto unit = qel_pieces::canvas::Shape::rect(0, 0, 1, 1);
        Painter tiny;
        draw_cell_candy(tiny, &unit, *theme, 0, 1, 0, 0, 1.3, 1, {});
        EXPECT_EQ(tiny.commands.size(), 3u) << "below radius 0.5 only the save, clip and restore";
        const auto box = qel_pieces::canvas::Shape::rect(0, 0, 40, 40);
        Painter full;
        draw_cell_candy(full, &box, *theme, 0, 1, 20, 20, 40, 1, {});
        EXPECT_GT(full.commands.size(), 3u);
        // Without a cut, the candy's own commands alone.
        Painter uncut;
        draw_cell_candy(uncut, nullptr, *theme, 0, 1, 20, 20, 40, 1, {});
        ASSERT_EQ(uncut.commands.size() + 3, full.commands.size()) << "no save, clip or restore";
        EXPECT_EQ(uncut.commands, std::vector<DrawCommand>(full.commands.begin() + 2, full.commands.end() - 1));
    }

    // A rainbow jewel's wedges start with the first main colour at angle 1.4·time.
    auto rainbow = drawn(jewels::THEME, 4, 3, {});
    ASSERT_NE(fill_at(rainbow, 2), nullptr);
    EXPECT_EQ(fill_at(rainbow, 2)->paint, Paint(hex(0xd8002e)));
    EXPECT_EQ(fill_at(rainbow, 3)->paint, Paint(hex(0x1463e0)));

    // The halo grows with the glow and the emphasis.
    struct Halo {
        CandyLook look;
        double half;
        double alpha;
    };
    for (const Halo& h : {Halo{{0, 0, 1, 0, 0, {}}, 1.45, 0.45}, Halo{{0, 1, 0, 0, 0, {}}, 1.55, 0.7}}) {
        auto commands = drawn(jewels::THEME, 0, 1, h.look);
        const auto* halo = fill_at(commands, 0);
        ASSERT_NE(halo, nullptr);
        const auto* ellipse = std::get_if<qel_pieces::canvas::Shape::Ellipse>(&halo->shape.payload);
        ASSERT_NE(ellipse, nullptr);
        EXPECT_NEAR(ellipse->rect.width, 2 * h.half * 20, 1e-9);
        Rgba m = jewels::shades(1)[1];
        EXPECT_EQ((*halo->paint.stops())[0].color,
                  qel_pieces::canvas::Color::literal(Rgba{m.red, m.green, m.blue, h.alpha}));
    }
    // A wrapped jewel at rest keeps its frame at alpha 0.325.
    auto wrapped = drawn(jewels::THEME, 3, 1, {});
    bool frame = false;
    for (const DrawCommand& command : wrapped) {
        const auto* stroke = command.get_if<qel_pieces::canvas::Stroke>();
        if (stroke && stroke->shape.kind == qel_pieces::canvas::Shape::Kind::RoundedRect) {
            Rgba m = jewels::shades(1)[1];
            EXPECT_EQ(stroke->paint, Paint(Rgba{m.red, m.green, m.blue, 0.325}));
            frame = true;
            break;
        }
    }
    EXPECT_TRUE(frame);

    // Reduced motion draws no orbiting sparkles: fewer commands than a running clock shows at times.
    auto still = drawn(jewels::THEME, 0, 1, {0, 0, 0, 0, 3, {}});
    EXPECT_EQ(still, drawn(jewels::THEME, 0, 1, {0, 0, 0, 0, 3, {}}));

    // Stones: the same cell and colour keep their veins; another cell has others.
    auto here = drawn(stones::THEME, 0, 2, {0, 0, 0, 0, 5, {}});
    auto there = drawn(stones::THEME, 0, 2, {0, 0, 0, 0, 6, {}});
    EXPECT_NE(here, there);
    EXPECT_EQ(here, drawn(stones::THEME, 0, 2, {0, 0, 0, 0, 5, {}}));
    auto wet = drawn(stones::THEME, 0, 2, {0, 0, 1, 0, 5, {}});
    EXPECT_GT(wet.size(), here.size()) << "the wet glint and its dot";
    // The body is the fourth fill (after the three shadows): with no glow its middle stop is the main colour.
    const auto* body = fill_at(here, 3);
    ASSERT_NE(body, nullptr);
    const auto* stops = body->paint.stops();
    ASSERT_NE(stops, nullptr);
    ASSERT_EQ(stops->size(), 3u);
    EXPECT_EQ((*stops)[1].color, qel_pieces::canvas::Color::literal(hex(0xb7985a)));
    const auto* wet_body = fill_at(wet, 3);
    ASSERT_NE(wet_body, nullptr);
    Rgba main = hex(0xb7985a), dark = hex(0x5a4827);
    Rgba expected{main.red + 0.22 * (dark.red - main.red), main.green + 0.22 * (dark.green - main.green),
                  main.blue + 0.22 * (dark.blue - main.blue), 1};
    EXPECT_EQ((*wet_body->paint.stops())[1].color, qel_pieces::canvas::Color::literal(expected));
}

// A frame's candies drawn one after another, sharing the parts of a colour at a radius, give the
// commands each draws alone: colours that wrap around the shades but not the outlines, every kind,
// glowing and not, a glow below none, a radius met again and one that differs in its last bit.
TEST(MatchThreeThemes, SharedPartsAreTheCommandsEachCandyDrawsAlone) {
    struct Candy {
        std::uint8_t special, color;
        CandyLook look;
        double r;
    };
    const double r = 20, next = std::nextafter(20.0, 21.0);
    const std::vector<Candy> candies = {
        {0, 1, {0, 0, 0, 2.5, 3, {}}, r},
        {0, 1, {0, 0, 0, 2.5, 9, {}}, r},
        {0, 7, {0, 0, 0, 2.5, 10, {}}, r},
        {0, 5, {0, 0, 0, 2.5, 11, {}}, r},
        {0, 1, {0, 0.7, 0, 2.5, 12, {}}, r},
        {0, 1, {0, 0, 0.4, 2.5, 13, {}}, r},
        {0, 1, {0, 0, 0, 2.5, 14, {}}, next},
        {0, 1, {0, -0.5, -0.5, 2.5, 15, {}}, r},
        {1, 1, {0.5, 0, 0, 2.5, 16, {1.2, 3, -2}}, r},
        {3, 4, {0, 0, 0, 0, 17, {}}, r},
        {4, 2, {0, 0, 0, 2.5, 18, {}}, r},
        {2, 1, {0, 0, 0, 2.5, 19, {}}, r},
        {0, 0, {0, 0, 0, 2.5, 20, {}}, 31},
        {0, 0, {0, 0, 0, 2.5, 21, {}}, 31},
    };
    SharedParts shared;
    Painter together;
    std::vector<DrawCommand> alone;
    for (const Candy& candy : candies) {
        CandyLook look = candy.look;
        look.shared = &shared;
        jewels::THEME.draw_candy(together, candy.special, candy.color, look, 40 + 3 * candy.look.cell, 60, candy.r);
        look.shared = nullptr;
        Painter one;
        jewels::THEME.draw_candy(one, candy.special, candy.color, look, 40 + 3 * candy.look.cell, 60, candy.r);
        alone.insert(alone.end(), one.commands.begin(), one.commands.end());
    }
    EXPECT_FALSE(shared.parts.empty());
    ASSERT_EQ(together.commands.size(), alone.size());
    for (std::size_t i = 0; i < alone.size(); ++i) EXPECT_EQ(together.commands[i], alone[i]) << "command " << i;
}

// The texture hash: 16 bits of a mixed 32-bit value as a fraction 0..1.
double texture_hash(std::uint32_t h) {
    std::uint32_t v = (h ^ (h >> 15)) * 0x85ebca77u;
    return static_cast<double>((v ^ (v >> 13)) & 0xffffu) / 65535.0;
}

// A stone's veins, specks and reflected light as their recipe reads, every one under a clip of the
// stone's outline `p`.
void clipped_texture(Painter& list, const Points& p, std::uint8_t color, double cell, double x, double y, double r,
                     const Rgba& d, const Rgba& light) {
    namespace canvas = qel_pieces::canvas;
    using canvas::Shape;
    canvas::save(list);
    canvas::clip(list, Shape::polygon(p));
    std::uint32_t s0 = static_cast<std::uint32_t>(cell) * 31u + color * 7u;
    std::uint32_t s1 = s0 * 0x9e3779b1u;
    double angle = (2 * texture_hash(s1) - 1) * std::numbers::pi;
    double dx = std::cos(angle), dy = std::sin(angle), nx = -std::sin(angle), ny = std::cos(angle);
    double o = (2 * texture_hash(s1 + 0x9e3779b1u) - 1) * 0.3 * r;
    auto vein = [&](double offset, Rgba colour, double width) {
        canvas::stroke(list,
                       Shape::line(x - 1.2 * r * dx + offset * nx, y - 1.2 * r * dy + offset * ny,
                                   x + 1.2 * r * dx + offset * nx, y + 1.2 * r * dy + offset * ny),
                       Paint(colour), canvas::stroke_style(width));
    };
    vein(o, canvas::with_alpha(light, 0.22), 0.07 * r);
    vein(o + 0.12 * r, canvas::with_alpha(d, 0.12), 0.04 * r);
    for (std::uint32_t i = 0; i < 9; ++i) {
        std::uint32_t k = s1 - 865977701u + i * 0x3c6ef362u;
        std::uint32_t sz = s1 - 1196751960u + i * 0x9e3779b1u;
        double cx = x + (2 * texture_hash(k - 0x9e3779b1u) - 1) * 0.7 * r;
        double cy = y + (2 * texture_hash(k) - 1) * 0.7 * r;
        double radius = (std::abs(2 * texture_hash(sz) - 1) * 0.015 + 0.02) * r;
        canvas::fill(list, Shape::ellipse(cx - radius, cy - radius, 2 * radius, 2 * radius),
                     Paint(i % 2 == 0 ? canvas::with_alpha(d, 0.3) : canvas::with_alpha(light, 0.35)));
    }
    canvas::RadialGradient glow;
    glow.stops = {{0, canvas::Color::literal(canvas::with_alpha(light, 0.2))},
                  {1, canvas::Color::literal(canvas::with_alpha(light, 0))}};
    glow.center_x = glow.center_y = glow.radius = 0.5;
    canvas::fill(list, Shape::ellipse(x + 0.1 * r - 0.55 * r, y + 0.58 * r - 0.25 * r, 1.1 * r, 0.5 * r),
                 Paint(std::move(glow)));
    canvas::restore(list);
}

// A stone's texture is drawn without a clip of its outline (its veins and the specks at its edge
// cut to the outline, its reflected light as the outline's part within the light's box where that
// spans the box), yet reads as the texture drawn wholly under a clip of the outline: every colour's outline, cells whose veins and specks fall across it, specials,
// sizes and places within a pixel, dry and wet.
TEST(MatchThreeThemes, AStonesTextureReadsAsTheTextureDrawnUnderItsOutline) {
    struct Case {
        std::uint8_t special;
        double glow, r, x, y;
    };
    const Case cases[] = {{0, 0, 30, 100, 100},
                          {1, 1, 28.6, 100.37, 99.61},
                          {2, 0.5, 44.2, 99.8, 100.45},
                          {3, 0, 19.3, 100.5, 100.5},
                          {0, 1, 12.4, 100.21, 100.73}};
    constexpr int kSide = 200;
    int checked = 0, clipped = 0;
    for (const Case& c : cases) {
        for (std::uint8_t color = 0; color < 6; ++color) {
            for (double cell : {0.0, 7.0, 23.0, 48.0}) {
                SCOPED_TRACE(::testing::Message() << "special " << int(c.special) << ", colour " << int(color)
                                                  << ", cell " << cell << ", r " << c.r);
                Painter drawn_list;
                stones::THEME.draw_candy(drawn_list, c.special, color, {0, 0, c.glow, 0, cell, {}}, c.x, c.y, c.r);
                // The recipe's list: the stone's own up to its body (the fourth fill), the texture
                // under its clip, then the stone's own from its gloss on.
                const std::vector<DrawCommand>& commands = drawn_list.commands;
                std::size_t fills = 0, body = commands.size();
                for (std::size_t i = 0; i < commands.size() && body == commands.size(); ++i) {
                    if (commands[i].get_if<qel_pieces::canvas::Fill>() && ++fills == 4) body = i;
                }
                // The texture ends at its reflected light, the first gradient after the body, and
                // the restore of a clip around it if there is one.
                // The texture follows the body and the ends of the layer and its place around them.
                std::size_t start = body + 1;
                while (start < commands.size() && (commands[start].get_if<qel_pieces::canvas::EndLayer>() ||
                                                   commands[start].get_if<qel_pieces::canvas::Restore>())) {
                    ++start;
                }
                std::size_t after = start;
                while (after < commands.size() &&
                       !(commands[after].get_if<qel_pieces::canvas::Fill>() &&
                         commands[after].get_if<qel_pieces::canvas::Fill>()->paint.stops())) {
                    ++after;
                }
                ASSERT_LT(after + 1, commands.size());
                if (commands[after + 1].get_if<qel_pieces::canvas::Restore>()) {
                    ++after;
                    ++clipped;
                }
                auto [dark, main, light] = stones::shades(color);
                const double w = std::round(c.glow * 32) / 32;
                auto mixed = [](Rgba a, Rgba b, double k) {
                    return Rgba{a.red + k * (b.red - a.red), a.green + k * (b.green - a.green),
                                a.blue + k * (b.blue - a.blue), a.alpha + k * (b.alpha - a.alpha)};
                };
                const Rgba wet_light = mixed(light, mixed(main, dark, 0.22 * w), 0.25 * w);
                Painter recipe;
                recipe.commands.assign(commands.begin(), commands.begin() + static_cast<std::ptrdiff_t>(start));
                clipped_texture(recipe, stones::pebble_outline(color, c.x, c.y, c.r), color, cell, c.x, c.y, c.r, dark,
                                wet_light);
                recipe.commands.insert(recipe.commands.end(), commands.begin() + static_cast<std::ptrdiff_t>(after) + 1,
                                       commands.end());
                const std::vector<unsigned char> ours = gamekit::test::pixels_of(drawn_list, kSide, kSide);
                const std::vector<unsigned char> theirs = gamekit::test::pixels_of(recipe, kSide, kSide);
                ASSERT_EQ(ours.size(), theirs.size());
                int worst = 0, differing = 0, inked = 0;
                for (std::size_t i = 0; i < ours.size(); i += 4) {
                    int most = 0;
                    for (std::size_t k = 0; k < 4; ++k) most = std::max(most, std::abs(ours[i + k] - theirs[i + k]));
                    worst = std::max(worst, most);
                    differing += most > 0 ? 1 : 0;
                    inked += theirs[i + 3] > 0 ? 1 : 0;
                }
                EXPECT_GT(inked, 300);
                EXPECT_LE(worst, 4) << differing << " of " << inked << " pixels differ";
                EXPECT_LT(differing, inked / 4) << "only edge pixels of the veins may differ";
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 120);
    EXPECT_LT(clipped, 100) << "a stone whose outline spans its reflected light's box draws no clip at all";
}

}  // namespace
}  // namespace matchthree::theme
